/* bpl_blank.c - the window where it holds no fetched data, twelve lines a band, four
 * low-resolution planes fetched from 0x48 to 0xB0 (0xA1-0x180) inside wider windows: with
 * BPLCON4 mapping index 0 to entry 0x80, with border blank (ECSENA and BRDRBLNK), with a window
 * stop beyond the line's end, then the standard fetch in a window from 0x99, with a start after
 * the stop (0x1A0, 0x190 through DIWHIGH), and scrolled by 4 with the mapping; last the standard
 * fetch and window. */
#include "bpl.h"

#define BAND(bplcon0, bplcon1, bplcon3, bplam, start, stop, words, diwstrt, diwstop, diwhigh) \
    {12, bplcon0, 0, start, stop, words, 0, 0, bplcon1, 0x0024, bplcon3, (bplam) << 8 | 0x11, diwstrt, diwstop, diwhigh}
#define L4 DEPTH(LORES, 4)
#define BLANK (0x0C00 | BRDRBLNK)

static const struct band bands[] = {
    BAND(L4, 0, 0x0C00, 0x80, 0x48, 0xB0, 14, 0x2C81, 0x80C1, NO_DIWHIGH),
    BAND(L4 | ECSENA, 0, BLANK, 0x00, 0x48, 0xB0, 14, 0x2C81, 0x80C1, NO_DIWHIGH),
    BAND(L4 | ECSENA, 0, BLANK, 0x00, 0x48, 0xB0, 14, 0x2C81, 0x80D1, NO_DIWHIGH),
    BAND(L4 | ECSENA, 0, BLANK, 0x00, 0x38, 0xD0, 20, 0x2C99, 0x80C1, NO_DIWHIGH),
    BAND(L4 | ECSENA, 0, BLANK, 0x00, 0x48, 0xB0, 14, 0x2CA0, 0x8090, 0x2020),
    BAND(L4, 0x44, 0x0C00, 0x80, 0x48, 0xB0, 14, 0x2C81, 0x80C1, NO_DIWHIGH),
    BAND(L4, 0, 0x0C00, 0x80, 0x38, 0xD0, 20, 0x2C81, 0x80C1, NO_DIWHIGH),
};

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    takeover();
    show(bpl_picture(bands, sizeof bands / sizeof bands[0], 0x2C, 0), DMA_BPL);
    return 0;
}
