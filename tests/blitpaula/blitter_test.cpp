// blitter_test.cpp - area blits (shifts, masks, direction, fill, minterms, BZERO, pointer wrap)
// and line drawing, with the registers written through the dispatcher or by a 68k program, and
// every result word worked out by hand; and the rewind history over a program that blits.
#include <gtest/gtest.h>

#include <cstdlib>

#include "machine_fixture.h"
#include "rewind.h"

namespace {

enum : uint32_t {
    DMACONR = 0x002,
    BLTCON0 = 0x040, BLTCON1 = 0x042, BLTAFWM = 0x044, BLTALWM = 0x046,
    BLTCPT = 0x048, BLTBPT = 0x04C, BLTAPT = 0x050, BLTDPT = 0x054, BLTSIZE = 0x058,
    BLTCMOD = 0x060, BLTBMOD = 0x062, BLTAMOD = 0x064, BLTDMOD = 0x066,
    BLTCDAT = 0x070, BLTBDAT = 0x072, BLTADAT = 0x074,
    DMACON = 0x096, INTREQ = 0x09C,
};

inline uint16_t size(unsigned rows, unsigned words) { return uint16_t(rows << 6 | (words & 0x3F)); }

// A machine with blitter DMA on and no interrupt requests pending.
Machine *blitter_machine() {
    Machine *m = fresh();
    reg(m, DMACON, 0x8240);
    return m;
}

// Two rows of three source words (plus one word skipped by the modulo) at SRC, copied to
// three-word rows at DST.
constexpr uint32_t SRC = 0x10000, DST = 0x20000;
constexpr uint16_t src_rows[2][4] = {{0x1234, 0x5678, 0x9ABC, 0xFFFF}, {0xDEF0, 0x1357, 0x2468, 0xFFFF}};

struct ShiftCase {
    const char *what;
    uint16_t con0, con1, fwm, lwm;
    uint16_t expected[2][3];
};

const ShiftCase shift_cases[] = {
    {"A plain copy", 0x09F0, 0, 0xFFFF, 0xFFFF, {{0x1234, 0x5678, 0x9ABC}, {0xDEF0, 0x1357, 0x2468}}},
    // Each word takes the low nibble of the word before it, the first row's first word zeros.
    {"A ASH 4", 0x49F0, 0, 0xFFFF, 0xFFFF, {{0x0123, 0x4567, 0x89AB}, {0xCDEF, 0x0135, 0x7246}}},
    // The masked word is what carries on: row 1 starts with the masked 0x9AB0's zero nibble.
    {"A ASH 4 masked", 0x49F0, 0, 0x0FFF, 0xFFF0, {{0x0023, 0x4567, 0x89AB}, {0x00EF, 0x0135, 0x7246}}},
    {"B BSH 4, masks are A's only", 0x05CC, 0x4000, 0x0FFF, 0xFFF0,
     {{0x0123, 0x4567, 0x89AB}, {0xCDEF, 0x0135, 0x7246}}},
    // Descending shifts left, from the last word of the last row backwards.
    {"A ASH 4 descending", 0x49F0, BLT_DESC, 0xFFFF, 0xFFFF,
     {{0x2345, 0x6789, 0xABCD}, {0xEF01, 0x3572, 0x4680}}},
    // The first word mask applies to the first word processed, the rightmost.
    {"A ASH 4 descending masked", 0x49F0, BLT_DESC, 0xFFF0, 0x0FFF,
     {{0x2345, 0x6789, 0xAB00}, {0xEF01, 0x3572, 0x4600}}},
    {"B BSH 4 descending", 0x05CC, 0x4000 | BLT_DESC, 0xFFF0, 0x0FFF,
     {{0x2345, 0x6789, 0xABCD}, {0xEF01, 0x3572, 0x4680}}},
};

TEST(BlitArea, ShiftsMasksAndDirections) {
    for (const ShiftCase &c : shift_cases) {
        SCOPED_TRACE(c.what);
        Machine *m = blitter_machine();
        for (int r = 0; r < 2; r++)
            for (int w = 0; w < 4; w++) poke(m, SRC + 8 * r + 2 * w, src_rows[r][w]);
        bool desc = c.con1 & BLT_DESC;
        uint32_t src_start = desc ? SRC + 8 + 4 : SRC, dst_start = desc ? DST + 6 + 4 : DST;
        reg(m, BLTCON0, c.con0);
        reg(m, BLTCON1, c.con1);
        reg(m, BLTAFWM, c.fwm);
        reg(m, BLTALWM, c.lwm);
        reg_ptr(m, BLTAPT, src_start);
        reg_ptr(m, BLTBPT, src_start);
        reg_ptr(m, BLTDPT, dst_start);
        reg(m, BLTAMOD, 2);
        reg(m, BLTBMOD, 2);
        reg(m, BLTDMOD, 0);
        reg(m, BLTSIZE, size(2, 3));
        for (int r = 0; r < 2; r++)
            for (int w = 0; w < 3; w++)
                EXPECT_EQ(peek(m, DST + 6 * r + 2 * w), c.expected[r][w]) << "row " << r << " word " << w;
        EXPECT_EQ(peek(m, desc ? DST - 2 : DST + 12), 0); // nothing beyond the area
        bool used_a = c.con0 & BLT_USEA;
        const Blit &b = m->blit;
        EXPECT_EQ(used_a ? b.bltapt : b.bltbpt, desc ? 0x0FFFCu : 0x10010u); // after the last modulo
        EXPECT_EQ(used_a ? b.bltbpt : b.bltapt, src_start);                  // unused: untouched
        EXPECT_EQ(b.bltdpt, desc ? 0x1FFFEu : 0x2000Cu);
        EXPECT_EQ(used_a ? b.bltadat : b.bltbdat, desc ? 0x1234 : 0x2468); // last word fetched
        EXPECT_EQ(m->paula.intreq, INT_BLIT);
        EXPECT_EQ(custom_read(m, DMACONR), 0x0240); // BZERO clear
    }
}

// An ascending one-word blit from SRC to DST.
void one_word_blit(Machine *m, uint16_t con0, uint16_t fwm = 0xFFFF, uint16_t lwm = 0xFFFF) {
    reg(m, BLTCON0, con0);
    reg(m, BLTCON1, 0);
    reg(m, BLTAFWM, fwm);
    reg(m, BLTALWM, lwm);
    reg_ptr(m, BLTAPT, SRC);
    reg_ptr(m, BLTDPT, DST);
    reg(m, BLTSIZE, size(1, 1));
}

TEST(BlitArea, SingleWordTakesBothMasks) {
    Machine *m = blitter_machine();
    poke(m, SRC, 0xFFFF);
    one_word_blit(m, 0x09F0, 0x0FF0, 0x3C3C);
    EXPECT_EQ(peek(m, DST), 0x0C30);
}

// Rows of four words at a stride of six, copied one word to the right over themselves: only a
// descending blit reads every word before it is overwritten.
TEST(BlitArea, DescendingOverlapCopy) {
    Machine *m = blitter_machine();
    constexpr uint32_t base = 0x30000, stride = 12;
    for (uint32_t r = 0; r < 3; r++)
        for (uint32_t w = 0; w < 6; w++) poke(m, base + r * stride + 2 * w, uint16_t(0x100 * (r + 1) + w));
    uint32_t last = base + 2 * stride + 6; // last word of the last source row
    reg(m, BLTCON0, 0x09F0);
    reg(m, BLTCON1, BLT_DESC);
    reg(m, BLTAFWM, 0xFFFF);
    reg(m, BLTALWM, 0xFFFF);
    reg_ptr(m, BLTAPT, last);
    reg_ptr(m, BLTDPT, last + 2);
    reg(m, BLTAMOD, 4);
    reg(m, BLTDMOD, 4);
    reg(m, BLTSIZE, size(3, 4));
    for (uint32_t r = 0; r < 3; r++) {
        EXPECT_EQ(peek(m, base + r * stride), 0x100 * (r + 1)); // left of the destination
        for (uint32_t w = 0; w < 4; w++)
            EXPECT_EQ(peek(m, base + r * stride + 2 + 2 * w), 0x100 * (r + 1) + w) << r << "," << w;
        EXPECT_EQ(peek(m, base + r * stride + 10), 0x100 * (r + 1) + 5); // right of it
    }
    EXPECT_EQ(m->blit.bltapt, base - 2 - 4);
    EXPECT_EQ(m->blit.bltdpt, base - 4);
}

struct FillCase {
    const char *what;
    uint16_t con1;
    uint16_t row[2], expected[2]; // memory order, left word first
};

const FillCase fill_cases[] = {
    {"inclusive, one word", BLT_DESC | BLT_IFE, {0x0000, 0x0044}, {0x0000, 0x007C}},
    {"exclusive leaves out the second edge", BLT_DESC | BLT_EFE, {0x0000, 0x0044}, {0x0000, 0x003C}},
    {"exclusive wins over inclusive", BLT_DESC | BLT_IFE | BLT_EFE, {0x0000, 0x0044}, {0x0000, 0x003C}},
    {"inclusive across words", BLT_DESC | BLT_IFE, {0x1000, 0x0008}, {0x1FFF, 0xFFF8}},
    {"exclusive across words", BLT_DESC | BLT_EFE, {0x1000, 0x0008}, {0x0FFF, 0xFFF8}},
    {"FCI starts the row filled", BLT_DESC | BLT_IFE | BLT_FCI, {0x0000, 0x0044}, {0xFFFF, 0xFFC7}},
    {"no fill when ascending", BLT_IFE, {0x0000, 0x0044}, {0x0000, 0x0044}},
};

// Each case fills a first row and an empty second one: the carry starts again at FCI per row.
TEST(BlitArea, FillModes) {
    for (const FillCase &c : fill_cases) {
        SCOPED_TRACE(c.what);
        Machine *m = blitter_machine();
        poke(m, SRC, c.row[0]);
        poke(m, SRC + 2, c.row[1]);
        bool desc = c.con1 & BLT_DESC;
        reg(m, BLTCON0, 0x09F0);
        reg(m, BLTCON1, c.con1);
        reg(m, BLTAFWM, 0xFFFF);
        reg(m, BLTALWM, 0xFFFF);
        reg_ptr(m, BLTAPT, desc ? SRC + 6 : SRC);
        reg_ptr(m, BLTDPT, desc ? DST + 6 : DST);
        reg(m, BLTAMOD, 0);
        reg(m, BLTDMOD, 0);
        reg(m, BLTSIZE, size(2, 2));
        EXPECT_EQ(peek(m, DST), c.expected[0]);
        EXPECT_EQ(peek(m, DST + 2), c.expected[1]);
        uint16_t empty_row = (c.con1 & BLT_FCI) ? 0xFFFF : 0x0000;
        EXPECT_EQ(peek(m, DST + 4), empty_row);
        EXPECT_EQ(peek(m, DST + 6), empty_row);
    }
}

// With A = 0xF0F0, B = 0xCCCC and C = 0xAAAA every input combination appears once per byte, so
// the result repeats the minterm itself. Covers every minterm through the channel sets that have
// minterms compiled in, both with data fetched and with data from the registers.
TEST(BlitArea, EveryMinterm) {
    const uint16_t channel_sets[] = {0xF00, 0x900, 0x500, 0xB00, 0x100};
    Machine *m = blitter_machine();
    poke(m, 0x100, 0xF0F0);
    poke(m, 0x200, 0xCCCC);
    poke(m, 0x300, 0xAAAA);
    for (uint16_t channels : channel_sets)
        for (uint16_t desc = 0; desc <= BLT_DESC; desc += BLT_DESC)
            for (unsigned mt = 0; mt < 256; mt++) {
                reg(m, BLTADAT, 0xF0F0);
                reg(m, BLTBDAT, 0xCCCC);
                reg(m, BLTCDAT, 0xAAAA);
                reg(m, BLTAFWM, 0xFFFF);
                reg(m, BLTALWM, 0xFFFF);
                reg(m, BLTCON0, uint16_t(channels | mt));
                reg(m, BLTCON1, desc);
                reg_ptr(m, BLTAPT, 0x100);
                reg_ptr(m, BLTBPT, 0x200);
                reg_ptr(m, BLTCPT, 0x300);
                reg_ptr(m, BLTDPT, 0x400);
                reg(m, BLTSIZE, size(1, 1));
                ASSERT_EQ(peek(m, 0x400), mt * 0x0101) << std::hex << "BLTCON0 " << (channels | mt) << " "
                                                       << desc;
            }
}

TEST(BlitArea, BzeroWithoutDestination) {
    Machine *m = blitter_machine();
    poke(m, SRC, 0x8001);
    poke(m, DST, 0x5555);
    one_word_blit(m, BLT_USEA | 0xF0); // D = A
    EXPECT_EQ(custom_read(m, DMACONR), 0x0240);
    reg(m, BLTBDAT, 0xFFFF);
    one_word_blit(m, BLT_USEA | 0x30); // D = A and not B: zero
    EXPECT_EQ(custom_read(m, DMACONR), 0x2240);
    EXPECT_EQ(peek(m, DST), 0x5555); // USED clear: nothing written
    EXPECT_EQ(m->blit.bltdpt, DST);
}

TEST(BlitArea, SizeZeroIsFullAndPointersWrap) {
    Machine *m = blitter_machine();
    reg(m, BLTCON0, 0x01FF); // D only, all ones
    reg(m, BLTCON1, 0);
    reg(m, BLTDMOD, 0);
    reg_ptr(m, BLTDPT, 0x100000);
    reg(m, BLTSIZE, 0); // 1024 rows of 64 words
    EXPECT_EQ(peek(m, 0x0FFFFE), 0);
    EXPECT_EQ(peek(m, 0x100000), 0xFFFF);
    EXPECT_EQ(peek(m, 0x11FFFE), 0xFFFF);
    EXPECT_EQ(peek(m, 0x120000), 0);
    EXPECT_EQ(m->blit.bltdpt, 0x120000u);

    m = blitter_machine();
    reg(m, BLTCON0, 0x01FF);
    reg(m, BLTCON1, 0);
    reg_ptr(m, BLTDPT, 0x1FFFFC);
    reg(m, BLTSIZE, size(1, 4)); // 0x1FFFFC, 0x1FFFFE, 0, 2
    EXPECT_EQ(peek(m, 0x1FFFFC), 0xFFFF);
    EXPECT_EQ(peek(m, 0x000002), 0xFFFF);
    EXPECT_EQ(peek(m, 0x000004), 0);
    EXPECT_EQ(m->blit.bltdpt, 4u);
    reg(m, BLTCON1, BLT_DESC);
    reg(m, BLTCON0, 0x0100);
    reg_ptr(m, BLTDPT, 0x000002);
    reg(m, BLTSIZE, size(1, 3)); // 2, 0, 0x1FFFFE
    EXPECT_EQ(peek(m, 0x000002), 0);
    EXPECT_EQ(peek(m, 0x1FFFFE), 0);
    EXPECT_EQ(peek(m, 0x1FFFFC), 0xFFFF);
    EXPECT_EQ(m->blit.bltdpt, 0x1FFFFCu);
}

TEST(BlitArea, DmaOffIsLoggedOnceAndRuns) {
    Machine *m = fresh();
    reg(m, BLTCON0, 0x01FF);
    reg(m, BLTCON1, 0);
    reg_ptr(m, BLTDPT, DST);
    reg(m, BLTSIZE, size(1, 1));
    reg(m, DMACON, 0x8200); // master on, blitter still off
    reg_ptr(m, BLTDPT, DST + 2);
    reg(m, BLTSIZE, size(1, 1));
    EXPECT_EQ(peek(m, DST + 2), 0xFFFF);
    EXPECT_EQ(log_count("blit started with blitter DMA off; run anyway"), 1);
    EXPECT_EQ(log_lines.size(), 1u);
}

// Registers for a line from (x0, y0) to (x1, y1) on a plane, set up the usual way: octant,
// error term 4 dmin - 2 dmax with its sign, increments, and A = 0x8000 with minterm 0xCA.
struct LineCase {
    int x0, y0, x1, y1;
    uint16_t texture;
    unsigned bsh;
    bool sing;
};

constexpr uint32_t PLANE = 0x40000, STRIDE = 4;

void draw_line(Machine *m, const LineCase &l) {
    int dx = std::abs(l.x1 - l.x0), dy = std::abs(l.y1 - l.y0);
    bool x_major = dx >= dy;
    int dmax = x_major ? dx : dy, dmin = x_major ? dy : dx;
    int error = 4 * dmin - 2 * dmax;
    uint16_t con1 = uint16_t(BLT_LINE | l.bsh << 12);
    if (x_major) {
        con1 |= BLT_SUD;
        if (l.x1 < l.x0) con1 |= BLT_AUL;
        if (l.y1 < l.y0) con1 |= BLT_SUL;
    } else {
        if (l.y1 < l.y0) con1 |= BLT_AUL;
        if (l.x1 < l.x0) con1 |= BLT_SUL;
    }
    if (error < 0) con1 |= BLT_SIGN;
    if (l.sing) con1 |= BLT_SING;
    uint32_t start = PLANE + uint32_t(l.y0) * STRIDE + uint32_t(l.x0 >> 4) * 2;
    reg(m, BLTCON0, uint16_t((l.x0 & 15) << 12 | 0x0BCA));
    reg(m, BLTCON1, con1);
    reg(m, BLTADAT, 0x8000);
    reg(m, BLTBDAT, l.texture);
    reg(m, BLTAFWM, 0xFFFF);
    reg(m, BLTALWM, 0xFFFF);
    reg(m, BLTAMOD, uint16_t(4 * (dmin - dmax)));
    reg(m, BLTBMOD, uint16_t(4 * dmin));
    reg(m, BLTCMOD, STRIDE);
    reg(m, BLTDMOD, STRIDE);
    reg_ptr(m, BLTAPT, uint16_t(error));
    reg_ptr(m, BLTCPT, start);
    reg_ptr(m, BLTDPT, start);
    reg(m, BLTSIZE, size(unsigned(dmax + 1), 2));
}

// The plane's 16 rows of two words each.
void expect_plane(const Machine *m, const uint16_t (&expected)[16][2]) {
    for (uint32_t y = 0; y < 16; y++)
        for (uint32_t w = 0; w < 2; w++)
            EXPECT_EQ(peek(m, PLANE + y * STRIDE + 2 * w), expected[y][w]) << "row " << y << " word " << w;
}

// (14,0) to (21,3): the error runs -2, 10, -6, 6, -10, 2, -14, -2, so x and y move together
// after pixels 1, 3 and 5: (14,0) (15,0) (16,1) (17,1) (18,2) (19,2) (20,3) (21,3).
TEST(BlitLine, ShallowLineRightDown) {
    Machine *m = blitter_machine();
    draw_line(m, {14, 0, 21, 3, 0xFFFF, 0, false});
    uint16_t expected[16][2] = {{0x0003, 0}, {0, 0xC000}, {0, 0x3000}, {0, 0x0C00}};
    expect_plane(m, expected);
    const Blit &b = m->blit;
    EXPECT_EQ(b.bltcon0 >> 12, 6);             // one step past the last pixel: x = 22
    EXPECT_EQ(b.bltcon1 & BLT_SIGN, 0);        // the last error, 10, is positive
    EXPECT_EQ(b.bltapt, 0xFFFEu + 12);         // -2 + 5 x 12 - 3 x 16, carried into bit 16
    EXPECT_EQ(b.bltcpt, PLANE + 3 * STRIDE + 2);
    EXPECT_EQ(b.bltdpt, b.bltcpt);
    EXPECT_EQ(m->paula.intreq, INT_BLIT);
    EXPECT_EQ(custom_read(m, DMACONR), 0x0240);
}

// SING with x as the major axis: only the first pixel of each row run changes the word; the
// others write back what they read.
TEST(BlitLine, SingleBitPerRow) {
    Machine *m = blitter_machine();
    for (uint32_t a = PLANE; a < PLANE + 16 * STRIDE; a += 2) poke(m, a, 0x0100);
    draw_line(m, {14, 0, 21, 3, 0xFFFF, 0, true});
    uint16_t expected[16][2];
    for (auto &row : expected) row[0] = row[1] = 0x0100;
    expected[0][0] |= 0x0002; // x = 14
    expected[1][1] |= 0x8000; // x = 16
    expected[2][1] |= 0x2000; // x = 18
    expected[3][1] |= 0x0800; // x = 20
    expect_plane(m, expected);
}

// (20,10) to (17,3): y is the major axis, going up and to the left; x steps after pixels 1, 3
// and 5. Texture 0xF0F0 from bit BSH = 4 down: pixels 0, 5, 6 and 7 are set, the others clear.
TEST(BlitLine, SteepTexturedLineLeftUp) {
    Machine *m = blitter_machine();
    draw_line(m, {20, 10, 17, 3, 0xF0F0, 4, false});
    uint16_t expected[16][2] = {};
    expected[10][1] = 0x0800; // (20,10)
    expected[5][1] = 0x2000;  // (18,5)
    expected[4][1] = 0x4000;  // (17,4)
    expected[3][1] = 0x4000;  // (17,3)
    expect_plane(m, expected);
    const Blit &b = m->blit;
    EXPECT_EQ(b.bltcon0 >> 12, 1); // x = 17
    EXPECT_EQ(b.bltcpt, PLANE + 2 * STRIDE + 2);
    EXPECT_EQ(b.bltcon1 >> 12, 4); // BSH and the texture stay
    EXPECT_EQ(b.bltbdat, 0xF0F0);
}

TEST(BlitLine, OnePixelWritesOneWord) {
    Machine *m = blitter_machine();
    for (uint32_t a = PLANE; a < PLANE + 16 * STRIDE; a += 2) poke(m, a, 0x1111);
    draw_line(m, {5, 5, 5, 5, 0xFFFF, 0, false});
    uint16_t expected[16][2];
    for (auto &row : expected) row[0] = row[1] = 0x1111;
    expected[5][0] = 0x1111 | 0x0400;
    expect_plane(m, expected);
    EXPECT_EQ(m->paula.intreq, INT_BLIT);
}

// A 68k program sets up two blits through the registers, reads DMACONR after each and counts
// BLIT interrupts in its level-3 handler.
TEST(BlitProgram, BlitsFromThe68k) {
    Machine *m = boot_program("blit");
    run_frames(m, 2);
    const uint16_t expected[2][3] = {{0x0023, 0x4567, 0x89AB}, {0x00EF, 0x0135, 0x7246}};
    for (int r = 0; r < 2; r++)
        for (int w = 0; w < 3; w++) EXPECT_EQ(peek(m, DST + 6 * r + 2 * w), expected[r][w]) << r << "," << w;
    EXPECT_EQ(mem_read32(m, 0x104), 2u);  // BLIT interrupts taken
    EXPECT_EQ(mem_read16(m, 0x108), 0x0240); // after the copy
    EXPECT_EQ(mem_read16(m, 0x10A), 0x2240); // after a blit with only zero results
    EXPECT_TRUE(log_lines.empty());
}

// The machine benchmark's game screen, parked: every vertical blank blits a shifted, cookie-cut
// bob into a plane and rewrites the sprites' control words in chip RAM, while four audio channels
// loop and the copper changes a colour on every line. Stepped back through the rewind history,
// the machine is each time what its state was at that frame.
Rewind history;

TEST(BlitRewind, StepsBackOverBlits) {
    Machine *m = boot_program("bob");
    run_frames(m, 5);
    ASSERT_EQ(rewind_init(&history, 60), 0);
    auto state = [m] {
        std::vector<uint8_t> s(state_size());
        state_save(m, s.data());
        return s;
    };
    rewind_capture(&history, m);
    std::vector<std::vector<uint8_t>> states = {state()}; // by frames run
    for (int frame = 0; frame < 20; frame++) {
        run_frames(m, 1);
        rewind_capture(&history, m);
        states.push_back(state());
    }
    EXPECT_NE(states[19], states[20]);
    size_t at = 20;
    for (uint32_t back : {1u, 4u, 15u}) {
        ASSERT_EQ(rewind_back(&history, m, back), 0);
        at -= back;
        EXPECT_TRUE(state() == states[at]) << back << " back to frame " << at;
    }
    rewind_release(&history);
}

} // namespace
