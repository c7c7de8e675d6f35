// display_test.cpp - the copper, Denise's bitplanes, palette and frame, and the sprites. Copper
// lists and images are placed in chip RAM, the chipset is run to chosen beam positions (register
// writes made there land at that position, as the CPU's would), and frame pixels are compared
// with values worked out by hand. Two 68k programs drive the machine as a game would.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine_fixture.h"

namespace {

constexpr uint32_t LIST1 = 0x10000, LIST2 = 0x11000, PLANES = 0x20000, SPRITES = 0x40000;
constexpr uint32_t PLANE_SIZE = 0x2800; // 40 bytes x 256 lines
constexpr uint16_t DMAEN = 0x0200, BPLEN = 0x0100, COPEN = 0x0080, SPREN = 0x0020;
constexpr uint16_t COLOR00 = 0x180, BPL1MOD = 0x108;

using Words = std::vector<uint16_t>;

Words move(uint16_t r, uint16_t v) { return {r, v}; }
Words wait(uint16_t line, uint16_t hpos) { return {uint16_t(line << 8 | (hpos & 0xFE) | 1), 0xFFFE}; }
Words skip(uint16_t line, uint16_t hpos) { return {uint16_t(line << 8 | (hpos & 0xFE) | 1), 0xFFFF}; }
const Words END = {0xFFFF, 0xFFFE};

Words cat(std::initializer_list<Words> parts) {
    Words all;
    for (const Words &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Time of colour clock hpos on a line of frame f (frame 0 begins at time 0).
uint64_t at(uint32_t f, uint32_t line, uint32_t hpos) {
    return uint64_t(f) * SCHED_FRAME_TICKS + line * SCHED_LINE_TICKS + 2 * hpos;
}

// A 12-bit colour register value as the palette holds it.
uint32_t rgb(uint16_t c) { return (uint32_t(c & 0xF00) << 8 | uint32_t(c & 0xF0) << 4 | (c & 0xF)) * 17; }

class Display : public ::testing::Test {
protected:
    Machine *m = &machine;

    void SetUp() override { reset(); }

    void reset() { fresh(); }

    void reg(uint32_t r, uint16_t v) { custom_write(m, r, v, 0); }
    void reg_long(uint32_t r, uint32_t v) {
        reg(r, uint16_t(v >> 16));
        reg(r + 2, uint16_t(v));
    }
    void dma(uint16_t channels) { reg(0x096, 0x8000 | DMAEN | channels); }
    void poke(uint32_t a, const Words &words) {
        for (size_t i = 0; i < words.size(); i++) mem_chip_write16(m, a + 2 * uint32_t(i), words[i]);
    }
    void copper(const Words &list) {
        poke(LIST1, list);
        reg_long(0x080, LIST1);
    }

    // Runs the chipset to time t; the CPU stands there too, so a reg() lands at that beam position.
    void run_to(uint64_t t) {
        m->cycles = t;
        sched_catch_up(m, t);
    }
    void run_frame(uint32_t f) { run_to(at(f + 1, 0, 0)); }

    uint32_t pixel(uint32_t line, uint32_t x, int half = 0) {
        return m->frame[2 * (line - 25) * AMIGA_FRAME_W + 2 * (x - 120) + uint32_t(half)];
    }

    // The standard PAL window 0x2C81-0x2CC1 with a 320-pixel fetch; plane k at PLANES + k x
    // PLANE_SIZE, 40 bytes a line.
    void lowres_screen(uint16_t bplcon0) {
        reg(0x08E, 0x2C81);
        reg(0x090, 0x2CC1);
        reg(0x092, 0x0038);
        reg(0x094, 0x00D0);
        reg(0x100, bplcon0);
        for (uint32_t k = 0; k < 8; k++) reg_long(0x0E0 + 4 * k, PLANES + k * PLANE_SIZE);
    }
    void plane_word(uint32_t k, uint32_t line, uint32_t word, uint16_t v) {
        mem_chip_write16(m, PLANES + k * PLANE_SIZE + 40 * (line - 0x2C) + 2 * word, v);
    }

    int logged(const std::string &text) { return log_count(text.c_str()); }

    // Loads a program assembled at 0x1000 and starts it in supervisor mode, interrupts masked.
    void load_program(const char *name) {
        ASSERT_TRUE(::load_program(m, name));
        interp_init(m);
        m->cpu.pc = 0x1000;
        m->cpu.sr = 0x2700;
        m->cpu.a[7] = 0x80000;
    }
    void run_frames(int n) {
        for (int i = 0; i < n; i++) ASSERT_EQ(amiga_run_frame(m), 0) << m->fatal_text;
    }
};

// ---- Copper

TEST_F(Display, ListHandsOverThroughCopjmp2OnLine12EveryFrame) {
    copper(cat({move(COLOR00, 0x000), wait(0x0C, 0x00), move(0x08A, 0)}));
    poke(LIST2, cat({move(COLOR00, 0xF00), END}));
    reg_long(0x084, LIST2);
    dma(COPEN);
    m->denise.palette[0] = 0x123456;

    run_to(at(0, 12, 0));
    EXPECT_EQ(m->copper.state, COPPER_WAIT);
    EXPECT_EQ(m->copper.pc, LIST1 + 8);
    EXPECT_EQ(m->denise.palette[0], 0u);
    // Line 12: the WAIT is met in slot 0, COPJMP2 executes in slot 4, COLOR00 in slot 8.
    run_to(at(0, 12, 8));
    EXPECT_EQ(m->copper.pc, LIST2);
    EXPECT_EQ(m->denise.palette[0], 0u);
    run_to(at(0, 12, 9));
    EXPECT_EQ(m->denise.palette[0], 0xFF0000u);

    run_to(at(1, 11, 0));
    EXPECT_EQ(m->denise.palette[0], 0u); // the frame restarted list 1
    run_to(at(1, 12, 9));
    EXPECT_EQ(m->denise.palette[0], 0xFF0000u);
    EXPECT_EQ(pixel(30, 200), 0xFF0000u);
}

TEST_F(Display, DangerBitDecidesWhichMovesStopTheCopper) {
    struct Case {
        uint8_t danger;
        uint16_t reg;
        bool stops;
    } cases[] = {
        {0, 0x040, true},  // blitter registers need the danger bit
        {1, 0x040, false},
        {0, 0x07E, true},
        {1, 0x03E, true},  // below 0x040 never
        {0, 0x08E, false}, // display registers always
    };
    for (const Case &c : cases) {
        reset();
        reg(0x02E, uint16_t(c.danger << 1));
        copper(cat({move(c.reg, 0x1234), move(COLOR00, 0x0F0), END}));
        dma(COPEN);
        run_frame(0);
        run_frame(1);
        char text[64];
        std::snprintf(text, sizeof text, "copper stopped on a MOVE to 0x%03X", c.reg);
        SCOPED_TRACE(text);
        EXPECT_EQ(m->copper.state, c.stops ? COPPER_STOPPED : COPPER_WAIT);
        EXPECT_EQ(m->denise.palette[0], c.stops ? 0u : 0x00FF00u);
        EXPECT_EQ(logged(text), c.stops ? 1 : 0); // once, though it stops again every frame
        if (c.reg == 0x040 && !c.stops) {
            EXPECT_EQ(m->blit.bltcon0, 0x1234);
        }
    }
}

TEST_F(Display, EndOfListWaitNeverCompletesInAFrame) {
    copper(cat({move(COLOR00, 0x00F), END, move(COLOR00, 0xF00)}));
    dma(COPEN);
    run_to(at(0, 256, 0)); // line 255 passed: no position there is at or above 0xFE
    EXPECT_EQ(m->copper.state, COPPER_WAIT);
    EXPECT_EQ(m->copper.pc, LIST1 + 8);
    run_frame(0);
    EXPECT_EQ(m->copper.state, COPPER_WAIT);
    EXPECT_EQ(m->denise.palette[0], 0x0000FFu);
    EXPECT_EQ(pixel(300, 200), 0x0000FFu);
}

TEST_F(Display, WaitForLine0x2CIsMetOnLine0x12CAfterACopjmpReadStrobe) {
    load_program("wrap"); // strobes COPJMP2 by a read once line 256 is reached
    copper(END);
    poke(LIST2, cat({wait(0x2C, 0x00), move(COLOR00, 0x0F0), END}));
    reg_long(0x084, LIST2);
    run_frames(2);
    EXPECT_EQ(pixel(0x12B, 200), 0u);
    EXPECT_EQ(pixel(0x12C, 200), 0x00FF00u);
    EXPECT_EQ(pixel(0x2C, 200), 0u);
}

TEST_F(Display, WaitComparesUnderItsMasks) {
    // COLOR00 turns red from the given line; the list starts green.
    struct Case {
        uint16_t ir1, ir2;
        uint32_t line, first_red; // lores position where red starts on that line
    } cases[] = {
        {0x4041, 0xFFFE, 0x40, 0x89}, // met at 0x40, MOVE at 0x44
        {0x4041, 0xFF0E, 0x40, 0x78}, // horizontal mask 0x0E: met in slot 0
        {0x8001, 0x00FE, 0x80, 0x78}, // vertical mask 0: line bit 7 is still compared
        {0x0001, 0x80FE, 0x00, 0x78}, // bit 15 (blitter-finished disable) changes nothing
    };
    for (const Case &c : cases) {
        reset();
        copper(cat({move(COLOR00, 0x0F0), {c.ir1, c.ir2}, move(COLOR00, 0xF00), END}));
        dma(COPEN);
        run_frame(0);
        SCOPED_TRACE(testing::Message() << std::hex << c.ir1 << " " << c.ir2);
        uint32_t line = c.line < 25 ? 25 : c.line;
        if (c.line > 25) {
            EXPECT_EQ(pixel(c.line - 1, 454), 0x00FF00u);
        }
        if (c.first_red > 0x78) {
            EXPECT_EQ(pixel(line, c.first_red - 1, 1), 0x00FF00u);
        }
        EXPECT_EQ(pixel(line, c.first_red), 0xFF0000u);
    }
}

TEST_F(Display, WaitForAPositionBeyond0xE1IsMetOnTheNextLine) {
    copper(cat({wait(0x50, 0xE2), move(COLOR00, 0xF00), END}));
    dma(COPEN);
    run_to(at(0, 0x51, 0));
    EXPECT_EQ(m->copper.state, COPPER_WAIT); // slot 0xE2 compares as position 0
    run_to(at(0, 0x51, 4));
    EXPECT_EQ(m->denise.palette[0], 0u);
    run_to(at(0, 0x51, 5)); // met in slot 0, MOVE in slot 4
    EXPECT_EQ(m->denise.palette[0], 0xFF0000u);
}

TEST_F(Display, SkipPassesOverTheNextInstructionOnceTheBeamIsThere) {
    // The SKIP executes in slot 4 of line 0x40.
    struct Case {
        uint16_t line, hpos;
        uint16_t colour; // COLOR00 after line 0x40
    } cases[] = {
        {0x40, 0x20, 0xF00}, // not reached: the red MOVE runs
        {0x40, 0x04, 0x0F0}, // reached: it is skipped
        {0x3F, 0xF0, 0x0F0}, // an earlier line counts as reached whatever the position
    };
    for (const Case &c : cases) {
        reset();
        copper(cat({move(COLOR00, 0x0F0), wait(0x40, 0x00), skip(c.line, c.hpos), move(COLOR00, 0xF00), END}));
        dma(COPEN);
        run_to(at(0, 0x41, 0));
        EXPECT_EQ(m->denise.palette[0], rgb(c.colour)) << c.hpos;
    }
}

TEST_F(Display, MovesSpreadOverTheSlotsThatBitplaneDmaLeaves) {
    // WAIT for 0x40 on the line, then two MOVEs; the colour clocks of the two writes.
    struct Case {
        const char *name;
        uint16_t bplcon0, fmode, line, wait_hpos;
        uint32_t first, second;
    } cases[] = {
        {"no planes", 0x0200, 0, 0x50, 0x40, 0x44, 0x48},
        {"five lores planes", 0x5200, 0, 0x50, 0x40, 0x44, 0x4A},
        {"six lores planes", 0x6200, 0, 0x50, 0x40, 0x48, 0x50},
        {"six lores planes, WAIT at 0x42", 0x6200, 0, 0x50, 0x42, 0x48, 0x50},
        {"six planes, 32-bit fetch", 0x6200, 1, 0x50, 0x40, 0x44, 0x48},
        {"six planes, 64-bit fetch", 0x6200, 3, 0x50, 0x40, 0x44, 0x48},
        {"six planes, above the window", 0x6200, 0, 0x20, 0x40, 0x44, 0x48},
        {"three hires planes", 0xB200, 0, 0x50, 0x40, 0x48, 0x50},
        {"four hires planes", 0xC200, 0, 0x50, 0x40, 0xDA, 0xDE}, // every slot of the fetch is taken
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        lowres_screen(c.bplcon0);
        reg(0x1FC, c.fmode);
        copper(cat({wait(c.line, c.wait_hpos), move(COLOR00, 0x111), move(COLOR00, 0x222), END}));
        dma(COPEN | BPLEN);
        run_frame(0);
        EXPECT_EQ(pixel(c.line, 2 * c.first), 0u);
        EXPECT_EQ(pixel(c.line, 2 * c.first + 1), rgb(0x111));
        EXPECT_EQ(pixel(c.line, 2 * c.second), rgb(0x111));
        EXPECT_EQ(pixel(c.line, 2 * c.second + 1), rgb(0x222));
    }
}

TEST_F(Display, SlotE0IsNeverTheCoppersAndALineEndsAtSlotE2) {
    copper(cat({wait(0x60, 0xD8), move(COLOR00, 0x111), move(COLOR00, 0x222), move(COLOR00, 0x333), END}));
    dma(COPEN);
    run_frame(0);
    // Writes at 0xDC, 0xE2 (0xE0 skipped), then slot 2 of the next line.
    EXPECT_EQ(pixel(0x60, 440), 0u);
    EXPECT_EQ(pixel(0x60, 441), rgb(0x111));
    EXPECT_EQ(pixel(0x60, 452), rgb(0x111));
    EXPECT_EQ(pixel(0x60, 453), rgb(0x222));
    EXPECT_EQ(pixel(0x60, 454, 1), rgb(0x222));
    EXPECT_EQ(pixel(0x61, 120), rgb(0x333));
}

TEST_F(Display, ColourChangesAtTheWritersBeamPosition) {
    copper(cat({wait(0x60, 0x3C), move(COLOR00, 0xF00), END})); // the MOVE lands at clock 0x40
    dma(COPEN);
    run_to(at(0, 0x70, 0x50));
    reg(COLOR00, 0x0F0); // the CPU at clock 0x50
    run_frame(0);
    EXPECT_EQ(pixel(0x60, 0x80, 1), 0u);
    EXPECT_EQ(pixel(0x60, 0x81), 0xFF0000u);
    EXPECT_EQ(pixel(0x70, 0xA0, 1), 0xFF0000u);
    EXPECT_EQ(pixel(0x70, 0xA1), 0x00FF00u);
}

TEST_F(Display, CopperFollowsTheBeamWhileItsDmaIsOff) {
    copper(cat({wait(0x30, 0x00), move(COLOR00, 0xF00), END}));
    dma(0);
    run_to(at(0, 0x40, 0x51));
    EXPECT_EQ(m->copper.hpos, 0x52); // on the copper's next even slot
    EXPECT_EQ(m->copper.state, COPPER_FETCH1);
    EXPECT_EQ(m->copper.pc, LIST1);
    run_to(at(0, 0x40, 0x60));
    dma(COPEN); // resumes where it stood: fetch 0x60-0x62, wake 0x64, met at 0x66, MOVE at 0x6A
    run_frame(0);
    EXPECT_EQ(pixel(0x40, 0xD4, 1), 0u);
    EXPECT_EQ(pixel(0x40, 0xD5), 0xFF0000u);
}

TEST_F(Display, MoveThatClearsCopenStopsTheCopperAtOnce) {
    copper(cat({move(0x096, COPEN), move(COLOR00, 0xF00), END}));
    dma(COPEN);
    run_frame(0);
    EXPECT_EQ(m->denise.palette[0], 0u);
    EXPECT_EQ(m->copper.pc, LIST1 + 4);
}

// ---- Palette, fetch, modulos, scrolling

TEST_F(Display, PaletteWritesWithBanksLoctAndRdram) {
    reg(0x182, 0xF80);
    EXPECT_EQ(m->denise.palette[1], 0xFF8800u);
    reg(0x106, 0x0200); // LOCT: low nibbles only
    reg(0x182, 0x123);
    EXPECT_EQ(m->denise.palette[1], 0xF18203u);
    reg(0x106, 0xE000); // bank 7
    reg(0x18A, 0xABC);
    EXPECT_EQ(m->denise.palette[229], 0xAABBCCu);
    EXPECT_EQ(m->denise.palette[5], 0u);
    reg(0x104, 0x0100); // RDRAM: writes do nothing
    reg(0x18A, 0x111);
    EXPECT_EQ(m->denise.palette[229], 0xAABBCCu);
}

TEST_F(Display, TwentyWordLowresFetch) {
    lowres_screen(0x1200);
    for (uint32_t line = 0x2C; line < 0x12C; line++) {
        plane_word(0, line, 0, 0x8000);
        plane_word(0, line, 19, 0x0001);
    }
    reg(0x182, 0xFFF);
    dma(BPLEN);
    run_to(at(0, 0x2C, 0x38));
    EXPECT_EQ(m->denise.fetch_state, 1);
    EXPECT_EQ(m->denise.fetch_words, 20u);
    EXPECT_EQ(m->denise.first_pixel, 0x81);
    EXPECT_EQ(m->denise.modulo_at, 0xD8);
    run_frame(0);
    EXPECT_EQ(pixel(0x2C, 0x80, 1), 0u);
    EXPECT_EQ(pixel(0x2C, 0x81), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x2C, 0x82), 0u);
    EXPECT_EQ(pixel(0x2C, 0x1BF), 0u);
    EXPECT_EQ(pixel(0x2C, 0x1C0), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x12B, 0x81), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x2B, 0x81), 0u);
    EXPECT_EQ(pixel(0x12C, 0x81), 0u);
    EXPECT_EQ(m->denise.bplpt[0], PLANES + 40 * 256);
    EXPECT_EQ(m->denise.bplpt[1], PLANES + PLANE_SIZE); // planes not displayed are not fetched
}

TEST_F(Display, ModuloAppliesToTheLineWhenWrittenBeforeClock0xD8) {
    lowres_screen(0x1200);
    copper(cat({wait(0x40, 0xCC), move(BPL1MOD, 40), END})); // written at clock 0xD0
    dma(BPLEN | COPEN);
    run_to(at(0, 0x40, 0xD7));
    EXPECT_EQ(m->denise.bpl1mod, 40);
    EXPECT_EQ(m->denise.bplpt[0], PLANES + 21 * 40);
    run_to(at(0, 0x40, 0xD8));
    EXPECT_EQ(m->denise.bplpt[0], PLANES + 21 * 40 + 40);
    run_to(at(0, 0x41, 0xE0));
    reg(BPL1MOD, 0); // too late for line 0x41
    EXPECT_EQ(m->denise.bplpt[0], PLANES + 22 * 40 + 80);
    run_to(at(0, 0x43, 0));
    EXPECT_EQ(m->denise.bplpt[0], PLANES + 23 * 40 + 80);

    // A fetch that ends past the line (modulos due at 0xE8) still adds them at the line's end.
    reset();
    lowres_screen(0x1200);
    reg(0x094, 0x00E0);
    reg(BPL1MOD, 100);
    dma(BPLEN);
    run_to(at(0, 0x2D, 0));
    EXPECT_EQ(m->denise.modulo_at, -1);
    EXPECT_EQ(m->denise.bplpt[0], PLANES + 44 + 100);
}

TEST_F(Display, ScrollDelaysWithAgaBitsAndFetchAlignment) {
    struct Case {
        uint16_t bplcon1, fmode, ddfstrt;
        uint32_t plane, first_lit;
    } cases[] = {
        {0x0000, 0, 0x38, 0, 0x81},
        {0x0003, 0, 0x38, 0, 0x84},
        {0x000F, 0, 0x38, 0, 0x90},
        {0x0300, 0, 0x38, 0, 0x81}, // sub-pixel bits are not drawn
        {0x0050, 0, 0x38, 1, 0x86}, // even planes use bits 7-4
        {0x0005, 0, 0x38, 1, 0x81},
        {0x0000, 3, 0x30, 0, 0x81}, // fetch_align 48 in a 64-pixel field
        {0x0400, 3, 0x30, 0, 0x91}, // bit 10 adds 16
        {0x0C0F, 3, 0x38, 0, 0xC0}, // delay 63
        {0x4000, 1, 0x38, 1, 0x91}, // bit 14 for the even planes, 32-pixel field
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.bplcon1 << " " << c.fmode << " " << c.ddfstrt);
        reset();
        lowres_screen(0x2200);
        reg(0x092, c.ddfstrt);
        reg(0x102, c.bplcon1);
        reg(0x1FC, c.fmode);
        plane_word(c.plane, 0x2C, 0, 0x8000);
        m->denise.palette[1 << c.plane] = 0xFFFFFF;
        dma(BPLEN);
        run_to(at(0, 0x2D, 0));
        EXPECT_EQ(pixel(0x2C, c.first_lit - 1), 0u);
        EXPECT_EQ(pixel(0x2C, c.first_lit), 0xFFFFFFu);
        EXPECT_EQ(pixel(0x2C, c.first_lit + 1), 0u);
    }
}

TEST_F(Display, PlanesAddedAfterTheFetchShowNothing) {
    lowres_screen(0x2200);
    for (uint32_t word = 0; word < 20; word++) plane_word(1, 0x2C, word, 0xFFFF);
    m->denise.palette[2] = 0xFFFFFF;
    dma(BPLEN);
    run_to(at(0, 0x2D, 0));
    reg(0x100, 0x1200); // line 0x2D fetches one plane
    run_to(at(0, 0x2D, 0x60));
    reg(0x100, 0x2200); // the second plane's words of this line are zero, not line 0x2C's
    run_frame(0);
    EXPECT_EQ(pixel(0x2C, 0xC8), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x2D, 0xC8), 0u);
}

TEST_F(Display, HiresFetchDrawsBothHalvesOfAPosition) {
    lowres_screen(0x9200);
    reg(0x092, 0x3C);
    reg(0x094, 0xD4);
    plane_word(0, 0x2C, 0, 0x4001);
    m->denise.palette[1] = 0xFFFFFF;
    dma(BPLEN);
    run_to(at(0, 0x2D, 0));
    EXPECT_EQ(m->denise.fetch_words, 40u);
    EXPECT_EQ(m->denise.first_pixel, 0x81);
    EXPECT_EQ(pixel(0x2C, 0x81, 0), 0u);
    EXPECT_EQ(pixel(0x2C, 0x81, 1), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x2C, 0x88, 0), 0u);
    EXPECT_EQ(pixel(0x2C, 0x88, 1), 0xFFFFFFu);
    EXPECT_EQ(m->denise.bplpt[0], PLANES + 80);
}

TEST_F(Display, PositionsDrawnBeforeTheFetchShowNoBitplanes) {
    // Hires DDFSTRT 0x39: the first pixel is 0x79 but the fetch starts at clock 0x40.
    lowres_screen(0x9200);
    reg(0x08E, 0x2C71);
    reg(0x092, 0x39);
    poke(PLANES, {0xFFFF});
    poke(PLANES + 76, {0xFFFF}); // 38 words a line
    m->denise.palette[1] = 0xFFFFFF;
    dma(BPLEN);
    run_to(at(0, 0x2C, 0x3F)); // line 0x2C is drawn up to 0x7E before its fetch
    run_frame(0);
    EXPECT_EQ(pixel(0x2C, 0x7E, 1), 0u);
    EXPECT_EQ(pixel(0x2C, 0x7F), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x2D, 0x79), 0xFFFFFFu); // fetched before any of it was drawn
}

TEST_F(Display, EightPlanesWithBpu3AndTheBitplaneXor) {
    lowres_screen(0x0210);
    plane_word(7, 0x2C, 0, 0x8000);
    plane_word(7, 0x30, 0, 0x8000);
    m->denise.palette[0x80] = 0xABCDEF;
    m->denise.palette[0x81] = 0x123456;
    m->denise.palette[1] = 0xFFFFFF;
    dma(BPLEN);
    run_to(at(0, 0x30, 0));
    reg(0x10C, 0x8100); // BPLAM 0x81
    run_frame(0);
    EXPECT_EQ(pixel(0x2C, 0x81), 0xABCDEFu);
    EXPECT_EQ(pixel(0x30, 0x81), 0xFFFFFFu); // 0x80 ^ 0x81
    EXPECT_EQ(pixel(0x30, 0x82), 0x123456u); // 0 ^ 0x81
    EXPECT_EQ(pixel(0x30, 0x80, 1), 0u);     // the border is COLOR00 itself

    reset(); // high resolution with the 16-bit width has no BPU3 planes
    lowres_screen(0x8210);
    dma(BPLEN);
    run_frame(0);
    EXPECT_EQ(m->denise.bplpt[0], PLANES);
}

TEST_F(Display, ExtraHalfBrite) {
    lowres_screen(0x6200);
    for (uint32_t line : {0x2Cu, 0x30u, 0x34u})
        for (uint32_t k : {0u, 2u, 5u}) plane_word(k, line, 0, 0x8000); // index 0x25
    reg(0x18A, 0xABC);
    m->denise.palette[0x25] = 0x123456;
    dma(BPLEN);
    run_to(at(0, 0x30, 0));
    reg(0x10C, 0x2000); // BPLAM 0x20
    run_to(at(0, 0x34, 0));
    reg(0x10C, 0);
    reg(0x104, 0x0200); // KILLEHB
    run_frame(0);
    EXPECT_EQ(pixel(0x2C, 0x81), 0x555D66u);
    EXPECT_EQ(pixel(0x30, 0x81), 0xAABBCCu);
    EXPECT_EQ(pixel(0x34, 0x81), 0x123456u);
}

TEST_F(Display, DisplayWindowWithAndWithoutDiwhigh) {
    struct Probe {
        uint32_t line, x;
        bool inside;
    };
    struct Case {
        uint16_t diwstrt, diwstop;
        int diwhigh; // -1: not written
        std::vector<Probe> probes;
    } cases[] = {
        {0x2C81, 0x2CC1, -1,
         {{0x2C, 0x81, true}, {0x2C, 0x80, false}, {0x2B, 0x100, false}, {0x12B, 0x1C0, true},
          {0x12B, 0x1C1, false}, {0x12C, 0x100, false}}},
        {0x2C81, 0xF4C1, -1, {{0xF3, 0x100, true}, {0xF4, 0x100, false}}},
        {0x2C81, 0x2CC1, 0x2100, {{0x12B, 0x1C0, true}, {0x12C, 0x100, false}, {0x2C, 0x81, true}}},
        {0x2C81, 0x2CC1, 0x0100, {{0x50, 0xC0, true}, {0x50, 0xC1, false}}}, // stop bit 8 from DIWHIGH
        {0x2C81, 0x2CC1, 0x0000, {{0x50, 0x90, false}}},                     // stops at line 0x2C
        {0x2C81, 0x2CC1, 0x2120, {{0x50, 0x180, false}, {0x50, 0x181, true}, {0x12B, 0x1C0, true}}},
    };
    for (const Case &c : cases) {
        reset();
        reg(0x08E, c.diwstrt);
        reg(0x090, c.diwstop);
        if (c.diwhigh >= 0) reg(0x1E4, uint16_t(c.diwhigh));
        reg(0x10C, 0x0100); // inside the window index 0 shows palette[1]
        m->denise.palette[1] = 0xFF0000;
        run_frame(0);
        for (const Probe &p : c.probes)
            EXPECT_EQ(pixel(p.line, p.x), p.inside ? 0xFF0000u : 0u)
                << std::hex << c.diwstop << " " << c.diwhigh << " line " << p.line << " x " << p.x;
    }
    // A DIWSTRT write returns to the registers' own high bits.
    reset();
    reg(0x1E4, 0x0000);
    reg(0x08E, 0x2C81);
    reg(0x090, 0x2CC1);
    EXPECT_EQ(m->denise.diwhigh_valid, 0);
}

TEST_F(Display, FetchStopBeforeStartFetchesNothing) {
    lowres_screen(0x1200);
    reg(0x094, 0x0030);
    plane_word(0, 0x50, 0, 0xFFFF);
    m->denise.palette[0] = 0x0000FF;
    m->denise.palette[1] = 0xFFFFFF;
    dma(BPLEN);
    run_frame(0);
    EXPECT_EQ(pixel(0x2C, 0x81), 0x0000FFu);
    EXPECT_EQ(m->denise.bplpt[0], PLANES);
}

TEST_F(Display, BorderBlankAndSpritesInTheBorder) {
    reg(0x08E, 0x2C81);
    reg(0x090, 0x2CC1);
    m->denise.palette[0] = 0x0000FF;
    m->denise.palette[1] = 0xFFFFFF;
    reg(0x140, 0x303C); // sprite 0 from position 0x79: eight pixels of border, eight inside
    reg(0x142, 0x0000);
    reg(0x144, 0xFFFF);
    reg(0x146, 0x0000);
    run_to(at(0, 0x40, 0));
    reg(0x100, 0x0201); // ECSENA
    reg(0x106, 0x0020); // BRDRBLNK
    run_to(at(0, 0x50, 0));
    reg(0x106, 0x0002); // BRDSPRT
    run_frame(0);
    EXPECT_EQ(pixel(0x30, 0x79), 0x0000FFu);
    EXPECT_EQ(pixel(0x30, 0x81), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x40, 0x79), 0u);         // blanked border
    EXPECT_EQ(pixel(0x40, 0x89), 0x0000FFu); // inside: COLOR00
    EXPECT_EQ(pixel(0x50, 0x79), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x50, 0x78), 0x0000FFu);
    EXPECT_EQ(pixel(0x50, 0x81), 0xFFFFFFu);
}

TEST_F(Display, InterlacedFramesWeaveTheirRowsAndCaptureFollowsTheLastField) {
    reg(0x100, 0x0204); // LACE
    reg(COLOR00, 0xF00);
    run_to(at(1, 0, 1)); // into the next frame: the first field is complete
    EXPECT_EQ(m->denise.shown_field, 1);
    EXPECT_EQ(m->frame[AMIGA_FRAME_W * 2 * (0x40 - 25) + 10], 0u);         // even row untouched
    EXPECT_EQ(m->frame[AMIGA_FRAME_W * (2 * (0x40 - 25) + 1) + 10], 0xFF0000u);
    EXPECT_EQ(denise_capture(m, 100, 0x40 - 42), 0xFF0000u);

    reg(COLOR00, 0x00F);
    run_to(at(2, 0, 1));
    EXPECT_EQ(m->denise.shown_field, 0);
    EXPECT_EQ(m->frame[AMIGA_FRAME_W * 2 * (0x40 - 25) + 10], 0x0000FFu);
    EXPECT_EQ(m->frame[AMIGA_FRAME_W * (2 * (0x40 - 25) + 1) + 10], 0xFF0000u); // woven
    EXPECT_EQ(denise_capture(m, 100, 0x40 - 42), 0x0000FFu);
    EXPECT_EQ(denise_capture(m, 0, -18), 0u); // above the frame
}

TEST_F(Display, ScreenBuiltByA68kProgram) {
    load_program("screen");
    run_frames(3);
    // Pixel j of a line shows index j & 31; COLORn = 0x11 x n, COLOR00 red from line 0x60.
    for (uint32_t j : {1u, 2u, 15u, 16u, 31u, 33u, 319u})
        EXPECT_EQ(pixel(0x50, 0x81 + j), rgb(uint16_t(0x11 * (j & 31)))) << j;
    EXPECT_EQ(pixel(0x50, 0x81), 0u);
    EXPECT_EQ(pixel(0x60, 0x81), 0xFF0000u);
    EXPECT_EQ(pixel(0x60, 0x82), rgb(0x11));
    EXPECT_EQ(pixel(0x12B, 0x81 + 31), rgb(0x11 * 31));
}

// ---- Sprites

TEST_F(Display, SixteenRowSpriteAtLine0x2C) {
    Words list = {0x2C40, 0x3C00};
    for (int row = 0; row < 16; row++) list.insert(list.end(), {uint16_t(0x8000 >> row), 0});
    list.insert(list.end(), {0, 0});
    poke(SPRITES, list);
    reg_long(0x120, SPRITES);
    reg(0x08E, 0x2C81);
    reg(0x090, 0x2CC1);
    reg(0x10C, 0x0011);
    m->denise.palette[17] = 0xFFFFFF;
    dma(SPREN);
    run_frame(0);
    for (uint32_t row = 0; row < 16; row++) {
        EXPECT_EQ(pixel(0x2C + row, 0x81 + row), 0xFFFFFFu) << row;
        EXPECT_EQ(pixel(0x2C + row, 0x80 + row), 0u) << row;
    }
    EXPECT_EQ(pixel(0x2B, 0x81), 0u);
    EXPECT_EQ(pixel(0x3C, 0x81), 0u);
    EXPECT_EQ(m->denise.sprites[0].dma, SPRITE_IDLE); // the next control pair was zero
    EXPECT_EQ(m->denise.sprites[0].pt, SPRITES + 4 + 16 * 4 + 4);

    // A next sprite that starts on the stop line shows its first row on that line.
    poke(SPRITES + 4 + 16 * 4, {0x3C48, 0x3E00, 0xFFFF, 0, 0xFFFF, 0, 0, 0});
    reg_long(0x120, SPRITES);
    run_frame(1);
    EXPECT_EQ(pixel(0x3B, 0x81 + 15), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x3C, 0x91), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x3D, 0xA0), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x3E, 0x91), 0u);
}

TEST_F(Display, ZeroControlPairEndsDmaUntilPositionIsWritten) {
    poke(SPRITES, {0, 0, 0xFFFF, 0, 0xF000, 0, 0, 0});
    reg_long(0x120, SPRITES);
    reg(0x08E, 0x2C81);
    reg(0x090, 0x2CC1);
    m->denise.palette[1] = 0xFFFFFF;
    dma(SPREN);
    run_to(at(0, 0x30, 0));
    EXPECT_EQ(m->denise.sprites[0].dma, SPRITE_IDLE);
    reg(0x142, 0x5200); // stop at 0x52
    reg(0x140, 0x5040); // start at 0x50
    EXPECT_EQ(m->denise.sprites[0].dma, SPRITE_WAIT);
    run_frame(0);
    EXPECT_EQ(pixel(0x4F, 0x81), 0u);
    EXPECT_EQ(pixel(0x50, 0x81), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x50, 0x90), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x51, 0x84), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x51, 0x85), 0u);
    EXPECT_EQ(pixel(0x52, 0x81), 0u);
}

TEST_F(Display, CtlWriteHidesARegisterSpriteAndDataShowsItAgain) {
    reg(0x08E, 0x2C81);
    reg(0x090, 0x2CC1);
    m->denise.palette[1] = 0xFFFFFF;
    reg(0x140, 0x5040);
    reg(0x142, 0x0000);
    reg(0x146, 0x0000);
    reg(0x144, 0xFFFF);
    run_to(at(0, 0x60, 0x30));
    reg(0x142, 0x0000);
    run_to(at(0, 0x70, 0x30));
    reg(0x144, 0x0F0F);
    run_frame(0);
    EXPECT_EQ(pixel(0x2C, 0x81), 0xFFFFFFu); // no DMA: on every line of the window
    EXPECT_EQ(pixel(0x5F, 0x90), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x60, 0x81), 0u);
    EXPECT_EQ(pixel(0x70, 0x84), 0u);
    EXPECT_EQ(pixel(0x70, 0x85), 0xFFFFFFu);
}

TEST_F(Display, SpriteColoursBanksAttachedPairsAndPairPriority) {
    for (uint32_t i = 0; i < 256; i++) m->denise.palette[i] = 0x010101 * i;
    reg(0x08E, 0x2C81);
    reg(0x090, 0x2CC1);
    reg(0x10C, 0x0031); // even sprites bank 3, odd sprites bank 1
    // Sprites 0 and 1 at 0x81; pixels 0-3: even values 1, 2, 3, 0; odd values 2, 2, 0, 1.
    reg(0x140, 0x0040);
    reg(0x146, 0x6000);
    reg(0x144, 0xA000);
    reg(0x148, 0x0040);
    reg(0x14E, 0xC000);
    reg(0x14C, 0x1000);
    // Sprite 2 (pair 1) from 0x83: value 3 everywhere, behind pair 0.
    reg(0x150, 0x0041);
    reg(0x156, 0xFFFF);
    reg(0x154, 0xFFFF);
    run_to(at(0, 0x40, 0));
    reg(0x14A, 0x0080); // ATTACH on sprite 1; a CTL write disarms it until its next row
    reg(0x14C, 0x1000);
    run_frame(0);
    const uint32_t separate[] = {0x30 + 1, 0x30 + 2, 0x30 + 3, 0x10 + 1, 0x30 + 4 + 3};
    const uint32_t attached[] = {0x10 + 9, 0x10 + 10, 0x10 + 3, 0x10 + 4, 0x30 + 4 + 3};
    for (uint32_t i = 0; i < 5; i++) {
        EXPECT_EQ(pixel(0x30, 0x81 + i), 0x010101 * separate[i]) << i;
        EXPECT_EQ(pixel(0x40, 0x81 + i), 0x010101 * attached[i]) << i;
    }
}

TEST_F(Display, SpritesAgainstThePlayfieldByPf2p) {
    lowres_screen(0x1200);
    for (uint32_t line = 0x2C; line < 0x60; line++) plane_word(0, line, 0, 0xFFFF); // index 1 on 0x81-0x90
    m->denise.palette[1] = 0x00FF00;
    m->denise.palette[3] = 0xFF0000; // pair 0, value 3
    m->denise.palette[7] = 0x0000FF; // pair 1, value 3
    reg(0x140, 0x0040);              // sprite 0 on 0x81-0x84
    reg(0x144, 0xF000);
    reg(0x146, 0xF000);
    reg(0x150, 0x0041); // sprite 2 on 0x83-0x92
    reg(0x154, 0xFFFF);
    reg(0x156, 0xFFFF);
    dma(BPLEN);
    run_to(at(0, 0x40, 0));
    reg(0x104, 1 << 3); // PF2P 1: pair 0 in front of the playfield
    run_to(at(0, 0x50, 0));
    reg(0x104, 2 << 3); // PF2P 2: pairs 0 and 1
    run_frame(0);
    const struct {
        uint32_t line, x, colour;
    } probes[] = {
        {0x30, 0x81, 0x00FF00}, {0x30, 0x85, 0x00FF00}, {0x30, 0x91, 0x0000FF}, // index 0 hides no sprite
        {0x40, 0x81, 0xFF0000}, {0x40, 0x85, 0x00FF00}, {0x40, 0x91, 0x0000FF},
        {0x50, 0x81, 0xFF0000}, {0x50, 0x83, 0xFF0000}, {0x50, 0x85, 0x0000FF}, // pair 0 before pair 1
    };
    for (const auto &p : probes) EXPECT_EQ(pixel(p.line, p.x), p.colour) << std::hex << p.line << " " << p.x;
}

TEST_F(Display, SpriteWidthsAndResolutions) {
    reg(0x08E, 0x2C81);
    reg(0x090, 0x2CC1);
    m->denise.palette[1] = 0xFFFFFF;
    // 32-pixel sprites: control words 4 bytes apart, rows of 8 bytes.
    reg(0x1FC, 0x0004);
    poke(SPRITES, {0x3040, 0, 0x3100, 0, 0x8000, 0x0001, 0, 0, 0, 0, 0, 0});
    reg_long(0x120, SPRITES);
    dma(SPREN);
    run_to(at(0, 0x32, 0));
    EXPECT_EQ(pixel(0x30, 0x81), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x30, 0x82), 0u);
    EXPECT_EQ(pixel(0x30, 0x81 + 31), 0xFFFFFFu);
    EXPECT_EQ(m->denise.sprites[0].pt, SPRITES + 24);
    EXPECT_EQ(m->denise.sprites[0].dma, SPRITE_IDLE);

    // Register data with 64-pixel sprites repeats the word across the image.
    reg(0x1FC, 0x000C);
    reg(0x148, 0x0050);
    reg(0x14E, 0x0000);
    reg(0x14C, 0x8000);
    EXPECT_EQ(m->denise.sprites[1].data, 0x8000800080008000u);
    EXPECT_EQ(logged("sprite data write with 64-bit sprites: the word is repeated across the image"), 1);
    reg(0x14C, 0x8000);
    EXPECT_EQ(logged("sprite data write with 64-bit sprites: the word is repeated across the image"), 1);

    // High-resolution sprites (SPRES 2): one sprite pixel per half; CTL bit 4 moves by a half.
    int pair = -1;
    reg(0x106, 0x0080);
    reg(0x1FC, 0x0000);
    reg(0x148, 0x0040);
    reg(0x14A, 0x0000);
    reg(0x14E, 0x0000);
    reg(0x14C, 0x4000);
    EXPECT_EQ(denise_sprite(m, 0x81, 0, 1, 0, &pair), 0);
    EXPECT_EQ(denise_sprite(m, 0x81, 1, 1, 0, &pair), 1);
    EXPECT_EQ(pair, 0);
    reg(0x14A, 0x0010);
    reg(0x14C, 0x8000);
    EXPECT_EQ(denise_sprite(m, 0x81, 0, 1, 0, &pair), 0);
    EXPECT_EQ(denise_sprite(m, 0x81, 1, 1, 0, &pair), 1);
    run_frame(0);
    EXPECT_EQ(pixel(0x50, 0x81, 0), 0u); // drawn per half in the frame too
    EXPECT_EQ(pixel(0x50, 0x81, 1), 0xFFFFFFu);
    EXPECT_EQ(pixel(0x50, 0x82, 0), 0u);
    reg(0x106, 0x00C0);
    EXPECT_EQ(logged("BPLCON3 0x00C0: super-hires sprites show the first pixel of each pair"), 1);
}

TEST_F(Display, HiddenSpritesAndShowSpritesOff) {
    reg(0x140, 0x0040);
    reg(0x144, 0x8000);
    reg(0x148, 0x0040);
    reg(0x14C, 0x8000);
    int pair = -1;
    EXPECT_EQ(denise_sprite(m, 0x81, 0, 0, 0x00, &pair), 1);
    EXPECT_EQ(denise_sprite(m, 0x81, 0, 0, 0x01, &pair), 1 + 0); // the odd sprite, bank 0
    reg(0x10C, 0x0020);
    EXPECT_EQ(denise_sprite(m, 0x81, 0, 0, 0x00, &pair), 0x21);
    EXPECT_EQ(denise_sprite(m, 0x81, 0, 0, 0x01, &pair), 1);
    reg(0x14A, 0x0080); // attached: hiding either hides both
    reg(0x14C, 0x8000);
    EXPECT_EQ(denise_sprite(m, 0x81, 0, 0, 0x00, &pair), 5);
    EXPECT_EQ(denise_sprite(m, 0x81, 0, 0, 0x02, &pair), 0);

    // With show_sprites clear nothing is drawn, but the DMA runs on.
    reset();
    poke(SPRITES, {0x3040, 0x3100, 0xFFFF, 0, 0, 0});
    reg_long(0x120, SPRITES);
    reg(0x08E, 0x2C81);
    reg(0x090, 0x2CC1);
    m->denise.palette[1] = 0xFFFFFF;
    m->show_sprites = 0;
    dma(SPREN);
    run_frame(0);
    EXPECT_EQ(pixel(0x30, 0x81), 0u);
    EXPECT_EQ(m->denise.sprites[0].pt, SPRITES + 12);
}

TEST_F(Display, PointerIsTheCentreOfThePointerSpritesImage) {
    // Rows 2-4 of an 8-row sprite at (0x81, 0x50) have pixels 3-7 set.
    Words list = {0x5040, 0x5800};
    for (int row = 0; row < 8; row++) list.insert(list.end(), {uint16_t(row >= 2 && row <= 4 ? 0x1F00 : 0), 0});
    list.insert(list.end(), {0, 0});
    poke(SPRITES, list);
    m->denise.pointer_pt = SPRITES;
    reg(0x08E, 0x2C81);
    reg(0x090, 0x2CC1);
    int32_t x = 0, y = 0;
    EXPECT_EQ(denise_sprite_pointer(m, 0x01, &x, &y), 0); // sprite DMA off
    dma(SPREN);
    ASSERT_EQ(denise_sprite_pointer(m, 0x01, &x, &y), 1);
    EXPECT_EQ(x, 0x81 + 5 - 120);
    EXPECT_EQ(y, 0x50 + 3 - 25);
    EXPECT_EQ(denise_sprite_pointer(m, 0x00, &x, &y), 0);
    EXPECT_EQ(denise_pointer(m, &x, &y), 0); // the game names no pointer sprite
    reg(0x08E, 0x5581);                      // the window starts below the image
    EXPECT_EQ(denise_sprite_pointer(m, 0x01, &x, &y), 0);
}

// ---- Refusals

TEST_F(Display, RefusedFeaturesAreLoggedOnceEach) {
    lowres_screen(0x1A00); // dual playfield
    dma(BPLEN);
    run_to(at(0, 0x30, 0));
    reg(0x100, 0x1E00); // HAM as well: another combination
    run_to(at(0, 0x34, 0));
    reg(0x100, 0x1240); // super-hires
    run_to(at(0, 0x38, 0));
    reg(0x100, 0x1200);
    reg(0x1FC, 0x4003); // scan doubling, 64-bit fetch
    reg_long(0x0E0, PLANES + 2);
    run_to(at(0, 0x3A, 0));
    reg(0x10E, 1);
    reg(0x110, 1);
    reg(0x110, 2);
    reg(0x1FC, 0x0004);
    poke(SPRITES + 2, {0x4040, 0, 0x4100, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    reg_long(0x120, SPRITES + 2);
    dma(SPREN);
    run_frame(0);
    run_frame(1);
    const char *expected[] = {
        "BPLCON0 0x1A00: HAM and dual playfield render as a single playfield",
        "BPLCON0 0x1E00: HAM and dual playfield render as a single playfield",
        "BPLCON0 0x1240: super-hires bitplanes are not drawn",
        "FMODE 0x4003: scan doubling is not drawn",
        "bitplane pointer 0x020002 is not aligned to its 8-byte fetch: read as consecutive words",
        "display register 0x10E write ignored",
        "display register 0x110 write ignored",
        "sprite pointer 0x040002 is not aligned to its 4-byte fetch: read as consecutive words",
    };
    for (const char *text : expected) EXPECT_EQ(logged(text), 1) << text;
    EXPECT_EQ(log_lines.size(), std::size(expected));
}

} // namespace
