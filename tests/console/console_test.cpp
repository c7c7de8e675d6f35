// console_test.cpp - the console driven by a command on a booted test disk: a CON: window whose
// text, wrapping, scrolling and control sequences reach the frame buffer and which reads typed
// lines in pieces; requesters answered by injected clicks, Left-Amiga keys and a disk insertion,
// with the Workbench screen put back afterwards; a program taking the display after the console,
// and the FMODE it is left with; dos's request for a volume in no drive, answered by Retry,
// Cancel and inserting the disk; and the requests that stop the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "system_fixture.h"

namespace {

constexpr uint32_t GREY = 0xAAAAAA, BLACK = 0x000000, WHITE = 0xFFFFFF;
constexpr int TEXT_LEFT = 4, TEXT_TOP = 22; // the text area of CON:0/11/...

Bytes data_disk;

// A pixel of the hires Workbench screen as the last frame showed it.
uint32_t screen_pixel(const Machine *m, int x, int y) {
    return m->frame[uint32_t(38 + 2 * y + m->denise.shown_field) * AMIGA_FRAME_W + uint32_t(18 + x)];
}

// Whether the text cell shows character c in black on grey.
bool cell_shows(const Machine *m, int column, int row, char c) {
    for (int r = 0; r < 8; r++)
        for (int i = 0; i < 8; i++) {
            bool set = hle_font8[(uint8_t(c) - 0x20) * 8 + r] & (0x80 >> i);
            if (screen_pixel(m, TEXT_LEFT + 8 * column + i, TEXT_TOP + 8 * row + r) != (set ? BLACK : GREY)) return false;
        }
    return true;
}

bool row_shows(const Machine *m, int row, const std::string &text) {
    for (size_t i = 0; i < text.size(); i++)
        if (!cell_shows(m, int(i), row, text[i])) return false;
    return true;
}

Machine *boot_and_wait(const char *script, const char *marker) {
    Machine *m = boot_disk(DISK, script);
    EXPECT_TRUE(run_until(m, [&] { return printed(marker) || logged_line(marker); })) << m->fatal_text << log_text();
    return m;
}

void type(Machine *m, std::initializer_list<int> keys) {
    for (int k : keys) {
        amiga_key(m, k, 0);
        amiga_key(m, k, 1);
    }
    run_frames(m, 2 * int(keys.size()) + 2);
}

// Moves the requester's pointer to (x, y) on the Workbench screen, a frame per step.
void point_at(Machine *m, int x, int y) {
    for (int i = 0; i < 20; i++) {
        int dx = std::clamp(x - m->hle.req_pointer_x, -100, 100), dy = std::clamp(y - m->hle.req_pointer_y, -100, 100);
        if (!dx && !dy) return;
        amiga_mouse(m, dx, dy, 0, 0);
        run_frames(m, 1);
    }
}

void point_at_gadget(Machine *m, int i) {
    point_at(m, m->hle.req_gadget_left[i] + 4, m->hle.req_gadget_top + 7);
}

void button(Machine *m, bool down) {
    amiga_mouse(m, 0, 0, down, 0);
    run_frames(m, 1);
}

void insert_data_disk(Machine *m) {
    data_disk = read_file(DATA_DISK);
    amiga_attach(m, 1, data_disk.data(), nullptr);
    amiga_insert(m, 1, 1);
}

} // namespace

TEST(Console, AWindowShowsTextAndReadsTypedLines) {
    Machine *m = boot_and_wait("con window\n", "drawn...");
    EXPECT_TRUE(logged_line("console: the Workbench screen is open")) << log_text();
    EXPECT_TRUE(logged_line("console: window 0,11 640x245 \"Test Console\", 77 columns and 28 lines"));
    EXPECT_TRUE(printed("interactive -1"));
    run_frames(m, 2);
    // Furniture: the screen's title bar, the window's text; an 80-character line wraps after 77.
    EXPECT_EQ(screen_pixel(m, 300, 5), WHITE);
    EXPECT_TRUE(row_shows(m, 0, "Hello, console"));
    EXPECT_TRUE(row_shows(m, 1, "0123456789abcdefghij0123456789ABCDEFGHIJ0123456789abcdefghij0123456789ABCDEFG"));
    EXPECT_TRUE(row_shows(m, 2, "HIJ"));
    // ESC[5;10H to row 4, column 9; CSI 3C right; CSI B down; CSI 10D left.
    EXPECT_TRUE(cell_shows(m, 9, 4, 'X'));
    EXPECT_TRUE(cell_shows(m, 13, 4, 'Y'));
    EXPECT_TRUE(cell_shows(m, 14, 5, 'Z'));
    EXPECT_TRUE(cell_shows(m, 5, 5, 'W'));
    EXPECT_EQ(screen_pixel(m, TEXT_LEFT + 8 * 6 + 3, TEXT_TOP + 8 * 5 + 3), 0x6688BBu) << "the cursor";

    ASSERT_TRUE(run_until(m, [] { return printed("hidden..."); }));
    run_frames(m, 2);
    EXPECT_EQ(screen_pixel(m, TEXT_LEFT + 8 * 6 + 3, TEXT_TOP + 8 * 5 + 3), GREY) << "CSI 0 space p hides the cursor";

    // Form feed, then 30 lines on 28 rows: three scroll away with the last line feed.
    ASSERT_TRUE(run_until(m, [] { return printed("scrolled..."); }));
    run_frames(m, 2);
    EXPECT_TRUE(row_shows(m, 0, "line 3 "));
    EXPECT_TRUE(row_shows(m, 25, "line 28"));
    EXPECT_TRUE(row_shows(m, 26, "line 29"));
    EXPECT_TRUE(row_shows(m, 27, "type> "));
    EXPECT_TRUE(m->hle.con_cursor_shown) << "CSI space p shows it again";

    // "Hi" typed with shift: echoed and read whole; "abc" read as "ab", then "c" and the line feed.
    run_frames(m, 3);
    amiga_key(m, 0x60, 0);
    type(m, {0x25});
    amiga_key(m, 0x60, 1);
    type(m, {0x17, 0x44});
    EXPECT_TRUE(row_shows(m, 26, "type> Hi")) << "echoed, and scrolled up by the return";
    type(m, {0x20, 0x35, 0x33, 0x44});
    run_until(m, [] { return printed("closed"); });
    const std::vector<std::string> want = {"read 3: Hi|", "read 2: ab", "read 2: c|", "closed"};
    std::vector<std::string> reads;
    for (const std::string &l : console_lines())
        if (l.rfind("read", 0) == 0 || l == "closed") reads.push_back(l);
    EXPECT_EQ(reads, want) << log_text();
}

TEST(Console, RequestersAnswerClicksAndLeftAmigaKeys) {
    Machine *m = boot_and_wait("con request\n", "intuition: EasyRequestArgs \"Test Request\": Line one / Argument two [Yes|Maybe|No]");
    ASSERT_EQ(m->hle.req_gadget_count, 3);
    EXPECT_EQ(m->hle.req_gadget_left[0], 12);
    EXPECT_EQ(m->hle.req_gadget_left[2] + m->hle.req_gadget_width[2], m->hle.req_width - 12);

    // The pointer sprite stands where the requester's pointer is, and the display reports it.
    point_at(m, 100, 30);
    run_frames(m, 1);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(denise_pointer(m, &x, &y));
    EXPECT_EQ(x, 100 / 2 + 129 - 120);
    EXPECT_EQ(y, 30 + 44 - 25);
    EXPECT_EQ(screen_pixel(m, 100, 30), 0xEEEECCu) << "the pointer's centre in colour 19";

    point_at_gadget(m, 1);
    button(m, true);
    button(m, false);
    ASSERT_TRUE(run_until(m, [] { return printed("answer 2, idcmp 0x0"); })) << log_text();

    // Pressed over one gadget and released over another: no answer.
    ASSERT_TRUE(run_until(m, [m] { return m->hle.req_open && !m->hle.req_answered; }));
    point_at_gadget(m, 0);
    button(m, true);
    point_at_gadget(m, 2);
    button(m, false);
    run_frames(m, 3);
    EXPECT_FALSE(m->hle.req_answered);
    amiga_key(m, 0x66, 0); // Left Amiga with V: the first gadget
    amiga_key(m, 0x34, 0);
    amiga_key(m, 0x34, 1);
    amiga_key(m, 0x66, 1);
    ASSERT_TRUE(run_until(m, [] { return printed("answer 1, idcmp 0x0"); })) << log_text();
    amiga_key(m, 0x66, 0); // Left Amiga with B: the last
    amiga_key(m, 0x35, 0);
    ASSERT_TRUE(run_until(m, [] { return printed("answer 0, idcmp 0x0"); })) << log_text();
    EXPECT_TRUE(logged_line("intuition: EasyRequestArgs answered 0"));

    // The Workbench screen is back as it was under the requester, and nothing shows the pointer.
    run_frames(m, 2);
    EXPECT_FALSE(denise_pointer(m, &x, &y));
    EXPECT_EQ(mem_read32(m, HLE_GFX_BASE + GB_ACTIVIEW), 0u) << "the View shown before: none";
    EXPECT_EQ(m->hle.req_save, 0u);
}

// A program that takes the display after the console was on show, with LoadView(NULL) and a
// copper list of its own, has 16-bit fetches again from the next frame (not at once); an FMODE it
// writes itself, with the CPU or in its own list, stays.
TEST(Console, TakingTheDisplayLeavesFmodeZeroUnlessTheProgramSetsIt) {
    const struct {
        const char *script;
        uint16_t after_console; // FMODE a frame after the console's last step
    } cases[] = {
        {"con takeover\n", 3},         // the window's View still shows: its list fetches 64 bits
        {"con takeover request\n", 0}, // the requester put back what showed before: no View
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        Machine *m = boot_disk(DISK, c.script);
        if (c.after_console == 0) {
            ASSERT_TRUE(run_until(m, [m] { return m->hle.req_open && !m->hle.req_answered; })) << log_text();
            run_frames(m, 1);
            EXPECT_EQ(m->denise.fmode, 3) << "the requester's list";
            for (auto [code, up] : {std::pair{0x66, 0}, {0x35, 0}, {0x35, 1}, {0x66, 1}}) amiga_key(m, code, up);
        }
        uint32_t go = until_pause(m, "console");
        ASSERT_NE(go, 0u) << m->fatal_text << log_text();
        run_frames(m, 1);
        EXPECT_EQ(m->denise.fmode, c.after_console);

        resume(m, go);
        go = until_pause(m, "own");
        ASSERT_NE(go, 0u) << m->fatal_text << log_text();
        EXPECT_EQ(m->denise.fmode, c.after_console) << "changed in the frame of the LoadView";
        run_frames(m, 1);
        EXPECT_EQ(m->denise.fmode, 0);
        EXPECT_EQ(screen_pixel(m, 300, 100), 0xFF0000u) << "the program's own list";

        resume(m, go);
        go = until_pause(m, "cpu");
        ASSERT_NE(go, 0u) << m->fatal_text << log_text();
        run_frames(m, 2);
        EXPECT_EQ(m->denise.fmode, 3) << "written with the CPU";

        resume(m, go);
        go = until_pause(m, "copper");
        ASSERT_NE(go, 0u) << m->fatal_text << log_text();
        // Every fifth line of its plane begins with a set word: fetched 64 bits at a time from
        // the list's start on, not 16 from when the vertical-blank interrupt came.
        for (int frame = 0; frame < 3; frame++) {
            SCOPED_TRACE(frame);
            EXPECT_EQ(m->denise.fmode, 3);
            for (int y = 0; y < 256; y++) ASSERT_EQ(screen_pixel(m, 2, y), y % 5 ? 0x00FF00u : WHITE) << y;
            run_frames(m, 1);
        }
    }
}

TEST(Console, ADiskInsertionAnswersARequesterWaitingForOne) {
    Machine *m = boot_and_wait("con request disk\n", "intuition: EasyRequestArgs \"Test Request\": Line one / Argument two [Yes|Maybe|No]");
    insert_data_disk(m);
    ASSERT_TRUE(run_until(m, [] { return printed("answer -1, idcmp 0x8000"); })) << log_text();
    amiga_key(m, 0x66, 0);
    amiga_key(m, 0x35, 0);
    ASSERT_TRUE(run_until(m, [] { return printed("answer 0, idcmp 0x8000"); })) << log_text();
}

// dos asks for a volume in no drive; Retry asks again, inserting the disk lets the Open go on.
TEST(Console, DosAsksForAMissingVolumeUntilItIsInserted) {
    const char *request = "intuition: EasyRequestArgs \"System Request\": Please insert volume / Bolt2 / in any drive [Retry|Cancel]";
    Machine *m = boot_and_wait("con volume\n", request);
    EXPECT_TRUE(logged_line("dos: LVO -30 asks for volume \"Bolt2\" through EasyRequestArgs")) << log_text();
    point_at_gadget(m, 0);
    button(m, true);
    button(m, false);
    ASSERT_TRUE(run_until(m, [m] { return m->hle.req_open && !m->hle.req_answered; })) << log_text();
    EXPECT_TRUE(logged_line("intuition: EasyRequestArgs answered 1"));
    insert_data_disk(m);
    ASSERT_TRUE(run_until(m, [] { return printed("read 15 bytes: Hello from Bolt"); })) << m->fatal_text << log_text();
    EXPECT_TRUE(running_or_ended(m)) << m->fatal_text;

    m = boot_and_wait("con volume\n", request);
    point_at_gadget(m, 1);
    button(m, true);
    button(m, false);
    ASSERT_TRUE(run_until(m, [] { return printed("open failed, IoErr 218"); })) << log_text();
}

TEST(Console, ALongWriteTakesMachineTimeAcrossFrames) {
    // 40,000 characters of 16 bits by 8 rows in two planes, a tick for four bytes: more than two
    // frames of 142,102 ticks, drawn a scan line's share at a time and counted as one call.
    Machine *m = boot_disk(DISK, "con long\n");
    ASSERT_TRUE(run_until(m, [] { return printed("long frames 2 wrote 40000") || printed("long frames 3 wrote 40000"); }))
        << m->fatal_text << log_text();
    EXPECT_EQ(m->hle.lvo_calls[5][330 / 6], 1u);
    run_frames(m, 2);
    // The last line of 30 letters over the one before it, and the cursor after it.
    EXPECT_TRUE(row_shows(m, 0, std::string(30, 'Z')));
    for (int column = 31; column < 69; column++) EXPECT_TRUE(cell_shows(m, column, 0, 'Y')) << column;
    EXPECT_TRUE(row_shows(m, 1, " ")) << "no line feed";
}

TEST(Console, RequestsItCannotHonourStopTheMachine) {
    const struct {
        const char *script, *fatal;
    } cases[] = {
        {"con twice\n", "console: a second CON: window (\"CON:0/120/640/100/Two\") is not implemented"},
        {"con badname\n", "console: \"CON:0/11/640\" is not CON:x/y/width/height/title"},
        {"con nofit\n", "console: the window of \"CON:0/11/640/246/Tall\" does not fit the Workbench screen"},
        {"con far\n", "console: the window of \"CON:2147483600/11/640/100/Far\" does not fit the Workbench screen"},
        {"con onwindow\n", "EasyRequestArgs on a window's screen is not implemented (only the Workbench screen)"},
        {"con idcmp\n", "EasyRequestArgs: IDCMP flags 0x00008008 are not implemented (only IDCMP_DISKINSERTED)"},
        {"con lines\n", "EasyRequestArgs: more than 16 lines or 8 gadgets is not implemented"},
        {"con wide\n", "EasyRequestArgs: a 744 x 60 requester does not fit the Workbench screen"},
        // What a write would read lies beyond memory: refused before any of it is drawn.
        {"con huge\n", "dos Write: the buffer at 0x001000, 2147483647 bytes, runs outside memory"},
        {"con endless\n", "dos FPuts: the string at 0xC7FFF0 has no end in memory"},
        {"con longtext\n",
         "exec RawDoFmt: the text of the format at 0xC00000 runs past 2621440 characters, more than memory"},
    };
    for (const auto &c : cases) {
        Machine *m = boot_disk(DISK, c.script);
        run_frames(m, 300);
        EXPECT_STREQ(m->fatal_text, c.fatal) << c.script << log_text();
    }
}
