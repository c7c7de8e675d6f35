/* sprite_picture.h - the sprite picture drawn at each of the three sprite widths (sprite_w16.c,
 * sprite_w32.c, sprite_w64.c): the same bands of cases, laid out for the width, over the striped
 * background in the standard window (lines 0x2C-0x12B), sprite DMA on throughout.
 *
 *   lines  48-63   all eight sprites side by side, overlapping where the width makes them, at odd
 *                  and even starts; ATTACH set on two even sprites (where it means nothing);
 *                  BPLCON4's sprite banks change every four lines (0x11, 0x00, 0x7C, 0xF3)
 *   lines  72-95   all eight again (a second control pair each), BPLCON2's PF2P 0, 1, 2, 3, 4, 2
 *                  for four lines each
 *   lines 104-119  four attached pairs, every 4-bit value on each row, the last pair's odd sprite
 *                  three pixels right of its even one; banks 0x11, 0x00, 0x2A, 0xE5
 *   lines 128-169  one sprite reused three times with a free line between uses; one with uses
 *                  of three lines, one line and sixteen lines; one moved between uses; one ended
 *                  by a zero pair and started again by the copper writing SPRxPOS/SPRxCTL at line
 *                  148 for lines 160-169; one moved by the copper writing SPRxPOS at line 140 while
 *                  it shows; one with both sub-pixel bits in lores resolution
 *   lines 184-231  BPLCON3 selects high-resolution sprites: four sprites stepping through the four
 *                  sub-pixel values, an attached pair, two overlapping sprites
 *   lines 244-309  PF2P 2; vertical positions past line 255 (a sprite across lines 255/256, one
 *                  on line 256 alone, a use starting on the line the previous one stopped, a
 *                  sprite reaching below the window) */
#ifndef SPRITE_PICTURE_H
#define SPRITE_PICTURE_H

#include "sprite.h"

static inline void sprite_picture(int words)
{
    takeover();
    const int width = 16 * words;
    static const UWORD fmodes[5] = {0, 0x0000, 0x0004, 0, 0x000C};
    SprList l[8];
    ULONG pointers[8];
    for (int n = 0; n < 8; n++) pointers[n] = spr_list(&l[n], words, 8192);

    /* Lines 48-63 and 72-95: every sprite. */
    const int sa = width == 16 ? 14 : width == 32 ? 36 : 40, sb = width == 64 ? 40 : 36;
    for (int n = 0; n < 8; n++)
        spr_use(&l[n], n, 0, 48, 64, 0x84 + n * sa + (n & 1), n == 0 || n == 2 ? SPR_ATTACH : 0);
    for (int n = 0; n < 8; n++) spr_use(&l[n], n, 1, 72, 96, 0x88 + n * sb + n % 3, 0);

    /* Lines 104-119: attached pairs. */
    for (int k = 0; k < 4; k++) {
        const int h = 0x88 + 72 * k;
        spr_use_attached(&l[2 * k], &l[2 * k + 1], k, 104, 120, h, k == 3 ? h + 3 : h);
    }

    /* Lines 128-169: reuse. */
    const int sd = width == 16 ? 40 : width == 32 ? 44 : 48;
    const int col[6] = {0x88, 0x88 + sd + 1, 0x88 + 2 * sd, 0x88 + 3 * sd + 1, 0x88 + 4 * sd, 0x88 + 5 * sd + 1};
    spr_use(&l[0], 0, 2, 128, 136, col[0], 0);
    spr_use(&l[0], 0, 3, 137, 145, col[0], 0);
    spr_use(&l[0], 0, 4, 146, 154, col[0], 0);
    spr_use(&l[1], 1, 2, 128, 131, col[1], 0);
    spr_use(&l[1], 1, 3, 132, 133, col[1], 0);
    spr_use(&l[1], 1, 4, 134, 150, col[1], 0);
    spr_use(&l[2], 2, 2, 128, 134, col[2], 0);
    spr_use(&l[2], 2, 3, 140, 146, col[2] + 7, 0);
    spr_use(&l[2], 2, 4, 152, 158, col[2] - 5, 0);
    spr_use(&l[3], 3, 2, 128, 140, col[3], 0);
    spr_end(&l[3]);
    spr_rows(&l[3], 3, 3, 10); /* lines 160-169, placed by the copper */
    spr_use(&l[4], 4, 2, 128, 152, col[4], 0);
    spr_use(&l[5], 5, 2, 128, 170, col[5], SPR_SUB1 | SPR_SUB2);

    /* Lines 184-231: high-resolution sprites. */
    const int se = width / 2 + 12;
    for (int n = 0; n < 4; n++) {
        static const int subs[4] = {0, SPR_SUB1, SPR_SUB2, SPR_SUB1 | SPR_SUB2};
        const int h = 0x90 + n * se + (n & 1);
        for (int i = 0; i < 4; i++) spr_use(&l[n], n, 5 + i, 184 + 11 * i, 194 + 11 * i, h, subs[i]);
    }
    spr_use_attached(&l[4], &l[5], 2, 184, 227, 0x90 + 4 * se, 0x90 + 4 * se);
    spr_use(&l[6], 6, 5, 184, 227, 0x90 + 5 * se + 20, 0);
    spr_use(&l[7], 7, 5, 184, 227, 0x90 + 5 * se + 21 + width / 4, SPR_SUB2);

    /* Lines 250-309: past line 255. */
    spr_use(&l[0], 0, 9, 250, 262, 0x90, 0);
    spr_use(&l[1], 1, 9, 258, 274, 0x98 + width, 0);
    spr_use(&l[2], 2, 9, 256, 257, 0xA1 + 2 * width, 0);
    spr_use(&l[3], 3, 9, 270, 280, 0x101, 0);
    spr_use(&l[3], 3, 10, 280, 292, 0x101, 0);
    spr_use_attached(&l[4], &l[5], 1, 286, 300, 0x111 + width, 0x111 + width);
    spr_use(&l[6], 6, 9, 292, 300, 0x160, 0);
    spr_use(&l[7], 7, 9, 295, 310, 0x179, 0);
    for (int n = 0; n < 8; n++) spr_end(&l[n]);

    UWORD *list = cop_begin(700);
    cop_palette(0x0C00);
    cop_display(0x1200, 0x2C81, 0x2CC1, 0x38, 0xD0);
    cop_move(FMODE, fmodes[words]);
    cop_long(BPL1PT, spr_background());
    cop_sprites(pointers);
    static const UWORD banks_a[4] = {0x11, 0x00, 0x7C, 0xF3}, banks_c[4] = {0x11, 0x00, 0x2A, 0xE5};
    for (int i = 0; i < 4; i++) {
        cop_line(48 + 4 * i);
        cop_move(BPLCON4, banks_a[i]);
    }
    cop_line(64);
    cop_move(BPLCON4, 0x11);
    static const UWORD pf2p[6] = {0, 1, 2, 3, 4, 2};
    for (int i = 0; i < 6; i++) {
        cop_line(72 + 4 * i);
        cop_move(BPLCON2, (UWORD)(pf2p[i] << 3));
    }
    cop_line(96);
    cop_move(BPLCON2, 0x24);
    for (int i = 0; i < 4; i++) {
        cop_line(104 + 4 * i);
        cop_move(BPLCON4, banks_c[i]);
    }
    cop_line(120);
    cop_move(BPLCON4, 0x11);
    cop_line(140); /* sprite 4 moves right while it shows; its start line stays 128 */
    cop_move(SPR0POS + 8 * 4, spr_pos(128, col[4] + 6));
    cop_line(148); /* sprite 3, ended by a zero pair, placed again */
    cop_move(SPR0POS + 8 * 3, spr_pos(160, col[3] + 9));
    cop_move(SPR0CTL + 8 * 3, spr_ctl(160, 170, col[3] + 9, 0));
    cop_line(184);
    cop_move(BPLCON3, 0x0C80);
    cop_line(232);
    cop_move(BPLCON3, 0x0C00);
    cop_line(244);
    cop_move(BPLCON2, 2 << 3);
    cop_end();
    show(list, DMA_BPL | DMA_SPR);
}

#endif
