/* pixels.c - pixels, lines, fills and blits into RastPorts, one group named by the first argument;
 * the program pauses after each step while the host reads the bitmap:
 *   lines: Draw's steps in every direction, clipped at the bitmap's edges; COMPLEMENT twice;
 *   pens: the mask, SetRast, empty RectFills, the draw modes, WritePixel and ReadPixel;
 *   layer: a layer's offset, its bounds, its ClipRegion and bounds beyond the bitmap;
 *   blit: BltClear in both forms, and BltBitMapRastPort with minterms into a layer-clipped
 *         RastPort and onto its own bitmap. */
#include "drawtest.h"

static struct RastPort rp;
static struct BitMap bm;

static void line(WORD x0, WORD y0, WORD x1, WORD y1)
{
    Move(&rp, x0, y0);
    Draw(&rp, x1, y1);
}

static int lines(void)
{
    if (!draw_on_new_bitmap(&rp, &bm, 2, 16, 6)) return 20;
    SetAPen(&rp, 1);
    line(0, 0, 3, 1);
    printf("cp %d %d\n", rp.cp_x, rp.cp_y);
    pause_for_host("flat");
    SetAPen(&rp, 2);
    line(0, 5, 1, 2);     /* steep, upwards */
    line(5, 5, 5, 5);     /* one point */
    line(12, 3, 20, 3);   /* past the right edge: not into the next row */
    SetAPen(&rp, 3);
    line(14, -2, 14, 1);  /* from above the top */
    line(-3, 4, 3, 4);    /* from the left of the left edge */
    pause_for_host("more");
    SetDrMd(&rp, COMPLEMENT);
    line(0, 0, 15, 5);
    pause_for_host("complement");
    line(0, 0, 15, 5);
    pause_for_host("complement twice");
    return 0;
}

static int pens(void)
{
    if (!draw_on_new_bitmap(&rp, &bm, 3, 16, 4)) return 20;
    rp.Mask = 0x01;
    SetRast(&rp, 6);
    SetAPen(&rp, 3);
    RectFill(&rp, 1, 1, 4, 2);
    RectFill(&rp, 6, 0, 3, 3); /* xmax < xmin */
    RectFill(&rp, 8, 3, 9, 2); /* ymax < ymin */
    pause_for_host("mask");
    rp.Mask = 0xFF;
    SetAPen(&rp, 1);
    SetDrMd(&rp, JAM1);
    RectFill(&rp, 0, 0, 1, 0);
    SetDrMd(&rp, COMPLEMENT);
    RectFill(&rp, 0, 0, 3, 0);
    SetDrMd(&rp, JAM2);
    rp.Mask = 0x05;
    SetAPen(&rp, 0);
    RectFill(&rp, 12, 0, 15, 0);
    rp.Mask = 0xFF;
    SetAPen(&rp, 5);
    LONG written = WritePixel(&rp, 15, 3), right = WritePixel(&rp, 16, 0);
    printf("pixels: %ld %ld, read %ld %ld, outside %ld %ld %ld %ld\n", written, right, (LONG)ReadPixel(&rp, 15, 3),
           (LONG)ReadPixel(&rp, 1, 1), (LONG)ReadPixel(&rp, 16, 0), (LONG)ReadPixel(&rp, 0, 4),
           (LONG)ReadPixel(&rp, -1, 0), (LONG)ReadPixel(&rp, 0, -1));
    pause_for_host("modes");
    return 0;
}

static int layer(void)
{
    static struct Layer l;
    if (!draw_on_new_bitmap(&rp, &bm, 2, 16, 8)) return 20;
    set_layer(&l, 4, 2, 11, 5, 0);
    rp.Layer = &l;
    SetAPen(&rp, 1);
    LONG inside = WritePixel(&rp, 0, 0), right = WritePixel(&rp, 8, 0), left = WritePixel(&rp, -1, 0);
    printf("bounds: write %ld %ld %ld, read %ld %ld %ld\n", inside, right, left, (LONG)ReadPixel(&rp, 0, 0),
           (LONG)ReadPixel(&rp, 8, 0), (LONG)ReadPixel(&rp, 0, 4));
    SetAPen(&rp, 2);
    RectFill(&rp, 2, 1, 100, 100);
    pause_for_host("bounds");

    struct Region *region = NewRegion();
    struct Rectangle a = rect(0, 0, 1, 3), b = rect(5, 1, 7, 2);
    OrRectRegion(region, &a);
    OrRectRegion(region, &b);
    l.ClipRegion = region;
    SetRast(&rp, 3); /* the whole layer: no region */
    SetAPen(&rp, 1);
    RectFill(&rp, 0, 0, 7, 3);
    printf("region: write %ld, read %ld %ld\n", WritePixel(&rp, 3, 0), (LONG)ReadPixel(&rp, 3, 0),
           (LONG)ReadPixel(&rp, 6, 2));
    pause_for_host("region");

    /* A layer hanging over the bitmap's bottom-right corner, then over its top-left corner. */
    set_layer(&l, 12, 6, 30, 20, 0);
    SetRast(&rp, 0);
    SetAPen(&rp, 2);
    RectFill(&rp, 0, 0, 100, 100);
    LONG beyond = WritePixel(&rp, 4, 0);
    set_layer(&l, -4, -2, 3, 1, 0);
    SetAPen(&rp, 1);
    LONG corner = WritePixel(&rp, 4, 2), outside = WritePixel(&rp, 0, 0);
    RectFill(&rp, 5, 3, 6, 3);
    printf("edges: write %ld %ld %ld\n", beyond, corner, outside);
    pause_for_host("edges");
    DisposeRegion(region);
    return 0;
}

static void print_bytes(const char *what, const UBYTE *bytes, int n)
{
    char text[80];
    int at = 0;
    for (int i = 0; i < n; i++) at += snprintf(text + at, sizeof text - at, "%02x", bytes[i]);
    printf("%s: %s\n", what, text);
}

static int blit(void)
{
    static UBYTE memory[20];
    static UBYTE source0[4] = {0xF0, 0, 0x33, 0}, source1[4] = {0xCC, 0, 0x0F, 0};
    static struct BitMap src;
    static struct RastPort plain;
    static struct Layer l;
    memset(memory, 0xFF, sizeof memory);
    BltClear(memory, 6, 1);
    BltClear(memory + 8, 2 << 16 | 3, BLTCLEAR_ROWS);
    print_bytes("clear", memory, sizeof memory);

    InitBitMap(&src, 2, 16, 2);
    src.Planes[0] = source0, src.Planes[1] = source1;
    if (!draw_on_new_bitmap(&plain, &bm, 3, 16, 4)) return 20;
    SetRast(&plain, 4);
    rp = plain;
    struct Region *region = NewRegion();
    struct Rectangle all = rect(0, 0, 9, 1), hole = rect(4, 0, 5, 0);
    OrRectRegion(region, &all);
    ClearRectRegion(region, &hole);
    set_layer(&l, 3, 1, 12, 2, region);
    rp.Layer = &l;
    BltBitMapRastPort(&src, 0, 0, &rp, 1, 0, 8, 2, 0xC0);
    pause_for_host("copy");
    rp.Mask = 0x03;
    BltBitMapRastPort(&src, 0, 0, &rp, -2, 1, 8, 1, 0x60);
    pause_for_host("xor");
    BltBitMapRastPort(&bm, 4, 1, &plain, 5, 1, 8, 1, 0xC0); /* onto itself, one pixel right */
    BltBitMapRastPort(&src, 0, 0, &plain, 0, 0, 0, 2, 0x30);
    BltBitMapRastPort(&src, 0, 0, &plain, 0, 0, 4, -1, 0x30);
    pause_for_host("shift");
    DisposeRegion(region);
    return 0;
}

int main(const char *args, ULONG length)
{
    if (!open_graphics()) return 20;
    if (first_word(args, length, "lines", 0)) return lines();
    if (first_word(args, length, "pens", 0)) return pens();
    if (first_word(args, length, "layer", 0)) return layer();
    if (first_word(args, length, "blit", 0)) return blit();
    return 10;
}
