/* calibrate.c - the picture that fixes the mapping between the reference emulator's screenshot
 * and the machine's frame: one low-resolution plane in the standard window 0x2C81-0x2CC1, set
 * everywhere but for a line of clear pixels inside its top and bottom edges, which keeps each
 * corner pixel, and dashes every 16 lines, so the window's first pixel (lores 0x81, line 0x2C)
 * and the scale show without doubt. Clear pixels and the border are dark blue, set ones white. */
#include "chipset.h"

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    takeover();
    enum { ROW = 40, LINES = 256 };
    UBYTE *plane = chip(ROW * LINES);
    for (int y = 0; y < LINES; y++)
        for (int x = 0; x < ROW; x++) {
            UBYTE b = 0xFF;
            if (y == 1 || y == LINES - 2) b = 0;
            if (x == 0) b &= 0xBF;
            if (x == ROW - 1) b &= 0xFD;
            if (y == 1 && x == 0) b = 0x80;
            if (y == 1 && x == ROW - 1) b = 0x01;
            if (y == LINES - 2 && x == 0) b = 0x80;
            if (y == LINES - 2 && x == ROW - 1) b = 0x01;
            /* marks: every 16th line has a clear 3-pixel dash 8 pixels in */
            if (y % 16 == 8 && x == 1) b = 0x1F;
            plane[y * ROW + x] = b;
        }
    UWORD *list = cop_begin(40);
    cop_display(0x1200, 0x2C81, 0x2CC1, 0x38, 0xD0);
    cop_long(BPL1PT, (ULONG)plane);
    cop_move(COLOR00, 0x004);
    cop_move(COLOR00 + 2, 0xFFF);
    cop_sprites(0);
    cop_end();
    (void)list;
    show(list, DMA_BPL);
    return 0;
}
