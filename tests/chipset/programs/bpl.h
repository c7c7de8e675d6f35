/* bpl.h - what the bitplane pictures share: a picture is a stack of bands, each a run of lines
 * with its own display registers (resolution, depth, fetch width, fetch start and stop, modulos,
 * scroll, window, colour controls), set by the copper at the start of the band's first line.
 *
 * The bands' bitplane data follow one another in each plane's memory, so the pointers are set
 * once at the top of the frame and the fetches and modulos alone carry them from band to band:
 * a band whose fetch or modulo comes out wrong also displaces every band after it, unless the
 * bands set their own pointers (bpl_starts). A band fetching `words` words a line with modulo m
 * lays its rows `2 * words + m` bytes apart; a negative modulo makes a row's last fetched words
 * the next row's first.
 *
 * Pixel (x, y) of band b has the colour index f(x) ^ g(y, b): f has four-pixel stripes whose
 * number is mixed with a hash of the sixteen-pixel word, so any horizontal displacement shows in
 * every plane; g changes every line. The palette gives all 256 entries distinct 24-bit colours,
 * written in eight banks, each bank's low nibbles after its high ones. */
#ifndef BPL_H
#define BPL_H

#include "chipset.h"

enum {
    LORES = 0x0200, HIRES = 0x8200, ECSENA = 0x0001, /* BPLCON0, with the colour bit */
    KILLEHB = 0x0200, LOCT = 0x0200, BRDRBLNK = 0x0020, /* BPLCON2, BPLCON3 */
    NO_DIWHIGH = 0xFFFF,
};

/* BPLCON0 for a resolution and a depth of 1-8 planes. */
#define DEPTH(res, planes) ((UWORD)((res) | ((planes) & 7) << 12 | ((planes) == 8 ? 0x10 : 0)))

struct band {
    UWORD lines, bplcon0, fmode, ddfstrt, ddfstop, words; /* words: fetched per plane and line */
    WORD mod1, mod2;
    UWORD bplcon1, bplcon2, bplcon3, bplcon4, diwstrt, diwstop, diwhigh;
};

static inline int bpl_planes(UWORD bplcon0)
{
    return bplcon0 & 0x10 ? 8 : bplcon0 >> 12 & 7;
}

static inline UBYTE bpl_hash(ULONG w)
{
    w = w * 0x9E3779B1UL;
    return (UBYTE)(w >> 24);
}

/* The index of pixel x of any row, before the row's own part. */
static inline UBYTE bpl_column(ULONG x)
{
    return (UBYTE)((x >> 2) ^ bpl_hash(x >> 4));
}

static inline UBYTE bpl_row(ULONG y, ULONG band)
{
    return (UBYTE)(y * 0x2B + band * 0x51 + 0x13);
}

/* Palette entry i: its high nibbles spread the index bits over red (bits 0, 3, 6), green (1, 4, 7)
 * and blue (2, 5), so the lowest planes make the strongest contrast; its low nibbles are a hash. */
static inline UWORD bpl_high(int i)
{
    const int r = (i & 1) << 3 | (i >> 3 & 1) << 2 | (i >> 6 & 1) << 1;
    const int g = (i >> 1 & 1) << 3 | (i >> 4 & 1) << 2 | (i >> 7 & 1) << 1;
    const int b = (i >> 2 & 1) << 3 | (i >> 5 & 1) << 2 | 3;
    return (UWORD)(r << 8 | g << 4 | b);
}
static inline UWORD bpl_low(int i) { return (UWORD)(bpl_hash((ULONG)i + 0x100) << 4 | (i * 7 & 0xF)); }

/* All 256 entries, high nibbles then low ones; BPLCON3 ends as `bplcon3`. */
static inline void cop_palette(UWORD bplcon3) { cop_colours(bplcon3, bpl_high, bpl_low); }

/* Sprites are not drawn: whatever the system left in their data is disarmed every frame. */
static inline void cop_no_sprites(void)
{
    for (int n = 0; n < 8; n++) cop_move(SPR0CTL + 8 * n, 0);
}

static inline LONG bpl_stride(const struct band *b, int plane)
{
    return 2 * (LONG)b->words + (plane & 1 ? b->mod2 : b->mod1);
}

enum { BPL_BANDS = 40 };
static ULONG bpl_starts[BPL_BANDS][8];

/* Fills the planes with every band's rows, one after the other; returns the first pointers.
 * bpl_starts[i] then holds where band i's rows begin. */
static inline void bpl_fill(const struct band *bands, int count, ULONG pointers[8])
{
    if (count > BPL_BANDS) {
        printf("bpl: more than %d bands\n", BPL_BANDS);
        for (;;) {}
    }
    ULONG bytes[8] = {0};
    for (int i = 0; i < count; i++)
        for (int k = 0; k < bpl_planes(bands[i].bplcon0); k++) bytes[k] += bands[i].lines * bpl_stride(&bands[i], k);
    for (int k = 0; k < 8; k++) pointers[k] = (ULONG)chip(bytes[k] + 512);
    ULONG at[8];
    for (int k = 0; k < 8; k++) at[k] = pointers[k];
    static UBYTE columns[8][256];
    for (int i = 0; i < count; i++) {
        const struct band *b = &bands[i];
        const int planes = bpl_planes(b->bplcon0);
        for (int k = 0; k < 8; k++) bpl_starts[i][k] = at[k];
        LONG width = 2 * (LONG)b->words;
        for (int k = 0; k < planes; k++)
            if (bpl_stride(b, k) > width) width = bpl_stride(b, k);
        /* each plane's bytes of f across the widest row */
        for (LONG c = 0; c < width; c++)
            for (int k = 0; k < planes; k++) {
                UBYTE v = 0;
                for (int j = 0; j < 8; j++) v = (UBYTE)(v << 1 | (bpl_column(8 * (ULONG)c + (ULONG)j) >> k & 1));
                columns[k][c] = v;
            }
        for (int k = 0; k < planes; k++) {
            const LONG stride = bpl_stride(b, k);
            const LONG row = stride > 2 * (LONG)b->words ? stride : 2 * (LONG)b->words;
            UBYTE *p = (UBYTE *)at[k];
            for (ULONG y = 0; y <= b->lines; y++, p += stride) {
                const UBYTE flip = bpl_row(y, (ULONG)i) >> k & 1 ? 0xFF : 0;
                for (LONG c = 0; c < row; c++) p[c] = columns[k][c] ^ flip;
            }
            at[k] += b->lines * stride;
        }
    }
}

static UWORD bpl_now[0x200];

static inline void cop_set(UWORD reg, UWORD value, int always)
{
    if (always || bpl_now[reg] != value) cop_move(reg, value);
    bpl_now[reg] = value;
}

/* One band's registers, only those that change unless `always`. */
static inline void cop_band(const struct band *b, int always)
{
    cop_set(FMODE, b->fmode, always);
    cop_set(BPLCON0, b->bplcon0, always);
    cop_set(BPLCON1, b->bplcon1, always);
    cop_set(BPLCON2, b->bplcon2, always);
    cop_set(BPLCON3, b->bplcon3, always);
    cop_set(BPLCON4, b->bplcon4, always);
    cop_set(DDFSTRT, b->ddfstrt, always);
    cop_set(DDFSTOP, b->ddfstop, always);
    cop_set(BPL1MOD, (UWORD)b->mod1, always);
    cop_set(BPL2MOD, (UWORD)b->mod2, always);
    /* DIWHIGH is cleared by either window write, so it follows them whenever they are written */
    const int window = always || bpl_now[DIWSTRT] != b->diwstrt || bpl_now[DIWSTOP] != b->diwstop ||
                       bpl_now[DIWHIGH] != b->diwhigh;
    cop_set(DIWSTRT, b->diwstrt, window);
    cop_set(DIWSTOP, b->diwstop, window);
    if (window && b->diwhigh != NO_DIWHIGH) cop_move(DIWHIGH, b->diwhigh);
    bpl_now[DIWHIGH] = b->diwhigh;
}

/* The whole picture: palette, pointers and the first band's registers at the top of the frame,
 * then each band's changes at the start of its first line (from line `first`, below 256).
 * `extra`, when given, adds its own moves after the palette (band -1), after the first band's
 * registers (band 0) and before each later band's. */
static inline const UWORD *bpl_picture(const struct band *bands, int count, UWORD first, void (*extra)(int band))
{
    ULONG pointers[8];
    bpl_fill(bands, count, pointers);
    UWORD *list = cop_begin(800 + 40 * (ULONG)count);
    cop_no_sprites();
    cop_palette(bands[0].bplcon3);
    if (extra) extra(-1);
    for (int k = 0; k < 8; k++) cop_long(BPL1PT + 4 * k, pointers[k]);
    cop_band(&bands[0], 1);
    if (extra) extra(0);
    UWORD line = first;
    for (int i = 1; i < count; i++) {
        line += bands[i - 1].lines;
        if (line > 255) {
            printf("bpl: band %d starts below line 255\n", i);
            for (;;) {}
        }
        cop_wait(line, 0x00);
        if (extra) extra(i);
        cop_band(&bands[i], 0);
    }
    cop_end();
    return list;
}

#endif
