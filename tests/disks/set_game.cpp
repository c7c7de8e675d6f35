// set_game.cpp - a test game with what Bolt Rush does not have: a writable save disk, an overlay
// role beside a plain one, two drives, and known dumps with set tags (set_dumps.txt). Linked in
// place of the game's own definition.
#include <cstring>

#include "game.h"

namespace {

// An 880 KB DOS disk whose volume is "Test" and the role's digit.
int identify(const uint8_t *image, size_t length, char digit) {
    if (length != 901120 || std::memcmp(image, "DOS", 3) != 0) return 0;
    const uint8_t *name = image + 880 * 512 + 432;
    return name[0] == 5 && std::memcmp(name + 1, "Test", 4) == 0 && name[5] == digit;
}

int identify_disk1(const uint8_t *image, size_t length) { return identify(image, length, '1'); }
int identify_disk2(const uint8_t *image, size_t length) { return identify(image, length, '2'); }
int identify_save(const uint8_t *image, size_t length) { return identify(image, length, '3'); }

const GameDisk set_disks[] = {
    {"disk1", "Disk 1", 0, identify_disk1},
    {"disk2", "Disk 2", 0, identify_disk2},
    {"save", "Save disk", 1, identify_save}, // never asked: writable roles are not offered
};

const int32_t set_drives_all[4] = {0, 1, -1, -1};

} // namespace

const GameDef game_def = {
    .id = "settest",
    .title = "Test Game",
    .disks = set_disks,
    .disk_count = 3,
    .drives = {0, -1, -1, -1},
    .drives_optional = set_drives_all,
    .drive_count = 2,
    .overlays = 1 << 1,
    .pointer_sprites = 0,
    .view = {0, 0, 320, 256},
    .joysticks = 0,
    .hacks = nullptr,
    .hack_count = 0,
    .cursor_hack = nullptr,
    .menu_key = 0,
    .no_state_keys = 0,
    .keys = nullptr,
    .key_count = 0,
    .commands = nullptr,
    .command_count = 0,
    .grab_keyboard = 0,
};
