/* bpl_window.c - the display window against the fetch, twelve lines a band, eight low-resolution
 * planes fetched from 0x30 to 0xD8, with BPLCON4 mapping playfield index 0 to entry 0x80 so that
 * the window shows apart from the border (entry 0): windows narrower than the fetch, reaching
 * the line's end, and with odd edges; DIWHIGH's horizontal bit 8 for the stop (a stop below
 * 0x100), the start (beyond 0xFF), both, and a start beyond the line's end (no window); border
 * blank (ECSENA with BRDRBLNK, each alone); a fetch narrower than the window; high resolution
 * with odd window edges. Every window closes on its own line. The bands' window ends at line
 * 0xF0; from line 0xF4, after it has closed, a last band opens a window at line 0x110 through
 * DIWHIGH's vertical bits, to 0x128. */
#include "bpl.h"

#define BAND(bplcon0, bplcon3, bplcon4, diwstrt, diwstop, diwhigh) \
    {12, bplcon0, 0, 0x30, 0xD8, 22, 0, 0, 0, 0x0024, bplcon3, bplcon4, diwstrt, diwstop, diwhigh}
#define L8 DEPTH(LORES, 8)
#define ON 0x0C00
#define BLANK (0x0C00 | BRDRBLNK)

static const struct band bands[] = {
    BAND(L8, ON, 0x8011, 0x3081, 0xF0C1, NO_DIWHIGH),
    BAND(L8, ON, 0x8011, 0x3061, 0xF0C3, NO_DIWHIGH),
    BAND(L8, ON, 0x8011, 0x3095, 0xF0A3, NO_DIWHIGH),
    BAND(L8, ON, 0x8011, 0x3081, 0xF0F0, 0x0000),
    BAND(L8, ON, 0x8011, 0x3040, 0xF0A0, 0x2020),
    BAND(L8, ON, 0x8011, 0x30A0, 0xF0BB, 0x2000),
    BAND(L8 | ECSENA, BLANK, 0x8011, 0x3091, 0xF0B1, NO_DIWHIGH),
    BAND(L8, BLANK, 0x8011, 0x3091, 0xF0B1, NO_DIWHIGH),
    BAND(L8 | ECSENA, ON, 0x8011, 0x3091, 0xF0B1, NO_DIWHIGH),
    {12, L8, 0, 0x48, 0xB0, 14, 16, 16, 0, 0x0024, ON, 0x0011, 0x3071, 0xF0D1, NO_DIWHIGH},
    BAND(L8 | ECSENA, BLANK, 0x8011, 0x3061, 0xF0C3, NO_DIWHIGH),
    BAND(L8 | ECSENA, BLANK, 0x0011, 0x3089, 0xF0C3, NO_DIWHIGH),
    BAND(L8, ON, 0x8011, 0x30C8, 0xF0C3, 0x2020),
    {12, DEPTH(HIRES, 4), 0, 0x34, 0xD4, 42, 0, 0, 0, 0x0024, ON, 0x8011, 0x3085, 0xF0BD, NO_DIWHIGH},
    BAND(L8 | ECSENA, BLANK, 0x0011, 0x3081, 0xF0C1, NO_DIWHIGH),
    {16, L8 | ECSENA, 0, 0x30, 0xD8, 22, 0, 0, 0, 0x0024, BLANK, 0x0011, 0x3081, 0xF0C1, NO_DIWHIGH},
    {24, L8, 0, 0x30, 0xD8, 22, 0, 0, 0, 0x0024, ON, 0x8011, 0x1081, 0x28C1, 0x2101},
};

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    takeover();
    show(bpl_picture(bands, sizeof bands / sizeof bands[0], 0x30, 0), DMA_BPL);
    return 0;
}
