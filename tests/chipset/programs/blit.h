/* blit.h - what the blitter pictures share: a two-plane low-resolution screen of 320 x 256 in the
 * standard window, one blit set up in full from a record (every register written, so nothing a
 * previous blit left matters but the shifters' old words), and asymmetric source patterns, so a
 * word, bit or row out of place shows. */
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

static inline void blit_set(ULONG reg, ULONG value)
{
    REG(reg) = (UWORD)(value >> 16);
    REG(reg + 2) = (UWORD)value;
}

/* Runs one blit and waits for its end. */
static inline void blit(const Blit *b)
{
    wait_blit();
    REG(BLTCON0) = b->con0;
    REG(BLTCON1) = b->con1;
    REG(BLTAFWM) = b->afwm;
    REG(BLTALWM) = b->alwm;
    blit_set(BLTAPT, b->a);
    blit_set(BLTBPT, b->b);
    blit_set(BLTCPT, b->c);
    blit_set(BLTDPT, b->d);
    REG(BLTAMOD) = (UWORD)b->amod;
    REG(BLTBMOD) = (UWORD)b->bmod;
    REG(BLTCMOD) = (UWORD)b->cmod;
    REG(BLTDMOD) = (UWORD)b->dmod;
    REG(BLTADAT) = b->adat;
    REG(BLTBDAT) = b->bdat;
    REG(BLTCDAT) = b->cdat;
    REG(BLTSIZE) = (UWORD)(b->height << 6 | (b->width & 0x3F));
    wait_blit();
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

/* Shows the two planes with four colours, and never returns; DMA_BLT stays on for the blits a
 * program ran before. */
static inline void show_planes(const UBYTE *plane0, const UBYTE *plane1, const UWORD colours[4])
{
    UWORD *list = cop_begin(40);
    cop_display(0x2200, 0x2C81, 0x2CC1, 0x38, 0xD0);
    cop_move(BPL1MOD, 0);
    cop_move(BPL2MOD, 0);
    cop_long(BPL1PT, (ULONG)plane0);
    cop_long(BPL1PT + 4, (ULONG)plane1);
    for (int i = 0; i < 4; i++) cop_move(COLOR00 + 2 * i, colours[i]);
    cop_sprites(0);
    cop_end();
    show(list, DMA_BPL | DMA_BLT);
}

/* Blitter DMA on for the blits, before the picture is shown. */
static inline void blitter_on(void) { REG(DMACON) = DMA_SET | DMA_EN | DMA_BLT; }

#endif
