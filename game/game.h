// game.h - the compiled-in description of the one game this runtime plays: its disks and how they
// are recognised, the drives, the picture's place in the frame, keys, commands and hacks.
#pragma once

#include <cstddef>
#include <cstdint>

struct Machine;

// One user-visible setting; the host's settings and the game's hacks share it.
struct GameSetting {
    const char *key;
    const char *label;
    const char *description;
    int32_t kind;                // 0 on/off, 1 a choice among texts
    int32_t default_value;
    const char *const *choices;  // null-terminated, kind 1 only
};

// A stretch of RAM whose CRC-32 proves that the code around a hook is the code it was written for.
struct GameAnchor {
    uint32_t address;
    uint32_t length;
    uint32_t crc;
};

struct GameHook {
    uint32_t pc;              // even chip or slow RAM address
    const GameAnchor *anchor; // may be null: the hook then never runs
    int (*run)(Machine *m, int32_t value); // non-zero when it performed the instruction at pc
};

struct GameHack {
    GameSetting setting;
    const GameHook *hooks;
    uint32_t hook_count;
    void (*frame)(Machine *m); // optional, called each frame while the hack is on
};

struct GameDisk {
    const char *id;
    const char *label;
    int32_t writable;
    int (*identify)(const uint8_t *image, size_t length);
};

struct GameKey {
    uint16_t host_scancode;
    uint8_t amiga_key;
};

struct GameCommand {
    const char *id;
    const char *label;
    uint16_t amiga_key;
    uint16_t key1, key2; // default host scancodes, 0 = none
};

struct GameDef {
    const char *id;
    const char *title;
    const GameDisk *disks;
    uint32_t disk_count;
    int32_t drives[4];
    const int32_t *drives_optional;
    uint32_t drive_count;
    uint8_t overlays;
    uint8_t pointer_sprites;
    int32_t view[4]; // x, y, width, height inside the frame buffer
    uint32_t joysticks;
    const GameHack *const *hacks;
    uint32_t hack_count;
    const GameHack *cursor_hack;
    uint16_t menu_key; // SDL scancode; 0 means F1
    int32_t no_state_keys;
    const GameKey *keys;
    uint32_t key_count;
    const GameCommand *commands;
    uint32_t command_count;
    int32_t grab_keyboard;
};

extern const GameDef game_def;

int boltrush_identify_disk1(const uint8_t *image, size_t length);
int boltrush_identify_disk2(const uint8_t *image, size_t length);
int boltrush_identify_disk3(const uint8_t *image, size_t length);
int boltrush_identify_disk4(const uint8_t *image, size_t length);
int boltrush_identify_disk5(const uint8_t *image, size_t length);
