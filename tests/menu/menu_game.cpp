// menu_game.cpp - test games for the menu, linked in place of the game's own definition. With
// MENU_GAME_FULL 1: two joysticks, the state keys, two hacks (on/off and a choice), and four
// disks: one that starts the game, an optional one, one needed later and a writable one, in two
// drives. With 0: keyboard only, no hacks, no state keys, one command and one disk.
#include "game.h"

namespace {

const GameDisk menu_disks[] = {
    {"disk1", "Disk 1", 0, nullptr},
    {"disk2", "Disk 2", 0, nullptr},
    {"extra", "Extra disk", 0, nullptr},
    {"save", "Save disk", 1, nullptr},
};
const int32_t menu_drives_optional[4] = {0, 1, -1, -1};

const char *const menu_palettes[] = {"dark", "bright", "vivid", nullptr};
const GameHack menu_speed = {{"speed", "Speed", "Runs the game's loops at full speed.", 0, 0, nullptr},
                             nullptr, 0, nullptr};
const GameHack menu_palette = {{"palette", "Palette", "The colours the game starts with.", 1, 0, menu_palettes},
                               nullptr, 0, nullptr};
const GameHack *const menu_hacks[] = {&menu_speed, &menu_palette};

const GameCommand menu_commands[] = {{"pause", "Pause", 0x19, 19, 0}}; // P

} // namespace

const GameDef game_def = {
    .id = "menutest",
    .title = "Menu Test",
    .disks = menu_disks,
    .disk_count = MENU_GAME_FULL ? 4 : 1,
    .drives = {0, -1, -1, -1},
    .drives_optional = MENU_GAME_FULL ? menu_drives_optional : nullptr,
    .drive_count = MENU_GAME_FULL ? 2u : 1u,
    .overlays = 0,
    .pointer_sprites = 0,
    .view = {129, 44, 322, 256},
    .joysticks = MENU_GAME_FULL ? 2u : 0u,
    .hacks = MENU_GAME_FULL ? menu_hacks : nullptr,
    .hack_count = MENU_GAME_FULL ? 2u : 0u,
    .cursor_hack = nullptr,
    .menu_key = 0,
    .no_state_keys = MENU_GAME_FULL ? 0 : 1,
    .keys = nullptr,
    .key_count = 0,
    .commands = menu_commands,
    .command_count = 1,
    .grab_keyboard = 0,
};
