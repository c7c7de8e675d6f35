// pad_game.cpp - a test game that reads PAD_GAME_JOYSTICKS joysticks and has two commands with
// default keys; its view is set so that the view check has a case of each kind: none at all
// with one joystick, one outside the frame buffer with two. Linked in place of the game's own
// definition.
#include "game.h"

namespace {

const GameDisk pad_disks[] = {{"disk1", "Disk 1", 0, nullptr}};

const GameCommand pad_commands[] = {
    {"pause", "Pause", 0x19, 19, 72}, // P; P and Pause
    {"quit", "Quit", 0x45, 41, 0},    // Escape
};

} // namespace

const GameDef game_def = {
    .id = "padtest",
    .title = "Pad Test",
    .disks = pad_disks,
    .disk_count = 1,
    .drives = {0, -1, -1, -1},
    .drives_optional = nullptr,
    .drive_count = 1,
    .overlays = 0,
    .pointer_sprites = 0,
    .view = {PAD_GAME_JOYSTICKS == 1 ? 0 : 100, 20, PAD_GAME_JOYSTICKS == 1 ? 0 : 322, 256},
    .joysticks = PAD_GAME_JOYSTICKS,
    .hacks = nullptr,
    .hack_count = 0,
    .cursor_hack = nullptr,
    .menu_key = 0,
    .no_state_keys = 0,
    .keys = nullptr,
    .key_count = 0,
    .commands = pad_commands,
    .command_count = 2,
    .grab_keyboard = 0,
};
