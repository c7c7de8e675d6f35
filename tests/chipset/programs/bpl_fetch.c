/* bpl_fetch.c - the fetch widths and fetch windows games use, twelve lines a band, eight planes
 * (four in high resolution's 16-bit fetch): in low resolution the standard 0x38-0xD0 in all four
 * FMODE widths (32-bit with 0xC8, or 0xD0 and a modulo of -4; 64-bit with 0xA0, or 0xD0 and -8),
 * overscan in the 16-bit fetch (0x30-0xD8) and the 64-bit one (0x18-0xB8, -8), narrow fetches
 * with positive modulos, and different odd and even modulos; in high resolution the standard
 * 0x3C-0xD4, 0x38-0xD0 in the wide fetches, 0x38-0xC8 and 0xD0 with -8 in the 64-bit one,
 * overscan from 0x34 and a narrow 32-bit fetch. Each band sets its fetch, modulos and window at
 * the start of its first line. */
#include "bpl.h"

#define BAND(res, planes, fmode, start, stop, words, mod1, mod2, diwstrt, diwstop)                               \
    {12, DEPTH(res, planes), fmode, start, stop, words, mod1, mod2, 0, 0x0024, 0x0C00, 0x0011, diwstrt, diwstop, \
     NO_DIWHIGH}

static const struct band bands[] = {
    BAND(LORES, 8, 0, 0x38, 0xD0, 20, 0, 0, 0x2C81, 0xF8C1),
    BAND(LORES, 8, 1, 0x38, 0xC8, 20, 0, 0, 0x2C81, 0xF8C1),
    BAND(LORES, 8, 2, 0x38, 0xD0, 22, -4, -4, 0x2C81, 0xF8C1),
    BAND(LORES, 8, 3, 0x38, 0xA0, 20, 0, 0, 0x2C81, 0xF8C1),
    BAND(LORES, 8, 3, 0x38, 0xD0, 24, -8, -8, 0x2C81, 0xF8C1),
    BAND(LORES, 8, 0, 0x30, 0xD8, 22, 0, 0, 0x2C71, 0xF8D1),
    BAND(LORES, 8, 3, 0x18, 0xB8, 24, -8, -8, 0x2C71, 0xF8D1),
    BAND(LORES, 8, 0, 0x38, 0xD0, 20, 0, 40, 0x2C81, 0xF8C1),
    BAND(LORES, 8, 0, 0x50, 0xB8, 14, 12, 12, 0x2CB9, 0xF871),
    BAND(HIRES, 4, 0, 0x3C, 0xD4, 40, 0, 0, 0x2C81, 0xF8C1),
    BAND(HIRES, 8, 1, 0x38, 0xD0, 40, 0, 0, 0x2C81, 0xF8C1),
    BAND(HIRES, 8, 2, 0x38, 0xD0, 40, 0, 0, 0x2C81, 0xF8C1),
    BAND(HIRES, 8, 3, 0x38, 0xC8, 40, 0, 0, 0x2C81, 0xF8C1),
    BAND(HIRES, 8, 3, 0x38, 0xD0, 44, -8, -8, 0x2C81, 0xF8C1),
    BAND(HIRES, 4, 0, 0x34, 0xD4, 42, 0, 0, 0x2C71, 0xF8D1),
    BAND(HIRES, 8, 1, 0x48, 0xB0, 28, 24, 24, 0x2C99, 0xF879),
    BAND(LORES, 8, 3, 0x58, 0xB8, 16, 8, 8, 0x2CC9, 0xF881),
};

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    takeover();
    show(bpl_picture(bands, sizeof bands / sizeof bands[0], 0x2C, 0), DMA_BPL);
    return 0;
}
