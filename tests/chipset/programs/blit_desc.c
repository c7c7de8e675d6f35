/* blit_desc.c - descending blits and area fill, one case to a cell of 80 x 24 pixels (4 columns,
 * 7 rows): descending copies with shifts 0-15 (which move left), masks on the first word fed (the
 * rightmost), width 1, negative modulos; overlapping copies in the right and the wrong direction,
 * and ascending ones onto the same lines; inclusive and exclusive fill with the carry starting at
 * 0 and 1, odd edge counts, edges on word borders and side by side, both fill bits, fill after a
 * shift and after a minterm with C, the fill bits in an ascending blit; and a descending copy
 * restarted by BLTSIZE alone. Results go to plane 0; plane 1 holds diagonal stripes for C. */
#include "blit.h"

enum { SRC_ROW = 12, SRC_LINES = 32, EDGE_ROW = 10, EDGE_LINES = 16 };


static int cell_word(int k) { return (k % 4) * 5; }
static int cell_line(int k) { return (k / 4) * 24 + 8; }
static ULONG cell(const UBYTE *plane, int k, int word, int y) { return at(plane, cell_word(k) + word, cell_line(k) + y); }
/* The address of the last word of a `words` wide area whose first word is at `first`, `lines`
 * lines of `row` bytes: where a descending blit starts. */
static ULONG last(ULONG first, int words, int lines, int row) { return first + (ULONG)((lines - 1) * row + (words - 1) * 2); }

static void dot(UBYTE *base, int row, int x, int y) { base[y * row + x / 8] ^= (UBYTE)(0x80 >> (x % 8)); }

/* Noise in a plane 0 area of a cell, for the overlapping copies. */
static void scatter(int k, int word, int y0, int words, int lines)
{
    for (int y = y0; y < y0 + lines; y++)
        for (int w = word; w < word + words; w++) {
            UWORD v = noise();
            plane0[(cell_line(k) + y) * ROW + (cell_word(k) + w) * 2] = (UBYTE)(v >> 8);
            plane0[(cell_line(k) + y) * ROW + (cell_word(k) + w) * 2 + 1] = (UBYTE)v;
        }
}

/* Fill edges over 64 pixels and 16 lines: a slanted pair across words, an odd three, and a set on
 * word borders, side by side and of changing count. Drawn by XOR, so a repeated edge cancels. */
static void edges(int pattern, UBYTE *base, int row)
{
    for (int y = 0; y < EDGE_LINES; y++) {
        if (pattern == 1) dot(base, row, 3 + 2 * y, y), dot(base, row, 60 - y, y);
        if (pattern == 2) dot(base, row, 5 + y, y), dot(base, row, 30, y), dot(base, row, 50 - 2 * y, y);
        if (pattern == 3) {
            dot(base, row, 15, y), dot(base, row, 16, y), dot(base, row, 31 + y % 4, y), dot(base, row, 47, y);
            if (y % 3) dot(base, row, 48 + y, y);
        }
    }
}
static void cell_edges(int k, int pattern) { edges(pattern, plane0 + cell_line(k) * ROW + cell_word(k) * 2, ROW); }

/* Fills a cell's edges in place: descending A to D over 4 words and 16 lines. */
static void fill(int k, UWORD con1)
{
    ULONG p = last(cell(plane0, k, 0, 0), 4, 16, ROW);
    blit(&(Blit){.con0 = 0x09F0, .con1 = con1, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = p, .d = p, .amod = ROW - 8, .dmod = ROW - 8, .width = 4, .height = 16});
}

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    blit_takeover();
    UWORD *src = chip(SRC_ROW * SRC_LINES);
    UBYTE *edges1 = chip(EDGE_ROW * EDGE_LINES), *edges2 = chip(EDGE_ROW * EDGE_LINES);
    for (int i = 0; i < SRC_ROW * SRC_LINES / 2; i++) src[i] = noise();
    for (int y = 0; y < LINES; y++)
        for (int x = 0; x < 320; x++)
            if ((x + 2 * y) % 7 < 3) plane1[y * ROW + x / 8] |= (UBYTE)(0x80 >> (x % 8));
    edges(1, edges1, EDGE_ROW);
    edges(2, edges2, EDGE_ROW);

    const ULONG s = (ULONG)src;
    const WORD smod4 = SRC_ROW - 8, dmod4 = ROW - 8;
    /* Descending copies, A to D: shifts 0, 4, 15; masks with shift 6 (the first word mask lands
     * on the rightmost word); width 1 with both masks and shift 5. */
    blit(&(Blit){.con0 = 0x09F0, .con1 = 0x0002, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = last(s, 4, 16, SRC_ROW), .d = last(cell(plane0, 0, 0, 0), 4, 16, ROW), .amod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x49F0, .con1 = 0x0002, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = last(s, 4, 16, SRC_ROW), .d = last(cell(plane0, 1, 0, 0), 4, 16, ROW), .amod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0xF9F0, .con1 = 0x0002, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = last(s, 4, 16, SRC_ROW), .d = last(cell(plane0, 2, 0, 0), 4, 16, ROW), .amod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x69F0, .con1 = 0x0002, .afwm = 0x0FFF, .alwm = 0xFFC0, .a = last(s + 2, 4, 16, SRC_ROW), .d = last(cell(plane0, 3, 0, 0), 4, 16, ROW), .amod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x59F0, .con1 = 0x0002, .afwm = 0x3FFC, .alwm = 0xF0FF, .a = last(s, 1, 16, SRC_ROW), .d = last(cell(plane0, 4, 2, 0), 1, 16, ROW), .amod = SRC_ROW - 2, .dmod = ROW - 2, .width = 1, .height = 16});
    /* B to D with shift 9; a cookie-cut of A, B and C with shifts 3 and 10. */
    blit(&(Blit){.con0 = 0x05CC, .con1 = 0x9002, .afwm = 0xFFFF, .alwm = 0xFFFF, .b = last(s, 4, 16, SRC_ROW), .d = last(cell(plane0, 5, 0, 0), 4, 16, ROW), .bmod = smod4, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x3FCA, .con1 = 0xA002, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = last(s + 24, 4, 16, SRC_ROW), .b = last(s, 4, 16, SRC_ROW), .c = last(cell(plane1, 6, 0, 0), 4, 16, ROW), .d = last(cell(plane0, 6, 0, 0), 4, 16, ROW), .amod = smod4, .bmod = smod4, .cmod = dmod4, .dmod = dmod4, .width = 4, .height = 16});
    /* A negative modulo, subtracted: D runs downwards from the top line's last word. */
    blit(&(Blit){.con0 = 0x29F0, .con1 = 0x0002, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = last(s, 4, 16, SRC_ROW), .d = cell(plane0, 7, 3, 0), .amod = smod4, .dmod = -ROW - 8, .width = 4, .height = 16});
    /* Overlapping copies: descending to a higher address (a word right, 3 lines down, shift 3);
     * ascending to a lower one (shift 6); then the wrong ways round, which repeat the first lines
     * read: ascending 2 lines down, descending 2 lines up. */
    scatter(8, 0, 0, 3, 16);
    blit(&(Blit){.con0 = 0x39F0, .con1 = 0x0002, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = last(cell(plane0, 8, 0, 0), 3, 16, ROW), .d = last(cell(plane0, 8, 1, 3), 3, 16, ROW), .amod = ROW - 6, .dmod = ROW - 6, .width = 3, .height = 16});
    scatter(9, 1, 5, 3, 16);
    blit(&(Blit){.con0 = 0x69F0, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = cell(plane0, 9, 1, 5), .d = cell(plane0, 9, 0, 2), .amod = ROW - 6, .dmod = ROW - 6, .width = 3, .height = 16});
    scatter(10, 0, 0, 3, 8);
    blit(&(Blit){.con0 = 0x09F0, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = cell(plane0, 10, 0, 0), .d = cell(plane0, 10, 0, 2), .amod = ROW - 6, .dmod = ROW - 6, .width = 3, .height = 16});
    scatter(11, 0, 14, 3, 8);
    blit(&(Blit){.con0 = 0x09F0, .con1 = 0x0002, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = last(cell(plane0, 11, 0, 10), 3, 12, ROW), .d = last(cell(plane0, 11, 0, 8), 3, 12, ROW), .amod = ROW - 6, .dmod = ROW - 6, .width = 3, .height = 12});
    /* Fill in place: inclusive and exclusive, carry starting at 0 and at 1. */
    for (int k = 12; k < 16; k++) cell_edges(k, 1);
    fill(12, 0x000A);
    fill(13, 0x0012);
    fill(14, 0x000E);
    fill(15, 0x0016);
    /* Three edges, inclusive; edges on word borders and side by side, exclusive, then with both
     * fill bits (exclusive wins). */
    cell_edges(16, 2);
    fill(16, 0x000A);
    cell_edges(17, 3);
    fill(17, 0x0012);
    cell_edges(18, 3);
    fill(18, 0x001A);
    /* Fill after a shift of 4 from a separate edge buffer (5 words, the last one cut by the mask
     * and holding what shifts in); fill of A | C with exclusive fill and carry 1. */
    blit(&(Blit){.con0 = 0x49F0, .con1 = 0x000A, .afwm = 0x0000, .alwm = 0xFFFF, .a = last((ULONG)edges1, 5, 16, EDGE_ROW), .d = last(cell(plane0, 19, 0, 0), 5, 16, ROW), .amod = 0, .dmod = ROW - 10, .width = 5, .height = 16});
    blit(&(Blit){.con0 = 0x0BFA, .con1 = 0x0016, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = last((ULONG)edges2, 4, 16, EDGE_ROW), .c = last(cell(plane1, 20, 0, 0), 4, 16, ROW), .d = last(cell(plane0, 20, 0, 0), 4, 16, ROW), .amod = EDGE_ROW - 8, .cmod = dmod4, .dmod = dmod4, .width = 4, .height = 16});
    /* The fill bits in an ascending blit; width 1 descending fill through both masks. */
    blit(&(Blit){.con0 = 0x09F0, .con1 = 0x0008, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = (ULONG)edges1, .d = cell(plane0, 21, 0, 0), .amod = EDGE_ROW - 8, .dmod = dmod4, .width = 4, .height = 16});
    blit(&(Blit){.con0 = 0x09F0, .con1 = 0x0016, .afwm = 0x7FFE, .alwm = 0xFF3F, .a = last((ULONG)edges1 + 2, 1, 16, EDGE_ROW), .d = last(cell(plane0, 22, 1, 0), 1, 16, ROW), .amod = EDGE_ROW - 2, .dmod = ROW - 2, .width = 1, .height = 16});
    /* A descending copy of 5 lines started twice more with BLTSIZE alone. */
    blit(&(Blit){.con0 = 0x79F0, .con1 = 0x0002, .afwm = 0xFFF0, .alwm = 0xFFFF, .a = last(s, 3, 15, SRC_ROW), .d = last(cell(plane0, 23, 0, 0), 3, 15, ROW), .amod = SRC_ROW - 6, .dmod = ROW - 6, .width = 3, .height = 5});
    blit_again(3, 5);
    blit_again(3, 5);
    /* Ascending copies onto the same lines one and two words to the right: the second repeats
     * the first two words read; the first, where the hardware writes each word after reading
     * the next, is a true copy there. */
    scatter(24, 0, 0, 3, 8);
    blit(&(Blit){.con0 = 0x09F0, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = cell(plane0, 24, 0, 0), .d = cell(plane0, 24, 1, 0), .amod = ROW - 6, .dmod = ROW - 6, .width = 3, .height = 8});
    scatter(25, 0, 0, 3, 8);
    blit(&(Blit){.con0 = 0x09F0, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = cell(plane0, 25, 0, 0), .d = cell(plane0, 25, 2, 0), .amod = ROW - 6, .dmod = ROW - 6, .width = 3, .height = 8});

    static const UWORD colours[4] = {0x113, 0xFE8, 0x363, 0xF84};
    show_planes(plane0, plane1, colours);
    return 0;
}
