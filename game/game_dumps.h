// game_dumps.h - the known dumps of the game's disks: the table that the build makes from
// dumps.txt, looked up by CRC-32 before the game's own recognisers.
#pragma once

#include <cstdint>

enum : int32_t { SDL_DUMP_VERIFIED = 0, SDL_DUMP_KNOWN = 1, SDL_DUMP_BAD = 2 };

struct SdlDump {
    uint32_t crc;        // of the whole 901,120-byte image
    const char *role;    // a role id of game_def.disks
    const char *set_tag; // null, or a tag that dumps with another tag do not go with
    int32_t kind;        // SDL_DUMP_*
    const char *name;    // the dump's name; for a bad dump the message shown
};

extern const SdlDump sdl_dumps[];
extern const uint32_t sdl_dump_count;
