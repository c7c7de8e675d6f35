// game.cpp - Bolt Rush: five read-only disks, Disk 1 in DF0, keyboard only, and the recognisers
// for images that are not known dumps.
#include "game.h"

#include <cstring>

namespace {

// An 880 KB DOS disk whose root block names the volume "Bolt" and the disk's digit.
int identify(const uint8_t *image, size_t length, char digit) {
    if (length != 901120 || std::memcmp(image, "DOS", 3) != 0) return 0;
    const uint8_t *name = image + 880 * 512 + 432;
    return name[0] == 5 && std::memcmp(name + 1, "Bolt", 4) == 0 && name[5] == digit;
}

const GameDisk boltrush_disks[] = {
    {"disk1", "Disk 1", 0, boltrush_identify_disk1},
    {"disk2", "Disk 2 (Iron Rally)", 0, boltrush_identify_disk2},
    {"disk3", "Disk 3 (Sea Raider)", 0, boltrush_identify_disk3},
    {"disk4", "Disk 4 (Star Lancer)", 0, boltrush_identify_disk4},
    {"disk5", "Disk 5 (Witch Moon)", 0, boltrush_identify_disk5},
};

const int32_t boltrush_drives_all[4] = {0, 1, 2, 3};

// The game reads Alt as its flippers' Shift and Shift as Amiga.
const GameKey boltrush_keys[] = {
    {226, 0x60}, // left Alt: left Shift
    {230, 0x61}, // right Alt: right Shift
    {225, 0x66}, // left Shift: left Amiga
    {229, 0x67}, // right Shift: right Amiga
};

const GameCommand boltrush_commands[] = {
    {"hires", "Switch to hires", 0x5F, 74, 0}, // Help, on Home
    {"lowres", "Switch to lowres", 0x46, 77, 0}, // Del, on End
};

} // namespace

int boltrush_identify_disk1(const uint8_t *image, size_t length) { return identify(image, length, '1'); }
int boltrush_identify_disk2(const uint8_t *image, size_t length) { return identify(image, length, '2'); }
int boltrush_identify_disk3(const uint8_t *image, size_t length) { return identify(image, length, '3'); }
int boltrush_identify_disk4(const uint8_t *image, size_t length) { return identify(image, length, '4'); }
int boltrush_identify_disk5(const uint8_t *image, size_t length) { return identify(image, length, '5'); }

const GameDef game_def = {
    .id = "boltrush",
    .title = "Bolt Rush",
    .disks = boltrush_disks,
    .disk_count = 5,
    .drives = {0, -1, -1, -1},
    .drives_optional = boltrush_drives_all,
    .drive_count = 4,
    .overlays = 1 << 0,
    .pointer_sprites = 0,
    .view = {129, 44, 322, 256},
    .joysticks = 0,
    .hacks = nullptr,
    .hack_count = 0,
    .cursor_hack = nullptr,
    .menu_key = 68, // F11
    .no_state_keys = 1,
    .keys = boltrush_keys,
    .key_count = 4,
    .commands = boltrush_commands,
    .command_count = 2,
    .grab_keyboard = 1,
};
