/* sprite.h - what the sprite pictures share: the whole 256-colour palette written by the copper,
 * a striped one-plane background, sprite lists in memory (control pairs and image rows laid out
 * for the sprite fetch width) and copper waits that reach the lines past 255.
 *
 * Sprite images come from a shape function with a frame on the top row and the left column, a
 * mark on the right column, a diagonal and a row that differs per sprite and per use, so that an
 * image shifted, clipped, mirrored or taken from the wrong row shows at once. */
#ifndef SPRITE_H
#define SPRITE_H

#include "chipset.h"

typedef unsigned long long UQUAD;

/* Entry i of the palette: its red and green nibbles are the index, so no two entries are alike.
 * The playfield uses 0 (dark blue) and 1 (grey). */
static inline UWORD spr_colour(int i)
{
    if (i == 0) return 0x113;
    if (i == 1) return 0x666;
    return (UWORD)((i >> 4) << 8 | (i & 15) << 4 | (15 - ((i * 5) & 15)));
}

/* All 256 entries; BPLCON3 ends as `bplcon3`. */
static inline void cop_palette(UWORD bplcon3) { cop_colours(bplcon3, spr_colour, 0); }

/* One lores plane for the window 0x2C81-0x2CC1: every byte 0xE4 (three set pixels, two clear,
 * one set, two clear), so sprites cross both set and clear playfield pixels everywhere. */
static inline ULONG spr_background(void)
{
    enum { ROW = 40, LINES = 256 };
    UBYTE *plane = chip(ROW * LINES);
    for (int i = 0; i < ROW * LINES; i++) plane[i] = 0xE4;
    return (ULONG)plane;
}

/* Waits for the start of `line`, 0-311: past line 255 the copper compares the low eight bits,
 * so the first such wait is preceded by one for the end of line 255. */
static int cop_wrapped;
static inline void cop_line(int line)
{
    if (line > 255 && !cop_wrapped) {
        cop_wait(255, 0xDE);
        cop_wrapped = 1;
    }
    cop_wait((UWORD)(line & 0xFF), 0);
}

/* Control words. h is the 9-bit lores start (the sprite's first pixel shows at h + 1); flags
 * are SPRxCTL's ATTACH (bit 7) and sub-pixel bits (4-3). */
enum { SPR_ATTACH = 0x80, SPR_SUB1 = 0x08, SPR_SUB2 = 0x10 };
static inline UWORD spr_pos(int vstart, int h) { return (UWORD)((vstart & 0xFF) << 8 | (h >> 1 & 0xFF)); }
static inline UWORD spr_ctl(int vstart, int vstop, int h, int flags)
{
    return (UWORD)((vstop & 0xFF) << 8 | flags | (vstart >> 9 & 1) << 6 | (vstop >> 9 & 1) << 5 |
                   (vstart >> 8 & 1) << 2 | (vstop >> 8 & 1) << 1 | (h & 1));
}

/* A sprite list being written: `words` is the fetch width in words (1, 2 or 4), each control
 * pair and each row taking 4 x words bytes. */
typedef struct {
    UWORD *at;
    int words;
} SprList;

static inline ULONG spr_list(SprList *l, int words, ULONG bytes)
{
    l->at = chip(bytes);
    l->words = words;
    return (ULONG)l->at;
}

static inline void spr_pair(SprList *l, UWORD pos, UWORD ctl)
{
    l->at[0] = pos;
    l->at[l->words] = ctl;
    l->at += 2 * l->words;
}

/* A row of 16 x words pixels of 2-bit values, leftmost first. */
static inline void spr_row(SprList *l, const UBYTE *values)
{
    for (int x = 0; x < 16 * l->words; x++) {
        const UWORD bit = (UWORD)(0x8000 >> (x & 15));
        if (values[x] & 1) l->at[x >> 4] |= bit;
        if (values[x] & 2) l->at[l->words + (x >> 4)] |= bit;
    }
    l->at += 2 * l->words;
}

/* Pixel x of row y of sprite n's image in its use u, `width` pixels wide. */
static inline UBYTE spr_shape(int n, int u, int y, int x, int width)
{
    if (y == 0 || x == 0) return 3;
    if (x == width - 1) return 2;
    if (x == y + u) return 2;
    if (y == (n + u) % 6 + 2 && x < width / 2) return 1;
    return (x + y + n) % 5 == 0 ? 1 : 0;
}

/* The rows of one use, without its control pair. */
static inline void spr_rows(SprList *l, int n, int u, int rows)
{
    UBYTE values[64];
    const int width = 16 * l->words;
    for (int y = 0; y < rows; y++) {
        for (int x = 0; x < width; x++) values[x] = spr_shape(n, u, y, x, width);
        spr_row(l, values);
    }
}

/* One use of sprite n: lines [vstart, vstop) from lores start h. */
static inline void spr_use(SprList *l, int n, int u, int vstart, int vstop, int h, int flags)
{
    spr_pair(l, spr_pos(vstart, h), spr_ctl(vstart, vstop, h, flags));
    spr_rows(l, n, u, vstop - vstart);
}

/* One use of an attached pair: the 4-bit value of pixel x on row y runs through all sixteen
 * along each row, the odd sprite giving the high two bits; odd_h may differ from h. */
static inline void spr_use_attached(SprList *even, SprList *odd, int k, int vstart, int vstop, int h, int odd_h)
{
    UBYTE lo[64], hi[64];
    const int width = 16 * even->words;
    spr_pair(even, spr_pos(vstart, h), spr_ctl(vstart, vstop, h, 0));
    spr_pair(odd, spr_pos(vstart, odd_h), spr_ctl(vstart, vstop, odd_h, SPR_ATTACH));
    for (int y = 0; y < vstop - vstart; y++) {
        for (int x = 0; x < width; x++) {
            const int v = (x + y + 4 * k) & 15;
            lo[x] = (UBYTE)(v & 3);
            hi[x] = (UBYTE)(v >> 2);
        }
        spr_row(even, lo);
        spr_row(odd, hi);
    }
}

static inline void spr_end(SprList *l) { spr_pair(l, 0, 0); }

#endif
