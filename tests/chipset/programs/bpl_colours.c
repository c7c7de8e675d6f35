/* bpl_colours.c - the colour of a playfield index, twelve lines a band in the standard window:
 * BPLCON4's bitplane XOR over eight planes (0x01, 0x80, 0xFF, 0x5A), extra half-brite with six
 * planes (plain, with XOR values reaching bit 5, bit 0 and the bits above the planes) and killed
 * by KILLEHB, XOR with five and seven planes and in high resolution, and eight plain planes last.
 * At the top of the frame, besides the whole palette: entries 224-231 get low nibbles before
 * their high ones (which wipe them), entries 32-39 a second set of low nibbles, and entries
 * 200-207 writes while BPLCON2's RDRAM is set. At the start of the fifth band entries 96-99 are
 * written again, with their low nibbles, for the rest of the frame. */
#include "bpl.h"

#define BAND(planes, bplcon2, bplam)                                                                        \
    {12, DEPTH(LORES, planes), 0, 0x38, 0xD0, 20, 0, 0, 0, bplcon2, 0x0C00, (bplam) << 8 | 0x11, 0x2C81, 0xD4C1, \
     NO_DIWHIGH}

static const struct band bands[] = {
    BAND(8, 0x0024, 0x00), BAND(8, 0x0024, 0x01), BAND(8, 0x0024, 0x80), BAND(8, 0x0024, 0xFF),
    BAND(8, 0x0024, 0x5A), BAND(6, 0x0024, 0x00), BAND(6, 0x0024, 0x20), BAND(6, 0x0024, 0x01),
    BAND(6, 0x0024 | KILLEHB, 0x20), BAND(6, 0x0024, 0xC0), BAND(5, 0x0024, 0xA0), BAND(7, 0x0024, 0x3C),
    {12, DEPTH(HIRES, 4), 0, 0x3C, 0xD4, 40, 0, 0, 0, 0x0024, 0x0C00, 0xF011, 0x2C81, 0xD4C1, NO_DIWHIGH},
    BAND(8, 0x0024, 0x00),
};

static void extra(int band)
{
    if (band == -1) {
        cop_move(BPLCON3, 0xEC00 | LOCT);
        for (int n = 0; n < 8; n++) cop_move(COLOR00 + 2 * n, 0x5A5);
        cop_move(BPLCON3, 0xEC00);
        for (int n = 0; n < 8; n++) cop_move(COLOR00 + 2 * n, (UWORD)(0x111 * n + 0x123));
        cop_move(BPLCON3, 0x2C00 | LOCT);
        for (int n = 0; n < 8; n++) cop_move(COLOR00 + 2 * n, (UWORD)(0xF0F - 0x101 * n));
        cop_move(BPLCON2, 0x0124);
        cop_move(BPLCON3, 0xCC00);
        for (int n = 8; n < 16; n++) cop_move(COLOR00 + 2 * n, 0xFFF);
    } else if (band == 4) {
        static const UWORD high[4] = {0xF00, 0x0F0, 0x00F, 0xFF0}, low[4] = {0x123, 0x456, 0x789, 0xABC};
        cop_move(BPLCON3, 0x6C00);
        for (int n = 0; n < 4; n++) cop_move(COLOR00 + 2 * n, high[n]);
        cop_move(BPLCON3, 0x6C00 | LOCT);
        for (int n = 0; n < 4; n++) cop_move(COLOR00 + 2 * n, low[n]);
        cop_move(BPLCON3, 0x0C00);
    }
}

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    takeover();
    show(bpl_picture(bands, sizeof bands / sizeof bands[0], 0x2C, extra), DMA_BPL);
    return 0;
}
