/* bpl_starts.c - fetch starts and stops off the fetch unit's grid, twelve lines a band, two
 * planes, each band pointing its planes at its own rows: in low resolution 0x3C-0xD4, 0x34-0xD0,
 * 0x38-0xD4 and 0x3A-0xD2 in the 16-bit fetch, 0x30-0xD0, 0x40-0xC8 and 0x38-0xCC in the 32-bit
 * one, 0x28-0xC8, 0x48-0xB8, 0x30-0xD8 and 0x38-0xB0 in the 64-bit one; in high resolution
 * 0x38-0xD0, 0x40-0xD8 and 0x3E-0xD6 in the 16-bit fetch, 0x3C-0xD4 in the 32-bit one, 0x30-0xD0
 * and 0x3C-0xD4 in the 64-bit one. The window, 0x71-0x1D0, shows every fetched pixel from the
 * frame's first column. */
#include "bpl.h"

#define BAND(res, fmode, start, stop, words) \
    {12, DEPTH(res, 2), fmode, start, stop, words, 0, 0, 0, 0x0024, 0x0C00, 0x0011, 0x2C71, 0xF8D1, NO_DIWHIGH}

static const struct band bands[] = {
    BAND(LORES, 0, 0x3C, 0xD4, 20), BAND(LORES, 0, 0x34, 0xD0, 21), BAND(LORES, 0, 0x38, 0xD4, 21),
    BAND(LORES, 0, 0x3A, 0xD2, 20), BAND(LORES, 1, 0x30, 0xD0, 22), BAND(LORES, 1, 0x40, 0xC8, 20),
    BAND(LORES, 1, 0x38, 0xCC, 22), BAND(LORES, 3, 0x28, 0xC8, 24), BAND(LORES, 3, 0x48, 0xB8, 20),
    BAND(LORES, 3, 0x30, 0xD8, 28), BAND(LORES, 3, 0x38, 0xB0, 20), BAND(HIRES, 0, 0x38, 0xD0, 40),
    BAND(HIRES, 0, 0x40, 0xD8, 40), BAND(HIRES, 0, 0x3E, 0xD6, 40), BAND(HIRES, 1, 0x3C, 0xD4, 40),
    BAND(HIRES, 3, 0x30, 0xD0, 44), BAND(HIRES, 3, 0x3C, 0xD4, 44),
};

/* Each band starts from its own rows, so a fetch of the wrong length shows in its own band only. */
static void repoint(int band)
{
    if (band > 0)
        for (int k = 0; k < 2; k++) cop_long(BPL1PT + 4 * k, bpl_starts[band][k]);
}

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    takeover();
    show(bpl_picture(bands, sizeof bands / sizeof bands[0], 0x2C, repoint), DMA_BPL);
    return 0;
}
