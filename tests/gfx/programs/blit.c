/* blit.c - BltBitMap on bitmaps in the program's memory: a region moved onto itself one pixel
 * right and one row down, minterms over a source and destination of different strides, the plane
 * mask and depths, and empty sizes. Prints the planes' words and the planes written. */
#include "gfxtest.h"

/* Small word arrays are wired into BitMaps by setup, blitted with BltBitMap, and print_words shows
   the return value beside the destination words. Destinations start from known words, except that
   the blit back in shift_onto_itself works on what the first blit left in plane0. */
static UWORD plane0[4 * 4];

static void setup(struct BitMap *bm, int depth, int bytes_per_row, int rows, UWORD *p0, UWORD *p1, UWORD *p2)
{
    InitBitMap(bm, depth, bytes_per_row * 8, rows);
    bm->Planes[0] = (PLANEPTR)p0, bm->Planes[1] = (PLANEPTR)p1, bm->Planes[2] = (PLANEPTR)p2;
}

static void print_words(const char *what, LONG planes, const UWORD *w, int n)
{
    char line[120];
    int at = snprintf(line, sizeof line, "%s: %ld,", what, planes);
    /* A word takes five characters, so the longest call, 16 words, adds 80 and stays within the
       120 of line. */
    for (int i = 0; i < n; i++) at += snprintf(line + at, sizeof line - at, " %04x", w[i]);
    printf("%s\n", line);
}

static void shift_onto_itself(void)
{
    static const UWORD start[16] = {0x8001, 0xF00F, 0x1234, 0x0000, 0xC003, 0x0FF0, 0xABCD, 0x0000};
    struct BitMap bm;
    memcpy(plane0, start, sizeof plane0);
    setup(&bm, 1, 8, 4, plane0, 0, 0);
    /* Source row 1 is also the first destination row, so the copy must run backwards or it would
       read words already overwritten. Row 2 becomes 6001 87F8 55E6 8000: the last bit of 0xABCD
       crosses into the fourth word. */
    LONG planes = BltBitMap(&bm, 0, 0, &bm, 1, 1, 48, 2, 0xC0, 0xFF, 0);
    print_words("shift", planes, plane0, 16);
    planes = BltBitMap(&bm, 1, 1, &bm, 0, 1, 48, 2, 0xC0, 0xFF, 0); /* and back: ascending */
    print_words("back", planes, plane0, 16);
}

static void minterms(void)
{
    static const UWORD minterm[] = {0xC0, 0x30, 0x50, 0x60, 0x80, 0x00};
    static UWORD source[2] = {0x0F0F, 0x3C3C}, dest[4];
    struct BitMap src, dst;
    setup(&src, 1, 4, 1, source, 0, 0);
    setup(&dst, 1, 8, 1, dest, 0, 0);
    for (unsigned i = 0; i < sizeof minterm / sizeof *minterm; i++) {
        /* Only pixels 3 to 22 may change: minterm 00 gives 2000 0155 7777 9999. */
        dest[0] = 0x3333, dest[1] = 0x5555, dest[2] = 0x7777, dest[3] = 0x9999;
        char what[16];
        snprintf(what, sizeof what, "minterm %02x", minterm[i]);
        LONG planes = BltBitMap(&src, 4, 0, &dst, 3, 0, 20, 1, minterm[i], 1, 0);
        print_words(what, planes, dest, 4);
    }
}

static void masks_and_depths(void)
{
    static UWORD s0[1] = {0xFFFF}, s1[1] = {0xFFFF}, s2[1] = {0xFFFF}, d0[1], d1[1], d2[1];
    struct BitMap src, dst;
    UWORD result[3];
    setup(&src, 3, 2, 1, s0, s1, s2);
    setup(&dst, 3, 2, 1, d0, d1, d2);
    d0[0] = d1[0] = d2[0] = 0;
    /* Mask 0x05 selects planes 0 and 2; plane 1 stays 0 though its source is all ones. */
    LONG planes = BltBitMap(&src, 0, 0, &dst, 0, 0, 16, 1, 0xC0, 0x05, 0);
    result[0] = d0[0], result[1] = d1[0], result[2] = d2[0];
    print_words("mask 05", planes, result, 3);
    /* The destination keeps depth 3, so under a full mask only the smaller depth holds back planes
       1 and 2. */
    src.Depth = 1;
    d0[0] = d1[0] = d2[0] = 0;
    planes = BltBitMap(&src, 0, 0, &dst, 0, 0, 16, 1, 0xC0, 0xFF, 0);
    result[0] = d0[0], result[1] = d1[0], result[2] = d2[0];
    print_words("depth 1", planes, result, 3);
    /* The blit before left 0xFFFF here, which would hide a write by an empty blit. */
    d0[0] = 0;
    LONG none = BltBitMap(&src, 0, 0, &dst, 0, 0, 0, 1, 0xC0, 0xFF, 0);
    LONG negative = BltBitMap(&src, 0, 0, &dst, 0, 0, 16, -1, 0xC0, 0xFF, 0);
    result[0] = d0[0];
    printf("empty: %ld %ld, %04x\n", none, negative, result[0]);
}

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    if (!open_graphics()) return 20;
    shift_onto_itself();
    minterms();
    masks_and_depths();
    printf("blit done\n");
    return 0;
}
