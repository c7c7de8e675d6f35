// intuition_test.cpp - intuition.library driven by a command on a booted test disk: a custom
// screen and a borderless window whose drawing reaches the frame buffer and which hears keys and
// clicks the host injects; INTUITICKS that never pile up; screens stacked by the rethink, one of
// them below line 255 of the frame; an input handler in front of intuition's that swallows
// events; Remember lists; CloseWorkBench; and the requests that stop the machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system_fixture.h"

namespace {

constexpr uint32_t ACTIVE_SCREEN = HLE_INTUITION_BASE + 56;
constexpr uint32_t SC_BITMAP = 184, SC_VIEWPORT = 44;

// The lines printed after `marker`.
std::vector<std::string> printed_after(const std::string &marker) {
    std::vector<std::string> all = console_lines(), after;
    bool seen = false;
    for (const std::string &l : all) {
        if (seen) after.push_back(l);
        seen |= l == marker;
    }
    return after;
}

// The chip memory intuition's View keeps once every screen has closed: its copper list head and
// merged list, in the allocator's 8-byte blocks.
uint32_t view_lord_bytes(Machine *m) {
    uint32_t cprlist = mem_read32(m, HLE_INTUITION_BASE + 34 + VIEW_LOFCPRLIST);
    auto block = [](uint32_t n) { return (n + 7) & ~7u; };
    return block(12) + block(4 * mem_read16(m, cprlist + 8));
}

// Runs a frame per injected input so that each reaches the game on its own.
void frames(Machine *m, int n) { run_frames(m, n); }

Machine *boot_and_wait(const char *script, const char *marker) {
    Machine *m = boot_disk(DISK, script);
    EXPECT_TRUE(run_until(m, [&] { return printed(marker); })) << m->fatal_text << "\n" << log_text();
    EXPECT_TRUE(running_or_ended(m)) << m->fatal_text;
    return m;
}

} // namespace

// The whole road a game takes: screen, window, drawing on show, keys and clicks as messages.
TEST(Intuition, ScreenAndWindowShowTheDrawingAndHearKeysAndClicks) {
    Machine *m = boot_and_wait("screen window\n", "ready");
    ASSERT_FALSE(m->fatal) << m->fatal_text;
    EXPECT_TRUE(logged_line("intuition: OpenScreen 320 x 256 x 5 at 0,0, type 0x000F, modes 0x0000")) << log_text();
    EXPECT_TRUE(printed("screen active, 40 bytes per row, 256 rows, depth 5"));
    EXPECT_TRUE(printed("window active, WINDOWACTIVE"));

    // Five separate planes of 40 x 256 bytes in chip RAM.
    uint32_t screen = mem_read32(m, ACTIVE_SCREEN), bm = screen + SC_BITMAP;
    uint32_t planes[5];
    for (int p = 0; p < 5; p++) {
        planes[p] = mem_read32(m, bm + 8 + 4 * uint32_t(p));
        ASSERT_LT(planes[p] + 10240, AMIGA_CHIP_SIZE);
        for (int q = 0; q < p; q++) EXPECT_GE(planes[p] > planes[q] ? planes[p] - planes[q] : planes[q] - planes[p], 10240u);
    }

    // Every pixel on show is the bitmap's colour through the ViewPort's colour table.
    frames(m, 2);
    uint32_t table = mem_read32(m, mem_read32(m, screen + SC_VIEWPORT + 4) + 4);
    int wrong = 0;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 320; x++) {
            uint32_t colour = 0;
            for (int p = 0; p < 5; p++)
                colour |= uint32_t(mem_read8(m, planes[p] + uint32_t(y * 40 + x / 8)) >> (7 - x % 8) & 1) << p;
            uint32_t want = rgb(mem_read16(m, table + 2 * colour));
            if (denise_capture(m, 9 + x, 2 + y) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " shows " << std::hex << denise_capture(m, 9 + x, 2 + y)
                              << " for " << want;
        }
    EXPECT_EQ(wrong, 0);

    // Shift held over a key; a move (no message: MOUSEBUTTONS only); clicks; moves that stop at
    // the screen's edge; Escape ends the program.
    for (auto [code, up] : {std::pair{0x60, 0}, {0x20, 0}, {0x20, 1}, {0x60, 1}}) amiga_key(m, code, up);
    frames(m, 6);
    amiga_mouse(m, 30, 40, 0, 0);
    frames(m, 2);
    amiga_mouse(m, 0, 0, 1, 0);
    frames(m, 2);
    amiga_mouse(m, 0, 0, 0, 0);
    frames(m, 2);
    for (int i = 0; i < 4; i++) {
        amiga_mouse(m, 100, 100, 0, 0);
        frames(m, 1);
    }
    amiga_mouse(m, 0, 0, 0, 1);
    frames(m, 2);
    amiga_key(m, 0x45, 0);
    frames(m, 4);
    ASSERT_TRUE(running_or_ended(m)) << m->fatal_text;
    const std::vector<std::string> want = {
        "class 0x400 code 0x60 qualifier 0x1 at 0,0",
        "class 0x400 code 0x20 qualifier 0x1 at 0,0",
        "class 0x400 code 0xa0 qualifier 0x1 at 0,0",
        "class 0x400 code 0xe0 qualifier 0x0 at 0,0",
        "class 0x8 code 0x68 qualifier 0xc000 at 20,20",
        "class 0x8 code 0xe8 qualifier 0x8000 at 20,20",
        "class 0x8 code 0x69 qualifier 0xa000 at 309,235",
        "class 0x400 code 0x45 qualifier 0x2000 at 309,235",
        "closed, " + std::to_string(view_lord_bytes(m)) + " bytes kept",
        "second round, 0 bytes kept",
    };
    EXPECT_EQ(printed_after("ready"), want) << log_text();
}

TEST(Intuition, OneIntuitickIsOutstandingAtMost) {
    boot_and_wait("screen ticks\n", "still unreplied: 0; after the reply: 1");
    EXPECT_TRUE(printed("after 2 s unreplied: 1 tick, class 0x400000")) << log_text();
}

// Each screen shows down to three lines above the one in front; one covered entirely is left out.
TEST(Intuition, RethinkStacksTheScreens) {
    boot_and_wait("screen stack\n", "closed: 0+97 100+100");
    const std::vector<std::string> want = {"one: 0+256", "two: 0+97 100+100", "three: 0+97 100+50",
                                           "closed: 0+97 100+100"};
    EXPECT_EQ(console_lines(), want);
}

// A screen whose top edge lies below line 255 of the frame shows in front of a full-height one
// (which shows down to three lines above it), each in the colours set after it opened.
TEST(Intuition, AScreenBelowLine255ShowsInFrontOfAFullHeightOne) {
    Machine *m = boot_and_wait("screen low\n", "low shown");
    frames(m, 2);
    auto pixel = [m](int y) { return denise_capture(m, 9 + 160, 2 + y); };
    for (int y : {0, 100, 222}) EXPECT_EQ(pixel(y), rgb(0x0F0)) << y;
    EXPECT_EQ(pixel(225), rgb(0x00F));
    for (int y : {226, 240, 255}) EXPECT_EQ(pixel(y), rgb(0xF00)) << y;
}

// A handler of higher priority that returns no events keeps them from intuition's handler.
TEST(Intuition, AnInputHandlerInFrontSwallowsTheEvents) {
    Machine *m = boot_and_wait("screen swallow\n", "swallowing");
    amiga_key(m, 0x20, 0);
    amiga_key(m, 0x20, 1);
    ASSERT_TRUE(run_until(m, [] { return printed("listening"); })) << m->fatal_text << log_text();
    amiga_key(m, 0x21, 0);
    ASSERT_TRUE(run_until(m, [] { return console_lines().size() >= 4; })) << m->fatal_text << log_text();
    const std::vector<std::string> want = {"swallowing", "while swallowed: 0 messages", "listening",
                                           "after removal: 1 messages, the last code 0x21"};
    EXPECT_EQ(console_lines(), want) << log_text();
}

TEST(Intuition, RememberListsFreeNodesAndBlocks) {
    boot_and_wait("screen remember\n", "nodes freed: 2104 bytes kept, then 0");
    const std::vector<std::string> want = {"blocks given, too big refused", "all freed: key clear, 0 bytes still out",
                                           "nodes freed: 2104 bytes kept, then 0"};
    EXPECT_EQ(console_lines(), want) << log_text();
}

// The boot CLI's window closes once, and only after ENDCLI.
TEST(Intuition, CloseWorkBenchClosesTheCliWindowOnceAfterEndcli) {
    Machine *m = boot_disk(DISK, "screen wb\nRUN screen wb\nENDCLI\n");
    run_frames(m, 300);
    EXPECT_STREQ(m->fatal_text, "CLI: the command RUN started has returned; ENDCLI had ended the Initial CLI");
    const std::vector<std::string> want = {"CloseWorkBench 0 then 0", "CloseWorkBench 1 then 0"};
    EXPECT_EQ(console_lines(), want) << log_text();
}

TEST(Intuition, RequestsItCannotHonourStopTheMachine) {
    const struct {
        const char *script, *fatal;
    } cases[] = {
        {"screen title\n", "OpenScreen: a screen title needs Kickstart's ROM font (topaz), which this runtime does not have"},
        {"screen depth\n", "OpenScreen: a 320 x 100 screen of depth 7 is not implemented"},
        {"screen drag\n", "OpenWindow: borders, a title or gadgets (flags 0x00000802) are not implemented; they need "
                          "Kickstart's ROM font (topaz)"},
        {"screen second\n", "OpenWindow: a second window on one screen is not implemented"},
        {"screen fit\n", "OpenWindow: a 200 x 100 window at 121,0 does not fit its screen"},
        {"screen closescreen\n", "CloseScreen with windows still open"},
    };
    for (const auto &c : cases) {
        Machine *m = boot_disk(DISK, c.script);
        run_frames(m, 300);
        EXPECT_STREQ(m->fatal_text, c.fatal) << c.script << log_text();
    }
}

TEST(Intuition, ModifyIdcmpZeroWithAMessageQueuedStopsTheMachine) {
    Machine *m = boot_and_wait("screen idcmp0\n", "waiting");
    amiga_key(m, 0x20, 0);
    run_frames(m, 10);
    EXPECT_STREQ(m->fatal_text, "ModifyIDCMP(0) with messages still queued");
}
