/* drawtest.h - what the drawing test programs add to the graphics programs' helpers: a RastPort on
 * a cleared bitmap, announced to the host, and a Layer built by hand, of which drawing reads only
 * the bounds and the ClipRegion. */
#ifndef DRAWTEST_H
#define DRAWTEST_H

#include "../../gfx/programs/gfxtest.h"

/* A RastPort drawing into a new cleared bitmap of depth x width x height; prints "bitmap <address>"
 * so that the host can read the picture at each pause. */
static inline int draw_on_new_bitmap(struct RastPort *rp, struct BitMap *bm, int depth, int width, int height)
{
    if (!make_bitmap(bm, depth, width, height)) return 0;
    InitRastPort(rp);
    rp->BitMap = bm;
    printf("bitmap %lx\n", (ULONG)bm);
    return 1;
}

static inline void set_layer(struct Layer *layer, WORD min_x, WORD min_y, WORD max_x, WORD max_y,
                             struct Region *clip)
{
    memset(layer, 0, sizeof *layer);
    layer->bounds.MinX = min_x, layer->bounds.MinY = min_y;
    layer->bounds.MaxX = max_x, layer->bounds.MaxY = max_y;
    layer->ClipRegion = clip;
}

static inline struct Rectangle rect(WORD min_x, WORD min_y, WORD max_x, WORD max_y)
{
    struct Rectangle r = {min_x, min_y, max_x, max_y};
    return r;
}

#endif
