/* copper_slots.c - copper slots taken by bitplane DMA. Bands of 16 lines, each with its own plane
 * count, resolution and fetch width, over planes of zeros (so the playfield shows COLOR00). The
 * copper writes COLOR00 six times in a row, five colours and then the dark one, from position 0x30
 * on the first eight lines of a band (across the start of the fetch) and from 0xB0 on the other
 * eight (across its end), so the width of each bar is the time between two MOVEs and shows which
 * slots the fetch took. Where the fetch takes every slot the run finishes at the start of the next
 * line, before anything is shown.
 *   0x30 lores 1 plane   0x40 lores 4   0x50 lores 5   0x60 lores 6   0x70 lores 7
 *   0x80 lores 8         0x90 hires 2   0xA0 hires 3   0xB0 hires 4
 *   0xC0 lores 8 planes, 64-bit fetch   0xD0 hires 8 planes, 32-bit fetch */
#include "chipset.h"

static const UWORD colours[] = {0xF00, 0x0F0, 0x00F, 0xFF0, 0x0FF};

struct band {
    UWORD bplcon0, fmode, ddfstrt, ddfstop;
};

static const struct band bands[] = {
    {0x1200, 0, 0x38, 0xD0}, {0x4200, 0, 0x38, 0xD0}, {0x5200, 0, 0x38, 0xD0}, {0x6200, 0, 0x38, 0xD0},
    {0x7200, 0, 0x38, 0xD0}, {0x0210, 0, 0x38, 0xD0}, {0xA200, 0, 0x3C, 0xD4}, {0xB200, 0, 0x3C, 0xD4},
    {0xC200, 0, 0x3C, 0xD4}, {0x0210, 3, 0x38, 0xB8}, {0x8210, 1, 0x38, 0xC8},
};

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    takeover();
    UBYTE *zeros = chip(0x8000);
    UWORD *list = cop_begin(2400);
    cop_display(0x0200, 0x2C81, 0x2CC1, 0x38, 0xD0);
    for (int p = 0; p < 8; p++) cop_long(BPL1PT + 4 * p, (ULONG)zeros);
    cop_move(COLOR00, 0x112);
    cop_sprites(0);
    for (int b = 0; b < (int)(sizeof bands / sizeof bands[0]); b++) {
        UWORD first = (UWORD)(0x30 + 16 * b);
        cop_wait(first, 0x00);
        cop_move(BPLCON0, bands[b].bplcon0);
        cop_move(FMODE, bands[b].fmode);
        cop_move(DDFSTRT, bands[b].ddfstrt);
        cop_move(DDFSTOP, bands[b].ddfstop);
        for (UWORD n = first; n < first + 16; n++) {
            cop_wait(n, 0x00);
            cop_move(COLOR00, 0x112);
            cop_wait(n, n - first >= 8 ? 0xB0 : 0x30);
            for (int i = 0; i < 5; i++) cop_move(COLOR00, colours[i]);
            cop_move(COLOR00, 0x112);
        }
    }
    cop_wait(0xE0, 0x00);
    cop_move(BPLCON0, 0x0200);
    cop_move(FMODE, 0);
    cop_end();
    show(list, DMA_BPL);
    return 0;
}
