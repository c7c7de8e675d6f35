/* sprite_overscan.c - all eight 16-pixel sprites by DMA in five bands of lines whose bitplane
 * fetch starts ever earlier (DDFSTRT 0x38, 0x30, 0x28, 0x20, 0x18, written at the band's first
 * line), one lores plane of stripes in the standard window: where the fetch reaches into the
 * sprites' DMA slots of the line. */
#include "sprite.h"

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    takeover();
    enum { ROW = 64, LINES = 256 };
    UBYTE *plane = chip(ROW * LINES);
    for (int i = 0; i < ROW * LINES; i++) plane[i] = 0xE4;
    SprList l[8];
    ULONG pointers[8];
    for (int n = 0; n < 8; n++) pointers[n] = spr_list(&l[n], 1, 2048);
    for (int band = 0; band < 5; band++)
        for (int n = 0; n < 8; n++) spr_use(&l[n], n, band, 50 + 40 * band, 80 + 40 * band, 0x88 + 36 * n + n % 3, 0);
    for (int n = 0; n < 8; n++) spr_end(&l[n]);

    UWORD *list = cop_begin(400);
    cop_palette(0x0C00);
    cop_display(0x1200, 0x2C81, 0x2CC1, 0x38, 0xD0);
    cop_long(BPL1PT, (ULONG)plane);
    cop_sprites(pointers);
    for (int band = 1; band < 5; band++) {
        cop_line(45 + 40 * band);
        cop_move(DDFSTRT, (UWORD)(0x38 - 8 * band));
        /* the same data on every line whatever the fetch's length */
        cop_long(BPL1PT, (ULONG)plane);
    }
    cop_end();
    show(list, DMA_BPL | DMA_SPR);
    return 0;
}
