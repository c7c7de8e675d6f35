/* gfxtest.h - what the graphics test programs share: graphics.library opened into the kit's
 * GfxBase, the words of the argument line, bitmaps on rasters, one-plane ViewPorts, and pauses in which the host looks
 * at the machine. */
#ifndef GFXTEST_H
#define GFXTEST_H

#include <kit.h>
#include <amiga/graphics.h>
#include <amiga/graphics_types.h>

#define MEMF_CHIP 2UL
#define MEMF_CLEAR 0x10000UL

static inline int open_graphics(void)
{
    GfxBase = OpenLibrary("graphics.library", 39);
    return GfxBase != 0;
}

/* Prints "pause <what> <address>" and sleeps a frame at a time until the host writes a non-zero
 * long at that address. */
static inline void pause_for_host(const char *what)
{
    static volatile ULONG go;
    go = 0;
    printf("pause %s %lx\n", what, (ULONG)&go);
    while (!go) WaitTOF();
}

static inline LONG number(const char *text)
{
    LONG n = 0;
    while (*text == ' ') text++;
    while (*text >= '0' && *text <= '9') n = n * 10 + (*text++ - '0');
    return n;
}

/* A bitmap of `depth` planes of width x height from AllocRaster, cleared by the CPU. */
static inline int make_bitmap(struct BitMap *bm, int depth, int width, int height)
{
    InitBitMap(bm, depth, width, height);
    for (int p = 0; p < depth; p++) {
        bm->Planes[p] = AllocRaster(width, height);
        if (!bm->Planes[p]) return 0;
        memset(bm->Planes[p], 0, (ULONG)bm->BytesPerRow * height);
    }
    return 1;
}

/* A ViewPort of one plane, 320 wide, at vertical offset `top`, with colours c0 and c1 in its
 * ColorMap, every pixel in pen 1 when `filled`. */
static inline int one_plane_vport(struct ViewPort *vp, struct RasInfo *ri, struct BitMap *bm, int top, int height,
                                  UWORD c0, UWORD c1, int filled)
{
    InitVPort(vp);
    if (!make_bitmap(bm, 1, 320, height)) return 0;
    if (filled) memset(bm->Planes[0], 0xFF, (ULONG)bm->BytesPerRow * height);
    ri->BitMap = bm;
    vp->RasInfo = ri;
    vp->DWidth = 320;
    vp->DHeight = height;
    vp->DyOffset = top;
    vp->ColorMap = GetColorMap(2);
    SetRGB4(vp, 0, c0 >> 8, c0 >> 4 & 15, c0 & 15);
    SetRGB4(vp, 1, c1 >> 8, c1 >> 4 & 15, c1 & 15);
    return 1;
}

#endif
