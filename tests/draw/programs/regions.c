/* regions.c - region operations, printing each region as "bounds | rectangles" (the rectangles
 * as stored, relative to the bounds' corner, and "!" after one whose Prev link is wrong): a
 * rectangle cut out of a square, AND with a rectangle outside, OR of overlapping rectangles away
 * from the origin, AND cutting three rectangles, clearing everything, OR of an empty rectangle, 64
 * rectangles, and the memory ClearRegion and DisposeRegion give back. */
#include "drawtest.h"

static void show(const char *what, LONG result, const struct Region *region)
{
    char line[200];
    const struct Rectangle *b = &region->bounds;
    int at = snprintf(line, sizeof line, "%s(%ld): %d,%d-%d,%d", what, result, b->MinX, b->MinY, b->MaxX, b->MaxY);
    const struct RegionRectangle *prev = 0;
    for (const struct RegionRectangle *r = region->RegionRectangle; r; prev = r, r = r->Next) {
        at += snprintf(line + at, sizeof line - at, " | %d,%d-%d,%d%s", r->bounds.MinX, r->bounds.MinY,
                       r->bounds.MaxX, r->bounds.MaxY, r->Prev == prev ? "" : "!");
    }
    printf("%s\n", line);
}

static LONG or_rect(struct Region *region, WORD x0, WORD y0, WORD x1, WORD y1)
{
    struct Rectangle r = rect(x0, y0, x1, y1);
    return OrRectRegion(region, &r);
}

static LONG clear_rect(struct Region *region, WORD x0, WORD y0, WORD x1, WORD y1)
{
    struct Rectangle r = rect(x0, y0, x1, y1);
    return ClearRectRegion(region, &r);
}

static void and_rect(struct Region *region, WORD x0, WORD y0, WORD x1, WORD y1)
{
    struct Rectangle r = rect(x0, y0, x1, y1);
    AndRectRegion(region, &r);
}

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    if (!open_graphics()) return 20;
    struct Region *region = NewRegion();
    show("new", 0, region);
    show("or", or_rect(region, 0, 0, 9, 9), region);
    show("clear", clear_rect(region, 3, 3, 5, 5), region);
    and_rect(region, 20, 20, 30, 30);
    show("and outside", 0, region);
    or_rect(region, 10, 20, 19, 29);
    show("overlap", or_rect(region, 15, 25, 24, 34), region);
    and_rect(region, 12, 22, 17, 27);
    show("and", 0, region);
    show("clear all", clear_rect(region, -100, -100, 100, 100), region);
    show("or empty", or_rect(region, 5, 5, 4, 9), region);
    for (int i = 0; i < 64; i++) or_rect(region, 2 * i, 1, 2 * i, 1);
    int count = 0;
    for (struct RegionRectangle *r = region->RegionRectangle; r; r = r->Next) count++;
    printf("64: %d rectangles in %d,%d-%d,%d\n", count, region->bounds.MinX, region->bounds.MinY,
           region->bounds.MaxX, region->bounds.MaxY);

    ULONG before = AvailMem(0);
    struct Region *second = NewRegion();
    or_rect(second, 0, 0, 3, 3);
    or_rect(second, 10, 0, 13, 3);
    or_rect(second, 20, 0, 23, 3);
    ULONG full = AvailMem(0);
    ClearRegion(second);
    ULONG cleared = AvailMem(0);
    show("cleared", 0, second);
    DisposeRegion(second);
    printf("memory: %ld in use, %ld after ClearRegion, %ld after DisposeRegion\n", (LONG)(before - full),
           (LONG)(before - cleared), (LONG)(before - AvailMem(0)));
    DisposeRegion(region);
    return 0;
}
