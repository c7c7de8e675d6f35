/* bpl_scroll.c - BPLCON1 delays, six lines a band, each band its own value: low resolution
 * fetched from 0x30 (a word before the window, modulo -2) with odd and even delays 0-15 alike
 * and apart, and with AGA's high delay bits, which the 16-bit fetch's scroll field leaves out;
 * a delay with the fetch starting at the window; the 32-bit fetches from 0x28 to 0xC8 (32 pixels
 * before the window, modulo -4) with delays in their 32-pixel field; the 64-bit fetch from 0x18
 * to 0xB8 (64 pixels before the window, modulo -8) with delays up to 63; in high resolution the
 * 64-bit fetch with its 32-pixel field, the 32-bit fetches from 0x30 with their 16-pixel field,
 * and the 16-bit fetch from 0x34 with its 8-pixel field; last both resolutions delayed by the
 * sub-pixel bits alone, half a lores pixel. */
#include "bpl.h"

#define BAND(res, planes, fmode, start, stop, words, mod, bplcon1)                                            \
    {6, DEPTH(res, planes), fmode, start, stop, words, mod, mod, bplcon1, 0x0024, 0x0C00, 0x0011, 0x2C81, 0xF8C1, \
     NO_DIWHIGH}
#define LORES16(bplcon1) BAND(LORES, 8, 0, 0x30, 0xD0, 21, -2, bplcon1)
#define LORES32(bplcon1) BAND(LORES, 8, 1, 0x28, 0xC8, 22, -4, bplcon1)
#define HIRES32(bplcon1) BAND(HIRES, 8, 1, 0x30, 0xD0, 42, -4, bplcon1)
#define LORES64(bplcon1) BAND(LORES, 8, 3, 0x18, 0xB8, 24, -8, bplcon1)

static const struct band bands[] = {
    LORES16(0x0000), LORES16(0x0001), LORES16(0x0008), LORES16(0x000F), LORES16(0x0010),
    LORES16(0x00F0), LORES16(0x0088), LORES16(0x00FF), LORES16(0x00C3), LORES16(0x0C05),
    LORES16(0x4050),
    BAND(LORES, 8, 0, 0x38, 0xD0, 20, 0, 0x0035),
    LORES32(0x0000), LORES32(0x0C3F), LORES32(0x0419), BAND(LORES, 8, 2, 0x28, 0xC8, 22, -4, 0x001D),
    LORES64(0x0000), LORES64(0x000F), LORES64(0x0C0F), LORES64(0x44A5), LORES64(0xCCFF),
    BAND(HIRES, 8, 3, 0x38, 0xD0, 44, -8, 0x000F), BAND(HIRES, 8, 3, 0x38, 0xD0, 44, -8, 0x4C1E),
    HIRES32(0x0000), HIRES32(0x000F), HIRES32(0x0C0F), HIRES32(0x00A5),
    BAND(HIRES, 8, 2, 0x30, 0xD0, 42, -4, 0x0037),
    BAND(HIRES, 4, 0, 0x34, 0xD4, 42, 0, 0x0000), BAND(HIRES, 4, 0, 0x34, 0xD4, 42, 0, 0x0007),
    BAND(HIRES, 4, 0, 0x34, 0xD4, 42, 0, 0x000F), BAND(HIRES, 4, 0, 0x34, 0xD4, 42, 0, 0x0031),
    BAND(HIRES, 4, 0, 0x34, 0xD4, 42, 0, 0x2200), LORES16(0x2200),
};

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    takeover();
    show(bpl_picture(bands, sizeof bands / sizeof bands[0], 0x2C, 0), DMA_BPL);
    return 0;
}
