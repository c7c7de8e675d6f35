// hack_limit_test.cpp - a script naming a hack beyond the sixteen the machine holds: a game that
// declares seventeen, linked in place of the game's own definition. The machine is never booted
// (the boot refuses such a game); the script's hack line is refused without touching it.
#include <gtest/gtest.h>

#include <string>

#include "amiga.h"
#include "game.h"
#include "script.h"

namespace {

const char *const ids[17] = {"h0", "h1", "h2", "h3", "h4", "h5", "h6", "h7", "h8",
                             "h9", "h10", "h11", "h12", "h13", "h14", "h15", "h16"};
#define HACK(n) {{ids[n], ids[n], "", 0, 0, nullptr}, nullptr, 0, nullptr}
const GameHack all[17] = {HACK(0),  HACK(1),  HACK(2),  HACK(3),  HACK(4),  HACK(5),  HACK(6),  HACK(7), HACK(8),
                          HACK(9),  HACK(10), HACK(11), HACK(12), HACK(13), HACK(14), HACK(15), HACK(16)};
#undef HACK
const GameHack *const hacks[17] = {&all[0], &all[1], &all[2],  &all[3],  &all[4],  &all[5],  &all[6],  &all[7],  &all[8],
                                   &all[9], &all[10], &all[11], &all[12], &all[13], &all[14], &all[15], &all[16]};
int identify(const uint8_t *, size_t) { return 0; }
const GameDisk disks[] = {{"disk1", "Disk 1", 0, identify}};

Machine machine;

TEST(ScriptHacks, TheSeventeenthCannotBeSet) {
    Machine *m = amiga_init(&machine);
    Script s;
    script_init(&s, "hack h16 on", 11);
    EXPECT_EQ(script_tick(&s, m), SCRIPT_ERROR);
    EXPECT_EQ(std::string(s.message), "hack: cannot set h16");
}

} // namespace

const GameDef game_def = {
    .id = "hacklimit",
    .title = "Hack Limit",
    .disks = disks,
    .disk_count = 1,
    .drives = {0, -1, -1, -1},
    .drives_optional = nullptr,
    .drive_count = 1,
    .overlays = 0,
    .pointer_sprites = 0,
    .view = {0, 0, 320, 256},
    .joysticks = 0,
    .hacks = hacks,
    .hack_count = 17,
    .cursor_hack = nullptr,
    .menu_key = 0,
    .no_state_keys = 0,
    .keys = nullptr,
    .key_count = 0,
    .commands = nullptr,
    .command_count = 0,
    .grab_keyboard = 0,
};
