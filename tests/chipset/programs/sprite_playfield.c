/* sprite_playfield.c - 16-pixel sprites by DMA over a two-plane high-resolution playfield in the
 * standard window, whose hires pixels take all four indices, so that the priority test sees the
 * two halves of a lores pixel differ; and the copper rewriting a showing sprite's registers.
 *
 *   lines  48-79   all eight sprites, BPLCON3's SPRES 0 (lores sprites over hires planes); PF2P
 *                  0, 2, 4, 1 for eight lines each
 *   lines  88-119  all eight, SPRES 1 (lores), PF2P 2; BPLCON4's BPLAM 0x03 on lines 88-103,
 *                  which swaps the playfield's colours but not which pixels are clear
 *   lines 128-159  SPRES 2 (hires sprites): sprites 0-5 at the four sub-pixel values, the
 *                  attached pair 6-7, PF2P 3
 *   lines 168-189  the copper at line 178 points sprite 0 at another list (its rows and next
 *                  control pair come from there), writes sprite 1's SPRxCTL again (same value) and
 *                  gives sprite 2 a new SPRxPOS (another start line and position); sprite 4,
 *                  its control pair for lines 180-189 fetched, is pointed at other rows at 176;
 *                  sprite 5 attached to it across its gaps (lines 166-191, partly overlapping)
 *   lines 290-     sprite 3 with a stop line above its start: it shows to the frame's end */
#include "sprite.h"

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    takeover();
    enum { ROW = 80, LINES = 256 };
    UBYTE *planes = chip(2 * ROW * LINES);
    for (int i = 0; i < ROW * LINES; i++) {
        planes[i] = 0xCA;
        planes[ROW * LINES + i] = 0x96;
    }
    SprList l[8], other, other4;
    ULONG pointers[8];
    for (int n = 0; n < 8; n++) pointers[n] = spr_list(&l[n], 1, 2048);
    const ULONG other_rows = spr_list(&other, 1, 512);

    for (int n = 0; n < 8; n++) spr_use(&l[n], n, 0, 48, 80, 0x88 + 36 * n + n % 3, 0);
    for (int n = 0; n < 8; n++) spr_use(&l[n], n, 1, 88, 120, 0x8B + 36 * n - n % 2, 0);
    for (int n = 0; n < 6; n++) spr_use(&l[n], n, 2, 128, 160, 0x90 + 24 * n + (n > 2), (n & 3) << 3);
    spr_use_attached(&l[6], &l[7], 3, 128, 160, 0x90 + 24 * 6 + 10, 0x90 + 24 * 6 + 10);

    spr_use(&l[0], 0, 3, 168, 190, 0x90, 0);
    spr_rows(&other, 0, 4, 12); /* lines 178-189, after the copper's SPR0PT write */
    spr_use(&other, 0, 5, 195, 205, 0x94, 0);
    spr_end(&other);
    spr_use(&l[1], 1, 3, 168, 190, 0xC1, 0);
    spr_use(&l[2], 2, 3, 168, 190, 0xF0, 0);
    spr_use(&l[4], 4, 3, 168, 172, 0x131, 0);
    spr_pair(&l[4], spr_pos(180, 0x131), spr_ctl(180, 190, 0x131, 0));
    spr_use(&l[5], 5, 3, 166, 192, 0x128, SPR_ATTACH);
    const ULONG waiting_rows = spr_list(&other4, 1, 256);
    spr_rows(&other4, 4, 4, 10); /* lines 180-189, after the copper's SPR4PT write */
    spr_use(&other4, 4, 5, 195, 200, 0x129, 0);
    spr_end(&other4);
    spr_pair(&l[3], spr_pos(290, 0x121), spr_ctl(290, 20, 0x121, 0));
    spr_rows(&l[3], 3, 3, 23); /* lines 290-312 */
    for (int n = 0; n < 8; n++) spr_end(&l[n]);

    UWORD *list = cop_begin(500);
    cop_palette(0x0C00);
    cop_display(0xA200, 0x2C81, 0x2CC1, 0x3C, 0xD4);
    cop_long(BPL1PT, (ULONG)planes);
    cop_long(BPL1PT + 4, (ULONG)planes + ROW * LINES);
    cop_sprites(pointers);
    static const UWORD pf2p_a[4] = {0, 2, 4, 1};
    for (int i = 0; i < 4; i++) {
        cop_line(48 + 8 * i);
        cop_move(BPLCON2, (UWORD)(pf2p_a[i] << 3));
    }
    cop_line(88);
    cop_move(BPLCON2, 2 << 3);
    cop_move(BPLCON3, 0x0C40);
    cop_move(BPLCON4, 0x0311);
    cop_line(104);
    cop_move(BPLCON4, 0x0011);
    cop_line(128);
    cop_move(BPLCON2, 3 << 3);
    cop_move(BPLCON3, 0x0C80);
    cop_line(164);
    cop_move(BPLCON2, 0x24);
    cop_move(BPLCON3, 0x0C00);
    cop_line(176);
    cop_long(SPR0PT + 16, waiting_rows);
    cop_line(178);
    cop_long(SPR0PT, other_rows);
    cop_move(SPR0CTL + 8, spr_ctl(168, 190, 0xC1, 0));
    cop_move(SPR0POS + 16, spr_pos(240, 0x108));
    cop_end();
    show(list, DMA_BPL | DMA_SPR);
    return 0;
}
