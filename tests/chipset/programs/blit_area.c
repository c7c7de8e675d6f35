/* blit_area.c - ascending area blits, one case to a cell of 80 x 24 pixels (4 columns, 7 rows):
 * copies through A, B and C with shifts 0-15, first and last word masks (width 1 with both),
 * positive and negative modulos, cookie-cut shapes with the extra word, A and B held in their data
 * registers (C too), and a spread of minterms; below the cells, rows the screen's width, a width of 0
 * (64 words) and a blit restarted by BLTSIZE alone. Results go to plane 0; plane 1 holds diagonal stripes,
 * which the cases that read C combine, so the four colours show A-side and C-side apart. */
#include "blit.h"

enum { SRC_ROW = 12, SRC_LINES = 32, BOB_ROW = 6, BOB_LINES = 16 };


/* Cell k: plane 0's word column and line of its top left corner. */
static int cell_word(int k) { return (k % 4) * 5; }
static int cell_line(int k) { return (k / 4) * 24 + 8; }
static ULONG cell(const UBYTE *plane, int k, int word, int y) { return at(plane, cell_word(k) + word, cell_line(k) + y); }

/* Fills a plane 0 area with a checker of 3 x 2 pixels, the background of in-place blits. */
static void checker(int k, int words, int lines)
{
    for (int y = 0; y < lines; y++)
        for (int x = 0; x < words * 16; x++)
            if ((x / 3 + y / 2) % 2) plane0[cell_line(k) * ROW + y * ROW + cell_word(k) * 2 + x / 8] |= (UBYTE)(0x80 >> (x % 8));
}

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    blit_takeover();
    UWORD *src = chip(SRC_ROW * SRC_LINES);
    UWORD *mask = chip(BOB_ROW * BOB_LINES), *image = chip(BOB_ROW * BOB_LINES);
    for (int i = 0; i < SRC_ROW * SRC_LINES / 2; i++) src[i] = noise();
    /* The shape: a lopsided blob 40 pixels wide with a notch on its right, over a noisy image. */
    for (int y = 0; y < BOB_LINES; y++)
        for (int x = 0; x < 48; x++) {
            int dx = x - 18, dy = y - 7;
            int inside = dx * dx * 3 + dy * dy * 16 < 900 && !(x > 30 && y > 4 && y < 9);
            if (inside) mask[y * 3 + x / 16] |= (UWORD)(0x8000 >> (x % 16));
        }
    for (int i = 0; i < BOB_ROW * BOB_LINES / 2; i++) image[i] = noise();
    for (int y = 0; y < LINES; y++)
        for (int x = 0; x < 320; x++)
            if ((x + 2 * y) % 7 < 3) plane1[y * ROW + x / 8] |= (UBYTE)(0x80 >> (x % 8));
    checker(13, 4, 16);
    checker(14, 4, 16);
    checker(24, 4, 16);

    const ULONG s = (ULONG)src, s_row2 = s + 2 * SRC_ROW;
    const WORD smod4 = SRC_ROW - 8, dmod4 = ROW - 8;
    /* Plain copies, A to D: shifts 0, 4, 15; masks with shift 9. */
    blit(&(Blit){.con0 = 0x09F0, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s, .d = cell(plane0, 0, 0, 0), .amod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x49F0, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s, .d = cell(plane0, 1, 0, 0), .amod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0xF9F0, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s, .d = cell(plane0, 2, 0, 0), .amod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x99F0, .afwm = 0x0FF3, .alwm = 0xE7F0, .a = s + 2, .d = cell(plane0, 3, 0, 0), .amod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    /* Width 1: both masks on the one word, with and without a shift. */
    blit(&(Blit){.con0 = 0x39F0, .afwm = 0x3FC0, .alwm = 0x0FF8, .a = s, .d = cell(plane0, 4, 1, 0), .amod = SRC_ROW - 2, .dmod = ROW - 2, .width = 1, .height = 16});
    blit(&(Blit){.con0 = 0x09F0, .afwm = 0xF0F0, .alwm = 0xFF00, .a = s + 4, .d = cell(plane0, 5, 2, 0), .amod = SRC_ROW - 2, .dmod = ROW - 2, .width = 1, .height = 16});
    /* B to D with shifts 5 and 15. */
    blit(&(Blit){.con0 = 0x05CC, .con1 = 0x5000, .afwm = 0xFFFF, .alwm = 0xFFFF, .b = s, .d = cell(plane0, 6, 0, 0), .bmod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x05CC, .con1 = 0xF000, .afwm = 0xFFFF, .alwm = 0xFFFF, .b = s, .d = cell(plane0, 7, 0, 0), .bmod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    /* A and B with different shifts: AND, then XOR. */
    blit(&(Blit){.con0 = 0x2DC0, .con1 = 0x7000, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s, .b = s_row2, .d = cell(plane0, 8, 0, 0), .amod = smod4, .bmod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x0D3C, .con1 = 0xC000, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s, .b = s_row2, .d = cell(plane0, 9, 0, 0), .amod = smod4, .bmod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    /* A XOR C with shift 6; NOT A with a first word mask and shift 1. */
    blit(&(Blit){.con0 = 0x6B5A, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s, .c = cell(plane1, 10, 0, 0), .d = cell(plane0, 10, 0, 0), .amod = smod4, .cmod = dmod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x190F, .afwm = 0xFF00, .alwm = 0xFFFF, .a = s, .d = cell(plane0, 11, 0, 0), .amod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    /* No sources: all ones, 3 words by 10 lines. */
    blit(&(Blit){.con0 = 0x01FF, .afwm = 0xFFFF, .alwm = 0xFFFF, .d = cell(plane0, 12, 1, 3), .dmod = ROW - 6, .width = 3, .height = 10});
    /* Cookie-cut in place over the checker, shape and image 3 words with the extra fourth word
     * (modulos -2, last word mask 0): shifts 5, then 13. */
    blit(&(Blit){.con0 = 0x5FCA, .con1 = 0x5000, .afwm = 0xFFFF, .alwm = 0x0000, .a = (ULONG)mask, .b = (ULONG)image, .c = cell(plane0, 13, 0, 0), .d = cell(plane0, 13, 0, 0), .amod = -2, .bmod = -2, .cmod = dmod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0xDFCA, .con1 = 0xD000, .afwm = 0xFFFF, .alwm = 0x0000, .a = (ULONG)mask, .b = (ULONG)image, .c = cell(plane0, 14, 0, 0), .d = cell(plane0, 14, 0, 0), .amod = -2, .bmod = -2, .cmod = dmod4, .dmod = dmod4, .width = 4, .height = 16});
    /* Negative modulos: A repeats its first row; D runs upwards, turning the source over. */
    blit(&(Blit){.con0 = 0x09F0, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s + 2, .d = cell(plane0, 15, 0, 0), .amod = -8, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x29F0, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s, .d = cell(plane0, 16, 0, 15), .amod = smod4, .dmod = -ROW - 8, .width = 4, .height = 16});
    /* A off, its data register all ones: masks frame an OR over C; then a shift of 4 with a first
     * word mask, where only the first word of the blit lacks the ones shifted in. */
    blit(&(Blit){.con0 = 0x03FA, .afwm = 0x07FF, .alwm = 0xFFE0, .adat = 0xFFFF, .c = cell(plane1, 17, 0, 0), .d = cell(plane0, 17, 0, 0), .cmod = dmod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x41F0, .afwm = 0xFF0F, .alwm = 0xFFFF, .adat = 0xFFFF, .d = cell(plane0, 18, 0, 0), .dmod = dmod4, .width = 4, .height = 16});
    /* B off, a pattern in its data register shifted by 3. */
    blit(&(Blit){.con0 = 0x01CC, .con1 = 0x3000, .afwm = 0xFFFF, .alwm = 0xFFFF, .bdat = 0xA5C3, .d = cell(plane0, 19, 0, 0), .dmod = dmod4, .width = 4, .height = 16});
    /* C to D: plane 1's stripes copied into plane 0, 3 words. */
    blit(&(Blit){.con0 = 0x03AA, .afwm = 0xFFFF, .alwm = 0xFFFF, .c = cell(plane1, 20, 0, 2), .d = cell(plane0, 20, 1, 0), .cmod = ROW - 6, .dmod = ROW - 6, .width = 3, .height = 16});
    /* All three sources: A ^ B ^ C with shifts 3 and 11, majority, and 0x2E. */
    blit(&(Blit){.con0 = 0x3F96, .con1 = 0xB000, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s, .b = s_row2, .c = cell(plane1, 21, 0, 0), .d = cell(plane0, 21, 0, 0), .amod = smod4, .bmod = smod4, .cmod = dmod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x0FE8, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s, .b = s_row2, .c = cell(plane1, 22, 0, 0), .d = cell(plane0, 22, 0, 0), .amod = smod4, .bmod = smod4, .cmod = dmod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x8F2E, .con1 = 0x1000, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s, .b = s_row2, .c = cell(plane1, 23, 0, 0), .d = cell(plane0, 23, 0, 0), .amod = smod4, .bmod = smod4, .cmod = dmod4, .dmod = dmod4, .width = 4, .height = 16});
    /* Clear a window of the checker, D only. */
    blit(&(Blit){.con0 = 0x0100, .afwm = 0xFFFF, .alwm = 0xFFFF, .d = cell(plane0, 24, 1, 4), .dmod = ROW - 4, .width = 2, .height = 7});
    /* A modulo skipping every other source row, shift 7. */
    blit(&(Blit){.con0 = 0x79F0, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s, .d = cell(plane0, 25, 0, 0), .amod = 2 * SRC_ROW - 8, .dmod = dmod4, .width = 4, .height = 16});
    /* C off, its data register a pattern ANDed with A; B with shift 9 ORed over C, the image's
     * extra word read from the next line (modulo -2) and no mask. */
    blit(&(Blit){.con0 = 0x09A0, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s, .cdat = 0x6C93, .d = cell(plane0, 26, 0, 0), .amod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x07EE, .con1 = 0x9000, .afwm = 0xFFFF, .alwm = 0xFFFF, .b = (ULONG)image, .c = cell(plane1, 27, 0, 0), .d = cell(plane0, 27, 0, 0), .bmod = -2, .cmod = dmod4, .dmod = dmod4, .width = 4, .height = 15});
    /* One line 20 words wide, the whole screen, shifted by 1, under the grid. */
    blit(&(Blit){.con0 = 0x19F0, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s, .d = at(plane0, 0, 7 * 24 + 10), .width = 20, .height = 1});
    /* Three lines 20 words wide through C and A with a negative modulo on C. */
    blit(&(Blit){.con0 = 0x2BFA, .afwm = 0x00FF, .alwm = 0xFF00, .a = s, .c = at(plane1, 0, 7 * 24 + 20), .d = at(plane0, 0, 7 * 24 + 14), .amod = -16, .cmod = -80, .dmod = 0, .width = 20, .height = 3});

    /* Width 0 is 64 words: three rows of 128 bytes, each starting a screen line below the last
     * (modulo -88), so each overwrites most of the one before. */
    blit(&(Blit){.con0 = 0x09F0, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = s, .d = at(plane0, 0, 204), .dmod = ROW - 128, .width = 0, .height = 3});

    /* A copy of 8 lines started twice more with BLTSIZE alone: it goes on where it stopped. */
    blit(&(Blit){.con0 = 0x39F0, .afwm = 0xFFFF, .alwm = 0x0FFF, .a = s, .d = at(plane0, 2, 214), .amod = smod4, .dmod = dmod4, .width = 4, .height = 8});
    blit_again(4, 8);
    blit_again(4, 8);

    static const UWORD colours[4] = {0x113, 0xFE8, 0x363, 0xF84};
    show_planes(plane0, plane1, colours);
    return 0;
}
