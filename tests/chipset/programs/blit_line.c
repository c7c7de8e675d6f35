/* blit_line.c - line mode. Six stars of 16 lines each from a centre, one to each octant and along
 * both axes and diagonals, with endpoints at every bit position: solid (0xCA) and XOR (0x4A)
 * lines, the one-dot mode with both, and textured lines whose pattern starts at a different bit
 * each; lines restarted by BLTSIZE alone; a row of lines one and two dots long at every bit of a
 * word and in every octant; long shallow and steep lines over many words; a polygon of one-dot
 * XOR edges filled inclusively and exclusively, the way games fill shapes; beside the stars, lines
 * that clear dots through a texture and through minterm 0x0A, and a line and a copy the copper
 * starts every frame, the second after a WAIT for the blitter. Plane 0 and plane 1 are drawn
 * separately, so where both have a dot the third colour shows. */
#include "blit.h"


/* The blit that draws the line from (x1, y1) to (x2, y2) with `minterm`; con1 adds the one-dot
 * mode and BSH, `texture` goes to BLTBDAT. */
static Blit line_blit(UBYTE *plane, int x1, int y1, int x2, int y2, UWORD minterm, UWORD con1, UWORD texture)
{
    int dx = x2 - x1, dy = y2 - y1, ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    int major, minor;
    UWORD octant;
    if (ax >= ay) {
        major = ax, minor = ay;
        octant = 0x10 | (dy < 0 ? 0x08 : 0) | (dx < 0 ? 0x04 : 0);
    } else {
        major = ay, minor = ax;
        octant = (dx < 0 ? 0x08 : 0) | (dy < 0 ? 0x04 : 0);
    }
    int error = 4 * minor - 2 * major;
    ULONG start = at(plane, x1 >> 4, y1);
    return (Blit){.con0 = (UWORD)((x1 & 15) << 12 | 0x0B00 | minterm), .con1 = (UWORD)(con1 | octant | (error < 0 ? 0x40 : 0) | 1),
                  .afwm = 0xFFFF, .alwm = 0xFFFF, .a = (ULONG)(LONG)error, .c = start, .d = start,
                  .amod = (WORD)(4 * (minor - major)), .bmod = (WORD)(4 * minor), .cmod = ROW, .dmod = ROW,
                  .adat = 0x8000, .bdat = texture, .width = 2, .height = (UWORD)(major + 1)};
}

static void line(UBYTE *plane, int x1, int y1, int x2, int y2, UWORD minterm, UWORD con1, UWORD texture)
{
    Blit b = line_blit(plane, x1, y1, x2, y2, minterm, con1, texture);
    blit(&b);
}

/* 16 lines from (cx, cy): to the corners and edge midpoints of a square of radius 36 and to
 * points between, so every octant has a steep and a shallow line and ends fall on many bits; one
 * (-34, -17) starts with an error term of exactly 0. */
static void star(UBYTE *plane, int cx, int cy, UWORD minterm, UWORD con1, UWORD texture, int texture_bsh_step)
{
    static const signed char ends[16][2] = {
        {36, 0}, {36, 13}, {36, 36}, {11, 36}, {0, 36}, {-14, 35}, {-36, 36}, {-35, 9},
        {-36, 0}, {-34, -17}, {-36, -36}, {-7, -35}, {0, -36}, {19, -34}, {35, -35}, {36, -5},
    };
    for (int i = 0; i < 16; i++) {
        UWORD bsh = (UWORD)(((i * texture_bsh_step) & 15) << 12);
        line(plane, cx, cy, cx + ends[i][0], cy + ends[i][1], minterm, (UWORD)(con1 | bsh), texture);
    }
}

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    blit_takeover();
    /* Row 1: solid, XOR (every line also crosses the centre's dot), solid in the one-dot mode. */
    star(plane0, 44, 42, 0xCA, 0, 0xFFFF, 0);
    star(plane0, 141, 42, 0x4A, 0, 0xFFFF, 0);
    star(plane1, 238, 42, 0xCA, 0x02, 0xFFFF, 0);
    /* Row 2: XOR in the one-dot mode; textured with BSH 0; textured with BSH stepping by 5. */
    star(plane1, 44, 125, 0x4A, 0x02, 0xFFFF, 0);
    star(plane0, 141, 125, 0xCA, 0, 0xE4B1, 0);
    star(plane1, 238, 125, 0xCA, 0, 0xE4B1, 5);
    /* Between the rows of stars, lines restarted by BLTSIZE alone, which go on from the error
     * term, bit and sign the last part left: shallow to the right and up, steep to the left. */
    line(plane0, 6, 87, 36, 85, 0xCA, 0, 0xFFFF);
    for (int i = 0; i < 3; i++) blit_again(2, 31);
    line(plane1, 150, 80, 148, 83, 0xCA, 0, 0xFFFF);
    for (int i = 0; i < 2; i++) blit_again(2, 4);
    /* Over the row: lines of one dot at every bit of a word, then two dots long in each octant. */
    for (int b = 0; b < 16; b++) line(plane0, 16 + 17 * b, 170, 16 + 17 * b, 170, 0xCA, 0, 0xFFFF);
    static const signed char two[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int i = 0; i < 16; i++) {
        int x = 20 + 19 * i;
        line(i < 8 ? plane0 : plane1, x, 176, x + two[i % 8][0], 176 + two[i % 8][1], 0xCA, 0, 0xFFFF);
    }
    /* Long lines: shallow over 17 words both ways, steep, and a textured one in the one-dot mode. */
    line(plane0, 3, 182, 290, 189, 0xCA, 0, 0xFFFF);
    line(plane1, 300, 184, 11, 195, 0xCA, 0, 0xF0F0);
    line(plane0, 305, 182, 312, 254, 0xCA, 0, 0xFFFF);
    line(plane1, 4, 196, 250, 201, 0x4A, 0x7002, 0xCCF0);
    /* A polygon of one-dot XOR edges, filled inclusively in plane 0; the same edges filled
     * exclusively in plane 1 with the whole shape moved right. */
    static const short poly[5][2] = {{20, 206}, {120, 214}, {140, 250}, {60, 236}, {8, 246}};
    for (int p = 0; p < 2; p++) {
        UBYTE *plane = p ? plane1 : plane0;
        int shift = p ? 160 : 0;
        for (int i = 0; i < 5; i++) {
            const short *a = poly[i], *b = poly[(i + 1) % 5];
            /* Each edge drawn downwards with its top dot toggled first, so that the blit's
             * dot there cancels: an edge covers the rows below its top, and a row through a
             * vertex takes one dot from the two edges meeting there. */
            const short *top = a[1] < b[1] ? a : b, *bottom = a[1] < b[1] ? b : a;
            plane[top[1] * ROW + (top[0] + shift) / 8] ^= (UBYTE)(0x80 >> ((top[0] + shift) % 8));
            line(plane, top[0] + shift, top[1], bottom[0] + shift, bottom[1], 0x4A, 0x02, 0xFFFF);
        }
        /* The fill covers the shape's 10 words only: the steep line is beside it. */
        ULONG last = at(plane, p ? 18 : 9, 252);
        blit(&(Blit){.con0 = 0x09F0, .con1 = (UWORD)(p ? 0x0012 : 0x000A), .afwm = 0xFFFF, .alwm = 0xFFFF, .a = last, .d = last, .amod = ROW - 20, .dmod = ROW - 20, .width = 10, .height = 50});
    }

    /* Beside the stars, over a block of plane 0 set by the CPU: a textured line clears the dots
     * where its pattern is 0, and minterm 0x0A (C without A) clears a whole line. */
    for (int y = 100; y < 160; y++) plane0[y * ROW + 36] = plane0[y * ROW + 37] = plane0[y * ROW + 38] = plane0[y * ROW + 39] = 0xFF;
    line(plane0, 289, 102, 317, 150, 0xCA, 0x3000, 0x0F0F);
    line(plane0, 318, 104, 290, 157, 0x0A, 0, 0xFFFF);

    /* The copper draws a line and, after waiting for the blitter, copies a block, every frame
     * before the display: the same result each time. */
    UWORD *block = chip(4 * 24);
    for (int i = 0; i < 2 * 24; i++) block[i] = noise();
    static const UWORD colours[4] = {0x112, 0xFFF, 0x2C4, 0xF42};
    UWORD *list = cop_begin(120);
    cop_planes(plane0, plane1, colours);
    cop_wait(0x10, 0);
    Blit drawn = line_blit(plane1, 291, 6, 317, 62, 0xCA, 0, 0xFFFF);
    cop_blit(&drawn);
    cop_wait_blitter(0x12, 0);
    cop_blit(&(Blit){.con0 = 0x59F0, .afwm = 0xFFFF, .alwm = 0xFFFF, .a = (ULONG)block, .d = at(plane0, 18, 68), .dmod = ROW - 4, .width = 2, .height = 24});
    cop_end();
    REG(COPCON) = 2;
    show(list, DMA_BPL | DMA_BLT);
    return 0;
}
