/* chipset.h - what the chipset comparison programs share. Each program takes the display from
 * the system the way games do (LoadView(NULL), two WaitTOFs, Forbid, interrupts and DMA off),
 * then builds one static picture with the chipset alone: a copper list restarted every frame,
 * bitplanes, sprites and blits in chip memory. The picture never changes afterwards, so the
 * machine and the reference emulator can be photographed at any frame after the first few.
 *
 * Everything a picture depends on is written by the program itself (the copper list sets every
 * display register it relies on each frame), so nothing the system left behind shows. */
#ifndef CHIPSET_H
#define CHIPSET_H

#include <kit.h>
#include <amiga/graphics.h>

#define REG(offset) (*(volatile UWORD *)(0xDFF000 + (offset)))

enum {
    BLTCON0 = 0x040, BLTCON1 = 0x042, BLTAFWM = 0x044, BLTALWM = 0x046, BLTCPT = 0x048,
    BLTBPT = 0x04C, BLTAPT = 0x050, BLTDPT = 0x054, BLTSIZE = 0x058, BLTCMOD = 0x060,
    BLTBMOD = 0x062, BLTAMOD = 0x064, BLTDMOD = 0x066, BLTCDAT = 0x070, BLTBDAT = 0x072,
    BLTADAT = 0x074, COP1LC = 0x080, COP2LC = 0x084, COPJMP1 = 0x088, COPJMP2 = 0x08A,
    DIWSTRT = 0x08E, DIWSTOP = 0x090, DDFSTRT = 0x092, DDFSTOP = 0x094, DMACON = 0x096,
    INTENA = 0x09A, INTREQ = 0x09C, COPCON = 0x02E, BPL1PT = 0x0E0, BPLCON0 = 0x100,
    BPLCON1 = 0x102, BPLCON2 = 0x104, BPLCON3 = 0x106, BPL1MOD = 0x108, BPL2MOD = 0x10A,
    BPLCON4 = 0x10C, SPR0PT = 0x120, SPR0POS = 0x140, SPR0CTL = 0x142, SPR0DATA = 0x144,
    SPR0DATB = 0x146, COLOR00 = 0x180, DIWHIGH = 0x1E4, FMODE = 0x1FC,
};

enum {
    DMA_SET = 0x8000, DMA_EN = 0x0200, DMA_BPL = 0x0100, DMA_COP = 0x0080, DMA_BLT = 0x0040,
    DMA_SPR = 0x0020,
};

/* Chip memory, cleared, 8-byte aligned (exec's allocation granularity): 64-bit fetches need it. */
static inline void *chip(ULONG bytes)
{
    void *p = AllocMem(bytes, 0x10002UL);
    if (!p) {
        printf("chipset: no %lu bytes of chip memory\n", bytes);
        for (;;) {}
    }
    return p;
}

/* A copper list under construction. */
static UWORD *cop_at;
static inline UWORD *cop_begin(ULONG instructions)
{
    cop_at = chip(instructions * 4 + 4);
    return cop_at;
}
static inline void cop_move(UWORD reg, UWORD value) { *cop_at++ = reg; *cop_at++ = value; }
static inline void cop_long(UWORD reg, ULONG value)
{
    cop_move(reg, (UWORD)(value >> 16));
    cop_move(reg + 2, (UWORD)value);
}
static inline void cop_wait(UWORD line, UWORD hpos)
{
    *cop_at++ = (UWORD)(line << 8 | (hpos & 0xFE) | 1);
    *cop_at++ = 0xFFFE;
}
static inline void cop_skip(UWORD line, UWORD hpos)
{
    *cop_at++ = (UWORD)(line << 8 | (hpos & 0xFE) | 1);
    *cop_at++ = 0xFFFF;
}
static inline void cop_end(void) { *cop_at++ = 0xFFFF; *cop_at++ = 0xFFFE; }

/* The copper writes every sprite pointer each frame; sprites a picture does not use point at a
 * pair of zero control words, which ends them at once. */
static inline void cop_sprites(const ULONG pointers[8])
{
    static ULONG *none;
    if (!none) none = chip(16);
    for (int i = 0; i < 8; i++) cop_long(SPR0PT + 4 * i, pointers && pointers[i] ? pointers[i] : (ULONG)none);
}

/* All 256 palette entries, 32 at a time through BPLCON3's bank bits (its other bits from
 * `bplcon3`): entry i gets high(i), and then, when `low` is given, low(i) as its low nibbles with
 * LOCT set. BPLCON3 ends as `bplcon3`. */
static inline void cop_colours(UWORD bplcon3, UWORD (*high)(int), UWORD (*low)(int))
{
    for (int bank = 0; bank < 8; bank++) {
        const UWORD other = (UWORD)(bplcon3 & 0x1DFF);
        cop_move(BPLCON3, (UWORD)(bank << 13 | other));
        for (int n = 0; n < 32; n++) cop_move(COLOR00 + 2 * n, high(32 * bank + n));
        if (!low) continue;
        cop_move(BPLCON3, (UWORD)(bank << 13 | other | 0x0200));
        for (int n = 0; n < 32; n++) cop_move(COLOR00 + 2 * n, low(32 * bank + n));
    }
    cop_move(BPLCON3, bplcon3);
}

static inline void wait_blit(void)
{
    (void)REG(0x002);
    while (REG(0x002) & 0x4000) {}
}

/* Takes the machine from the system; from here on only the chipset runs. */
static inline void takeover(void)
{
    GfxBase = OpenLibrary("graphics.library", 0);
    if (!GfxBase) {
        printf("chipset: no graphics.library\n");
        for (;;) {}
    }
    LoadView(0);
    WaitTOF();
    WaitTOF();
    Forbid();
    REG(INTENA) = 0x7FFF;
    REG(INTREQ) = 0x7FFF;
    REG(DMACON) = 0x7FFF;
}

/* Starts the finished copper list with the given DMA channels, and never returns. */
static inline void show(const UWORD *list, UWORD dma)
{
    REG(COP1LC) = (UWORD)((ULONG)list >> 16);
    REG(COP1LC + 2) = (UWORD)(ULONG)list;
    REG(COPJMP1) = 0;
    REG(DMACON) = DMA_SET | DMA_EN | DMA_COP | dma;
    for (;;) {}
}

/* The standard registers of a display: window, fetch, no scroll, no modulos, AGA defaults for the
 * rest. */
static inline void cop_display(UWORD bplcon0, UWORD diwstrt, UWORD diwstop, UWORD ddfstrt, UWORD ddfstop)
{
    cop_move(DIWSTRT, diwstrt);
    cop_move(DIWSTOP, diwstop);
    cop_move(DDFSTRT, ddfstrt);
    cop_move(DDFSTOP, ddfstop);
    cop_move(BPLCON0, bplcon0);
    cop_move(BPLCON1, 0);
    cop_move(BPL1MOD, 0);
    cop_move(BPL2MOD, 0);
    cop_move(BPLCON2, 0x0024);
    cop_move(BPLCON3, 0x0C00);
    cop_move(BPLCON4, 0x0011);
    cop_move(FMODE, 0);
}

#endif
