// script_game.cpp - a test game with what a script can set that Bolt Rush does not declare: an
// on/off hack with a frame function and a hack with choices, and two drives for two disks.
// Linked in place of the game's own definition.
#include "game.h"
#include "script_game.h"

namespace {

int identify(const uint8_t *, size_t) { return 0; }
const GameDisk script_disks[] = {{"disk1", "Disk 1", 0, identify}, {"disk2", "Disk 2", 0, identify}};
const int32_t script_drives_all[4] = {0, 1, -1, -1};

void count_frame(Machine *) { script_turbo_frames++; }

const char *const speeds[] = {"slow", "normal", "fast", nullptr};
const GameHack turbo = {{"turbo", "Turbo", "", 0, 0, nullptr}, nullptr, 0, count_frame};
const GameHack speed = {{"speed", "Speed", "", 1, 1, speeds}, nullptr, 0, nullptr};
const GameHack *const hacks[] = {&turbo, &speed};

} // namespace

int script_turbo_frames;

const GameDef game_def = {
    .id = "scripttest",
    .title = "Script Test",
    .disks = script_disks,
    .disk_count = 2,
    .drives = {0, -1, -1, -1},
    .drives_optional = script_drives_all,
    .drive_count = 2,
    .overlays = 0,
    .pointer_sprites = 0,
    .view = {0, 0, 320, 256},
    .joysticks = 0,
    .hacks = hacks,
    .hack_count = 2,
    .cursor_hack = nullptr,
    .menu_key = 0,
    .no_state_keys = 0,
    .keys = nullptr,
    .key_count = 0,
    .commands = nullptr,
    .command_count = 0,
    .grab_keyboard = 0,
};
