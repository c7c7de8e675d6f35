/* blit.h - what the blitter pictures share: a two-plane low-resolution screen of 320 x 256 in the
 * standard window; a blit set up in full from a record (every register written, so nothing a
 * previous blit left matters), run by the CPU or put into the copper list, or restarted from what
 * the last one left; and asymmetric source patterns, so a word, bit or row out of place shows. */
#ifndef BLIT_H
#define BLIT_H

#include "chipset.h"

enum { ROW = 40, LINES = 256, PLANE = ROW * LINES };

/* Every register of an area or line blit; pointers are chip addresses, 0 for unused channels. */
typedef struct {
    UWORD con0, con1, afwm, alwm;
    ULONG a, b, c, d;
    WORD amod, bmod, cmod, dmod;
    UWORD adat, bdat, cdat;
    UWORD width, height;
} Blit;

/* Every register of the blit to `put`, BLTSIZE last: it starts the blit. */
static inline void blit_registers(const Blit *b, void (*put)(UWORD reg, UWORD value))
{
    static const UWORD pointers[4] = {BLTAPT, BLTBPT, BLTCPT, BLTDPT};
    const ULONG addresses[4] = {b->a, b->b, b->c, b->d};
    put(BLTCON0, b->con0);
    put(BLTCON1, b->con1);
    put(BLTAFWM, b->afwm);
    put(BLTALWM, b->alwm);
    for (int i = 0; i < 4; i++) {
        put(pointers[i], (UWORD)(addresses[i] >> 16));
        put(pointers[i] + 2, (UWORD)addresses[i]);
    }
    put(BLTAMOD, (UWORD)b->amod);
    put(BLTBMOD, (UWORD)b->bmod);
    put(BLTCMOD, (UWORD)b->cmod);
    put(BLTDMOD, (UWORD)b->dmod);
    put(BLTADAT, b->adat);
    put(BLTBDAT, b->bdat);
    put(BLTCDAT, b->cdat);
    put(BLTSIZE, (UWORD)(b->height << 6 | (b->width & 0x3F)));
}

static void cpu_put(UWORD reg, UWORD value) { REG(reg) = value; }

/* Runs one blit from the CPU and waits for its end. */
static inline void blit(const Blit *b)
{
    wait_blit();
    blit_registers(b, cpu_put);
    wait_blit();
}

/* Starts another blit from the registers the last one left (pointers past its end, and in line
 * mode the error term, the pixel's bit and the sign), with only BLTSIZE written. */
static inline void blit_again(UWORD width, UWORD height)
{
    REG(BLTSIZE) = (UWORD)(height << 6 | (width & 0x3F));
    wait_blit();
}

/* The copper runs the blit (COPCON's danger bit must be set), in the list being built. */
static inline void cop_blit(const Blit *b) { blit_registers(b, cop_move); }

/* A WAIT that also waits for the blitter to finish. */
static inline void cop_wait_blitter(UWORD line, UWORD hpos)
{
    *cop_at++ = (UWORD)(line << 8 | (hpos & 0xFE) | 1);
    *cop_at++ = 0x7FFE;
}

/* The chip address of word `word` of line `y` of a plane. */
static inline ULONG at(const UBYTE *plane, int word, int y) { return (ULONG)(plane + y * ROW + word * 2); }

/* A pseudo-random word stream: dense, asymmetric data for sources. */
static ULONG blit_seed = 0x2F6E2B1;
static inline UWORD noise(void)
{
    blit_seed = blit_seed * 1103515245UL + 12345UL;
    return (UWORD)(blit_seed >> 12);
}

/* The display registers of the two planes with four colours, into the copper list being built. */
static inline void cop_planes(const UBYTE *plane0, const UBYTE *plane1, const UWORD colours[4])
{
    cop_display(0x2200, 0x2C81, 0x2CC1, 0x38, 0xD0);
    cop_long(BPL1PT, (ULONG)plane0);
    cop_long(BPL1PT + 4, (ULONG)plane1);
    for (int i = 0; i < 4; i++) cop_move(COLOR00 + 2 * i, colours[i]);
    cop_sprites(0);
}

/* Shows the two planes with four colours, and never returns; blitter DMA stays on. */
static inline void show_planes(const UBYTE *plane0, const UBYTE *plane1, const UWORD colours[4])
{
    UWORD *list = cop_begin(40);
    cop_planes(plane0, plane1, colours);
    cop_end();
    show(list, DMA_BPL | DMA_BLT);
}

/* The two planes every blitter picture draws into. */
static UBYTE *plane0, *plane1;

/* Takes the machine over, turns blitter DMA on for the blits before the picture is shown, and
 * makes the two cleared planes. */
static inline void blit_takeover(void)
{
    takeover();
    REG(DMACON) = DMA_SET | DMA_EN | DMA_BLT;
    plane0 = chip(PLANE);
    plane1 = chip(PLANE);
}

#endif
