/* bpl_depths.c - every depth in both resolutions, one band each, ten lines high: low resolution
 * with 1 to 8 planes in the standard fetch, six planes again with half-brite killed, high
 * resolution with 1 to 4 planes in the 16-bit fetch and with 5 to 8 planes in the 64-bit fetch
 * (which fetches 44 words a line from 0x38 to 0xD0, corrected by modulos of -8); then odd depths
 * in the other wide fetches: three low-resolution planes in the 64-bit fetch, five in the 32-bit
 * one, six and seven high-resolution planes in the two 32-bit FMODEs. BPLCON0 changes at the
 * start of each band's first line. */
#include "bpl.h"

#define BAND(res, planes, bplcon2, fmode, start, stop, words, mod)                                            \
    {10, DEPTH(res, planes), fmode, start, stop, words, mod, mod, 0, bplcon2, 0x0C00, 0x0011, 0x2C81, 0xFEC1, \
     NO_DIWHIGH}
#define LORES_BAND(planes) BAND(LORES, planes, 0x0024, 0, 0x38, 0xD0, 20, 0)
#define HIRES_NARROW(planes) BAND(HIRES, planes, 0x0024, 0, 0x3C, 0xD4, 40, 0)
#define HIRES_WIDE(planes) BAND(HIRES, planes, 0x0024, 3, 0x38, 0xD0, 44, -8)

static const struct band bands[] = {
    LORES_BAND(1), LORES_BAND(2), LORES_BAND(3), LORES_BAND(4), LORES_BAND(5), LORES_BAND(6),
    BAND(LORES, 6, 0x0024 | KILLEHB, 0, 0x38, 0xD0, 20, 0), LORES_BAND(7), LORES_BAND(8),
    HIRES_NARROW(1), HIRES_NARROW(2), HIRES_NARROW(3), HIRES_NARROW(4),
    HIRES_WIDE(5), HIRES_WIDE(6), HIRES_WIDE(7), HIRES_WIDE(8),
    BAND(LORES, 3, 0x0024, 3, 0x38, 0xA0, 20, 0), BAND(LORES, 5, 0x0024, 1, 0x38, 0xC8, 20, 0),
    BAND(HIRES, 6, 0x0024, 1, 0x38, 0xD0, 40, 0), BAND(HIRES, 7, 0x0024, 2, 0x38, 0xD0, 40, 0),
};

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    takeover();
    show(bpl_picture(bands, sizeof bands / sizeof bands[0], 0x2C, 0), DMA_BPL);
    return 0;
}
