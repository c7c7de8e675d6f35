// hack_game.cpp - a test game with the hacks Bolt Rush does not declare: two on/off hacks whose
// hooks sit in a small program at 0x1000 (one anchored on it, one with a stale anchor besides a
// good one), a choice hack with a frame function that is also the system-cursor hack, and a hack
// whose hook is not a RAM address. Linked in place of the game's own definition.
#include "hack_game.h"

namespace {

int identify(const uint8_t *, size_t) { return 0; }
const GameDisk hack_disks[] = {{"disk1", "Disk 1", 0, identify}};

// Each hook leaves its mark in a register and steps over its instruction, or declines.
int set_d1(Machine *m, int32_t value) {
    m->cpu.d[1] = 100 + uint32_t(value);
    m->cpu.pc += 2;
    return 1;
}
int set_d2(Machine *m, int32_t) {
    m->cpu.d[2] = 200;
    m->cpu.pc += 2;
    return 1;
}
int decline(Machine *m, int32_t) {
    hack_declined++;
    (void)m;
    return 0;
}
int set_d3(Machine *m, int32_t) {
    m->cpu.d[3] = 300;
    m->cpu.pc += 2;
    return 1;
}
void count_frame(Machine *) { hack_frames++; }

const GameHook first_hooks[] = {{HACK_PROGRAM + 2, &hack_anchor, set_d1}, {HACK_PROGRAM + 6, &hack_anchor, decline}};
const GameHook second_hooks[] = {{HACK_PROGRAM + 4, &hack_stale_anchor, set_d2},
                                 {HACK_PROGRAM + 6, &hack_anchor, set_d3}};
const GameHook bad_hooks[] = {{HACK_PROGRAM + 1, &hack_anchor, set_d1}};
const char *const speeds[] = {"slow", "normal", "fast", nullptr};

const GameHack first = {{"first", "First", "", 0, 0, nullptr}, first_hooks, 2, nullptr};
const GameHack second = {{"second", "Second", "", 0, 0, nullptr}, second_hooks, 2, nullptr};
const GameHack speed = {{"speed", "Speed", "", 1, 1, speeds}, nullptr, 0, count_frame};
const GameHack bad = {{"bad", "Bad", "", 0, 0, nullptr}, bad_hooks, 1, nullptr};
const GameHack *const hacks[] = {&first, &second, &speed, &bad};

} // namespace

GameAnchor hack_anchor, hack_stale_anchor;
int hack_declined, hack_frames;

const GameDef game_def = {
    .id = "hacktest",
    .title = "Hack Test",
    .disks = hack_disks,
    .disk_count = 1,
    .drives = {0, -1, -1, -1},
    .drives_optional = nullptr,
    .drive_count = 1,
    .overlays = 0,
    .pointer_sprites = 0,
    .view = {0, 0, 320, 256},
    .joysticks = 0,
    .hacks = hacks,
    .hack_count = 4,
    .cursor_hack = &speed,
    .menu_key = 0,
    .no_state_keys = 0,
    .keys = nullptr,
    .key_count = 0,
    .commands = nullptr,
    .command_count = 0,
    .grab_keyboard = 0,
};
