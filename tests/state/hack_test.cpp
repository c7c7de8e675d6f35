// hack_test.cpp - the game-hack machinery with a test game's hacks: values checked and stored,
// hooks armed in the bitmap and run only where their anchor holds, in hack order until one
// performs the instruction; per-frame functions; the system-cursor hack; a hook outside RAM.
#include <gtest/gtest.h>

#include "hack_game.h"
#include "machine_fixture.h"

namespace {

// moveq #0,d0; moveq #1,d1; moveq #2,d2; moveq #3,d3; bra.s *
constexpr uint16_t program[] = {0x7000, 0x7201, 0x7402, 0x7603, 0x60FE};

// A machine at the start of the program, with the anchors describing it. (The first frame of a
// fresh machine begins at once, so checks run two.)
Machine *start(Machine *m = nullptr) {
    if (!m) {
        m = fresh();
        interp_init(m);
        for (uint32_t i = 0; i < 5; i++) poke(m, HACK_PROGRAM + 2 * i, program[i]);
        uint32_t crc = amiga_crc32(m->chip + HACK_PROGRAM, sizeof program);
        hack_anchor = {HACK_PROGRAM, sizeof program, crc};
        hack_stale_anchor = {HACK_PROGRAM, sizeof program, crc ^ 1};
        hack_declined = hack_frames = 0;
    }
    m->cpu.pc = HACK_PROGRAM;
    m->cpu.sr = 0x2700;
    m->cpu.a[7] = 0x80000;
    for (uint32_t &d : m->cpu.d) d = 0xFFFF;
    return m;
}

} // namespace

TEST(Hacks, ValuesAreCheckedBeforeTheyAreStored) {
    Machine *m = start();
    const struct {
        uint32_t hack;
        int32_t value;
        int result;
    } cases[] = {{0, 2, -1}, {0, -1, -1}, {2, 3, -1}, {2, -1, -1}, {4, 1, -1}, {16, 1, -1},
                 {0, 1, 0},  {0, 0, 0},   {2, 2, 0},  {2, 0, 0}};
    for (const auto &c : cases) EXPECT_EQ(game_hack_set(m, c.hack, c.value), c.result) << c.hack << " = " << c.value;
    EXPECT_EQ(m->hacks[0], 0);
    EXPECT_EQ(m->hooks_armed, 0);
}

TEST(Hacks, HooksRunWhereTheirAnchorHoldsInHackOrder) {
    Machine *m = start();
    ASSERT_EQ(game_hack_set(m, 0, 1), 0);
    ASSERT_EQ(game_hack_set(m, 1, 1), 0);
    EXPECT_EQ(m->hooks_armed, 4);
    run_frames(m, 2);
    EXPECT_EQ(m->cpu.d[0], 0u);
    EXPECT_EQ(m->cpu.d[1], 101u) << "the first hack's hook stood for moveq #1,d1";
    EXPECT_EQ(m->cpu.d[2], 2u) << "a hook with a stale anchor does not run";
    EXPECT_EQ(m->cpu.d[3], 300u) << "the first hack's hook declined, the second's performed the instruction";
    EXPECT_EQ(hack_declined, 1);
    EXPECT_EQ(m->hack_state[0], 1);
    EXPECT_EQ(m->hack_state[1], 1) << "an anchor of it held once: a stale one no longer marks it";

    // Off again: nothing is armed and the program runs as written.
    ASSERT_EQ(game_hack_set(m, 0, 0), 0);
    ASSERT_EQ(game_hack_set(m, 1, 0), 0);
    EXPECT_EQ(m->hooks_armed, 0);
    start(m);
    run_frames(m, 2);
    EXPECT_EQ(m->cpu.d[1], 1u);
    EXPECT_EQ(m->cpu.d[3], 3u);

    // Only the stale-anchored hook of the second hack reached: the hack does not fit this code.
    Machine *n = start();
    ASSERT_EQ(game_hack_set(n, 1, 1), 0);
    poke(n, HACK_PROGRAM + 6, 0x60FE); // the program now ends before the good hook
    run_frames(n, 2);
    EXPECT_EQ(n->hack_state[1], 2);
}

TEST(Hacks, FrameFunctionsAndTheSystemCursorFollowTheValue) {
    Machine *m = start();
    EXPECT_EQ(game_system_cursor(m), 0);
    ASSERT_EQ(game_hack_set(m, 2, 2), 0);
    EXPECT_EQ(game_system_cursor(m), 1);
    run_frames(m, 3);
    EXPECT_EQ(hack_frames, 3);
    ASSERT_EQ(game_hack_set(m, 2, 0), 0);
    run_frames(m, 2);
    EXPECT_EQ(hack_frames, 3);
    EXPECT_EQ(game_system_cursor(m), 0);
}

TEST(Hacks, AHookOutsideRamStopsTheMachineWhenArmed) {
    Machine *m = start();
    game_hack_set(m, 3, 1);
    EXPECT_STREQ(m->fatal_text, "hack bad: hook pc 0x001001 is not an even RAM address");
}
