/* bpl_depths.c - every depth in both resolutions, one band each, twelve lines high: low
 * resolution with 1 to 8 planes in the standard fetch, six planes again with half-brite killed,
 * high resolution with 1 to 4 planes in the 16-bit fetch and with 5 to 8 planes in the 64-bit
 * fetch (which fetches 44 words a line from 0x38 to 0xD0, corrected by modulos of -8). BPLCON0
 * changes at the start of each band's first line. */
#include "bpl.h"

#define HIRES_WIDE(planes) \
    {12, DEPTH(HIRES, planes), 3, 0x38, 0xD0, 44, -8, -8, 0, 0x0024, 0x0C00, 0x0011, 0x2C81, 0xF8C1, NO_DIWHIGH}
#define HIRES_NARROW(planes) \
    {12, DEPTH(HIRES, planes), 0, 0x3C, 0xD4, 40, 0, 0, 0, 0x0024, 0x0C00, 0x0011, 0x2C81, 0xF8C1, NO_DIWHIGH}
#define LORES_BAND(planes, bplcon2) \
    {12, DEPTH(LORES, planes), 0, 0x38, 0xD0, 20, 0, 0, 0, bplcon2, 0x0C00, 0x0011, 0x2C81, 0xF8C1, NO_DIWHIGH}

static const struct band bands[] = {
    LORES_BAND(1, 0x0024), LORES_BAND(2, 0x0024), LORES_BAND(3, 0x0024), LORES_BAND(4, 0x0024),
    LORES_BAND(5, 0x0024), LORES_BAND(6, 0x0024), LORES_BAND(6, 0x0024 | KILLEHB), LORES_BAND(7, 0x0024),
    LORES_BAND(8, 0x0024), HIRES_NARROW(1), HIRES_NARROW(2), HIRES_NARROW(3), HIRES_NARROW(4),
    HIRES_WIDE(5), HIRES_WIDE(6), HIRES_WIDE(7), HIRES_WIDE(8),
};

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    takeover();
    show(bpl_picture(bands, sizeof bands / sizeof bands[0], 0x2C, 0), DMA_BPL);
    return 0;
}
