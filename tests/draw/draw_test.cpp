// draw_test.cpp - graphics.library's drawing half, driven by the 68k programs of the test disk
// (programs/*.c, fonts/*.s): lines, pens, masks and draw modes, layers and clip regions, blits and
// BltClear, text in disk fonts from FONTS:, region operations, a user copper list built with
// CMove, CWait and CBump and shown, and the requests that stop the machine. A program prints its
// bitmap's address and pauses with "pause <what> <address>" while the host reads the picture from
// chip RAM; it goes on when the host writes that address.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "system_fixture.h"

namespace {

using Picture = std::vector<std::string>;

uint32_t r32(uint32_t a) { return mem_read32(&system_machine, a); }
uint16_t r16(uint32_t a) { return mem_read16(&system_machine, a); }
uint8_t r8(uint32_t a) { return mem_read8(&system_machine, a); }

// The address in the line "<what> <address>" the program printed, or 0.
uint32_t printed_address(const std::string &what) {
    const std::string line = printed_line(what + " ");
    unsigned address = 0;
    if (!line.empty()) std::sscanf(line.c_str() + what.size() + 1, "%x", &address);
    return address;
}

// The pens of the pixels of a BitMap of up to four planes, a string per row: '.' for pen 0, else
// the pen in hex.
Picture picture(uint32_t bm, int width, int height) {
    const uint32_t bytes_per_row = r16(bm + BM_BYTESPERROW), depth = r8(bm + BM_DEPTH);
    Picture rows;
    for (int y = 0; y < height; y++) {
        std::string row;
        for (int x = 0; x < width; x++) {
            unsigned pen = 0;
            for (uint32_t n = 0; n < depth; n++) {
                const uint32_t byte = r32(bm + BM_PLANES + 4 * n) + uint32_t(y) * bytes_per_row + uint32_t(x / 8);
                if (r8(byte) & (0x80 >> (x & 7))) pen |= 1u << n;
            }
            row += pen ? "0123456789abcdef"[pen] : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// A booted program stepping through pauses, each with the picture of its bitmap expected there.
struct Step {
    const char *pause;
    Picture expected;
};

void run_steps(const char *script, int width, int height, const std::vector<Step> &steps) {
    Machine *m = boot_disk(DRAW_DISK, script);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.pause);
        const uint32_t go = until_pause(m, step.pause);
        ASSERT_NE(go, 0u) << m->fatal_text << log_text();
        EXPECT_EQ(picture(printed_address("bitmap"), width, height), step.expected);
        resume(m, go);
    }
    run_until(m, [] { return false; }, 50);
    EXPECT_STREQ(m->fatal_text, SCRIPT_END) << log_text();
}

} // namespace

TEST(DrawLines, BresenhamClippedAndComplemented) {
    // A steep line upwards, a point, lines clipped at the right edge (the next row is untouched),
    // at the top and at the left.
    const Picture more = {"11............3.", "..11..........3.", ".2..............",
                          ".2..........2222", "3333............", "2....2.........."};
    run_steps("pixels lines\n", 16, 6,
              {
                  {"flat", {"11..............", "..11............", "................", "................",
                            "................", "................"}},
                  {"more", more},
                  {"complement",
                   {"22............3.", "..223.........3.", ".2...333........", ".2......333.2222",
                    "3333.......333..", "2....2........33"}},
                  {"complement twice", more},
              });
    EXPECT_EQ(printed_line("cp "), "cp 3 1");
}

TEST(DrawPens, MaskSetRastFillsAndPixels) {
    run_steps("pixels pens\n", 16, 4,
              {
                  // SetRast ignores Mask 0x01; pen 3 through it sets only plane 0; empty fills.
                  {"mask", {"6666666666666666", "6777766666666666", "6777766666666666", "6666666666666666"}},
                  // JAM1 pen 1, then COMPLEMENT over it and its neighbours; pen 0 through mask 0x05;
                  // WritePixel in pen 5.
                  {"modes", {"6611666666662222", "6777766666666666", "6777766666666666", "6666666666666665"}},
              });
    EXPECT_EQ(printed_line("pixels: "), "pixels: 0 -1, read 5 7, outside -1 -1 -1 -1");
}

TEST(DrawLayer, OffsetBoundsAndClipRegion) {
    run_steps("pixels layer\n", 16, 8,
              {
                  // Layer (4,2)-(11,5): one pixel at its corner, a fill running past its bounds.
                  {"bounds",
                   {"................", "................", "....1...........", "......222222....",
                    "......222222....", "......222222....", "................", "................"}},
                  // SetRast fills the layer whatever its region; RectFill keeps to (0,0)-(1,3) and
                  // (5,1)-(7,2) of it.
                  {"region",
                   {"................", "................", "....11333333....", "....11333111....",
                    "....11333111....", "....11333333....", "................", "................"}},
                  // Layers over the bitmap's bottom-right corner and over its top-left corner.
                  {"edges",
                   {"1...............", ".11.............", "....11333333....", "....11333111....",
                    "....11333111....", "....11333333....", "............2222", "............2222"}},
              });
    EXPECT_EQ(printed_line("bounds: "), "bounds: write 0 -1 -1, read 1 -1 -1");
    EXPECT_EQ(printed_line("region: "), "region: write -1, read -1 1");
    EXPECT_EQ(printed_line("edges: "), "edges: write -1 0 -1");
}

TEST(DrawBlit, BltClearAndBltBitMapRastPort) {
    // The source's rows are pens 33112200 and 00112233; the destination starts in pen 4.
    run_steps("pixels blit\n", 16, 4,
              {
                  // Copied into layer (3,1)-(12,2) at (1,0), around the region's hole at (4,0)-(5,0);
                  // plane 2, beyond the source's depth, is cleared.
                  {"copy", {"4444444444444444", "4444331442..4444", "4444..1122334444", "4444444444444444"}},
                  // XOR of planes 0 and 1 at (-2,1): the layer's left edge cuts the first two pixels.
                  {"xor", {"4444444444444444", "4444331442..4444", "4445123122334444", "4444444444444444"}},
                  // Row 1 onto itself one pixel right; then two empty sizes.
                  {"shift", {"4444444444444444", "44443331442..444", "4445123122334444", "4444444444444444"}},
              });
    EXPECT_EQ(printed_line("clear: "), "clear: 000000000000ffff000000000000ffffffffffff");
}

TEST(DrawText, DiskFontsInEveryMode) {
    run_steps("text\n", 32, 8,
              {
                  // "AB" at (2,4): a 16 x 5 background in pen 2 from row 1, the glyphs in pen 1; 8
                  // pixels a character, as the font is not proportional whatever its space table.
                  {"jam2",
                   {"................................", "..2111111211111112..............",
                    "..1222222112222221..............", "..1111111111111112..............",
                    "..1222222112222221..............", "..1222222111111112..............",
                    "................................", "................................"}},
                  // The same again in COMPLEMENT: the glyphs turn into the background.
                  {"complement",
                   {"................................", "..2222222222222222..............",
                    "..2222222222222222..............", "..2222222222222222..............",
                    "..2222222222222222..............", "..2222222222222222..............",
                    "................................", "................................"}},
                  // JAM1 on pen 3: B, then Z and @ outside A..B as the extra glyph.
                  {"jam1",
                   {"33333333333333333333333333333333", "33111111131111111111111111333333",
                    "33133333311333333113333331333333", "33111111131333333113333331333333",
                    "33133333311333333113333331333333", "33111111131111111111111111333333",
                    "33333333333333333333333333333333", "33333333333333333333333333333333"}},
                  // Proportional "abcz" at (2,2) with TxSpacing 1: kerns 0, -1, 1, 1 move the glyphs,
                  // spaces 4, 6, 3, 5 advance; the background spans the 23 pixels of the advance.
                  {"kern",
                   {"..12121111122211222122122.......", "..21221222122221222211222.......",
                    "..12121222122212222211222.......", "..11121111122211222122122.......",
                    "................................", "................................",
                    "................................", "................................"}},
              });
    EXPECT_EQ(printed_line("block: "), "block: height 5 width 8 baseline 3 style 0");
    EXPECT_EQ(printed_line("jam2: "), "jam2: length 16, cp 18 4");
    EXPECT_EQ(printed_line("jam1: "), "jam1: length 24, cp 26");
    EXPECT_EQ(printed_line("kern: "), "kern: length 23, cp 25");
}

TEST(DrawRegions, OperationsInOrderAndMemoryBack) {
    Machine *m = boot_disk(DRAW_DISK, "regions\n");
    run_until(m, [] { return false; });
    EXPECT_STREQ(m->fatal_text, SCRIPT_END) << log_text();
    const std::vector<std::string> expected = {
        "new(0): 0,0-0,0",
        "or(1): 0,0-9,9 | 0,0-9,9",
        "clear(1): 0,0-9,9 | 0,0-9,2 | 0,6-9,9 | 0,3-2,5 | 6,3-9,5",
        "and outside(0): 0,0-0,0",
        "overlap(1): 10,20-24,34 | 0,0-9,4 | 0,5-4,9 | 5,5-14,14",
        "and(0): 12,22-17,27 | 0,0-5,2 | 0,3-2,5 | 3,3-5,5",
        "clear all(1): 0,0-0,0",
        "or empty(1): 0,0-0,0",
        "64: 64 rectangles in 0,1-126,1",
        "cleared(0): 0,0-0,0",
        "memory: 64 in use, 16 after ClearRegion, 0 after DisposeRegion", // the 12-byte Region takes 16
    };
    EXPECT_EQ(console_lines(), expected);
}

TEST(DrawCopper, UserListBuiltCompiledAndShown) {
    Machine *m = boot_disk(DRAW_DISK, "copper\n");
    const uint32_t go = until_pause(m, "shown");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    EXPECT_EQ(printed_line("ucop: "), "ucop: count 3, at 18");
    unsigned ins = 0, vp = 0;
    ASSERT_EQ(std::sscanf(printed_line("ins ").c_str(), "ins %x vp %x", &ins, &vp), 2);
    const uint16_t built[] = {1, 20, 0, 0, 0xF180, 0x0F00, 1, 10000, 255};
    for (uint32_t i = 0; i < 9; i++) EXPECT_EQ(r16(ins + 2 * i), built[i]) << i;

    // The ViewPort's own list ends with the planes on at line 0x2C, the user WAIT and MOVE, and
    // the planes off at its height; the CEND WAIT lies below it and is dropped.
    constexpr uint32_t CL_COPLSTART = 20, CL_COUNT = 28;
    const uint32_t dsp = r32(vp + VP_DSPINS), block = r32(dsp + CL_COPLSTART), count = r16(dsp + CL_COUNT);
    ASSERT_GE(count, 6u);
    const uint32_t tail[] = {0x2C01FFFE, 0x01001200, 0x4001FFFE, 0x01800F00, 0xF401FFFE, 0x01000200};
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(r32(block + 4 * (count - 6 + i)), tail[i]) << i;

    // COLOR00 is blue down to line 19 of the ViewPort and red from line 20.
    run_frames(m, 1);
    auto pixel = [&](int y) { return denise_capture(m, 9 + 160, 2 + y); };
    for (int y : {0, 10, 19}) EXPECT_EQ(pixel(y), rgb(0x00F)) << y;
    for (int y : {21, 100, 199}) EXPECT_EQ(pixel(y), rgb(0xF00)) << y;
    resume(m, go);
    run_until(m, [] { return false; }, 50);
    EXPECT_STREQ(m->fatal_text, SCRIPT_END);
}

TEST(DrawStops, RefusedRequestsStopTheMachine) {
    // A case that prints a bitmap must leave it clear; one that prints a region, with its rectangles.
    struct Case {
        const char *script;
        const char *fatal;
        uint32_t region_rects = 0;
    } cases[] = {
        {"refuse nobitmap\n", "graphics: a RastPort with no BitMap"},
        {"refuse region\n", "graphics: a Region of more than 64 rectangles", 64},
        {"refuse clip\n", "graphics: a Region of more than 64 rectangles"},
        {"refuse memory\n", "graphics: no memory for a RegionRectangle"},
        {"refuse pattern\n", "graphics Draw with a line pattern (0xAAAA) is not implemented"},
        {"refuse draw-inversvid\n", "graphics Draw in draw mode 0x05 (INVERSVID) is not implemented"},
        {"refuse rectfill-inversvid\n", "graphics RectFill in draw mode 0x04 (INVERSVID) is not implemented"},
        {"refuse writepixel-inversvid\n", "graphics WritePixel in draw mode 0x06 (INVERSVID) is not implemented"},
        {"refuse text-inversvid\n", "graphics Text in draw mode 0x05 (INVERSVID) is not implemented"},
        {"refuse areaptrn\n", "graphics RectFill with an area pattern is not implemented"},
        {"refuse text-nofont\n", "graphics Text with no font: Kickstart's ROM font (topaz) is not in this runtime"},
        {"refuse length-nofont\n", "graphics Text with no font: Kickstart's ROM font (topaz) is not in this runtime"},
        {"refuse style\n", "graphics Text with algorithmic style 0x01 is not implemented"},
        {"refuse fill\n", "BltClear with a fill value (V36) is not implemented"},
        {"refuse cbump\n", "CBump past a CopList block's MaxCount (2) is not implemented"},
        // Work a program sizes beyond memory, refused before any of it is done.
        {"refuse setrast-huge\n",
         "graphics SetRast: BitMap plane 0 at 0x00010000, 65534 bytes a row, runs outside memory in rows 0 to 65534"},
        {"refuse rectfill-huge\n", "graphics RectFill: BitMap plane 0 at 0x00010000, 65534 bytes a row, runs outside "
                                   "memory in rows 100 to 100"},
        {"refuse draw-huge\n",
         "graphics Draw: BitMap plane 0 at 0x00010000, 65534 bytes a row, runs outside memory in rows 0 to 100"},
        {"refuse readpixel-huge\n", "graphics ReadPixel: BitMap plane 0 at 0x00010000, 65534 bytes a row, runs outside "
                                     "memory in rows 100 to 100"},
        {"refuse writepixel-huge\n", "graphics WritePixel: BitMap plane 0 at 0x00010000, 65534 bytes a row, runs "
                                      "outside memory in rows 100 to 100"},
        {"refuse blit-huge\n", "graphics BltBitMap: BitMap plane 0 at 0x00010000, 65534 bytes a row, runs outside "
                               "memory in rows 100 to 100"},
        {"refuse glyphs-outside\n", "graphics Text: the font's glyph data at 0x001FFFFE, 256 bytes a row, runs "
                                    "outside memory in rows 0 to 3"},
        {"refuse copymem-huge\n", "exec CopyMem: the source at 0x002000, 4294967295 bytes, runs outside memory"},
        {"refuse copymem-wrap\n", "exec CopyMemQuick: the source at 0x1FFFF0, 32 bytes, runs outside memory"},
        {"refuse bltclear-huge\n", "graphics BltClear: the memory at 0xC7FF00, 65536 bytes, runs outside memory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        Machine *m = boot_disk(DRAW_DISK, c.script);
        run_until(m, [] { return false; });
        EXPECT_STREQ(m->fatal_text, c.fatal) << log_text();
        // The refused call neither returned nor drew, nor changed the region.
        for (const char *after : {"length ", "cleared ", "bumped ", "copied"}) {
            EXPECT_EQ(printed_line(after), "");
        }
        if (const uint32_t bm = printed_address("bitmap")) {
            EXPECT_EQ(picture(bm, 16, 4), Picture(4, "................"));
        }
        if (const uint32_t region = printed_address("region")) {
            uint32_t rects = 0;
            constexpr uint32_t RG_RECTS = 8, RR_NEXT = 0;
            for (uint32_t rr = r32(region + RG_RECTS); rr && rects <= 64; rr = r32(rr + RR_NEXT)) rects++;
            EXPECT_EQ(rects, c.region_rects);
        }
    }
}

TEST(DrawTime, LongCallsTakeMachineTimeAcrossFrames) {
    // 950,000 bytes copied and 768,000 filled, a tick for four: more than a frame of 142,102 ticks
    // each, served a scan line's share at a time and counted as one call.
    Machine *m = boot_disk(DRAW_DISK, "long\n");
    run_until(m, [] { return false; });
    EXPECT_STREQ(m->fatal_text, SCRIPT_END) << log_text();
    EXPECT_TRUE(printed("copy frames 1 ok") || printed("copy frames 2 ok")) << log_text();
    EXPECT_TRUE(printed("fill frames 1 ok") || printed("fill frames 2 ok")) << log_text();
    // 1,000,000 bytes cleared; one glyph of 128 bytes a row in eight planes, 600 rows of it.
    EXPECT_TRUE(printed("clear frames 1 ok") || printed("clear frames 2 ok")) << log_text();
    EXPECT_TRUE(printed("text frames 1 ok") || printed("text frames 2 ok")) << log_text();
    EXPECT_EQ(m->hle.lvo_calls[0][624 / 6], 1u);
    EXPECT_EQ(m->hle.lvo_calls[1][234 / 6], 1u);
    EXPECT_EQ(m->hle.lvo_calls[0][684 / 6], 2u); // AllocVec, twice
    EXPECT_EQ(m->hle.lvo_calls[1][60 / 6], 1u);
}

TEST(DrawCalls, OnlyItsOwnVectors) {
    Machine *m = amiga_init(&system_machine);
    for (uint32_t offset : {594u, 57u, 612u, 30u}) EXPECT_EQ(hle_draw_call(m, offset), -1) << offset;
}
