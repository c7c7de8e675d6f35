/* graphics.h - graphics.library calls through GfxBase (the program opens the library). */
#ifndef AMIGA_GRAPHICS_H
#define AMIGA_GRAPHICS_H

#include <amiga/calls.h>
#include <amiga/lvo_graphics.h>

/* Gives C code typed calls to graphics.library for drawing, blitting, sprites, regions and
   building displays. GfxBase must hold the opened library before the first call; kit.c only
   provides the variable. A display made by hand passes through several stubs in order: InitView,
   InitVPort and InitBitMap prepare the structures, MakeVPort builds the copper lists of one
   ViewPort, MrgCop merges them for the View, and LoadView shows the result. Drawing calls work
   through a RastPort instead, which InitRastPort prepares before its BitMap is set. The structures
   themselves come from graphics_types.h. */
extern struct Library *GfxBase;

/* The register in each group decides where an argument goes, so C order need not follow register
   order: Text has its RastPort first but in a1, with the string in a0. BltBitMap fills d0 to d7 as
   well as a0 to a2; a minterm of 0xC0 makes it a plain copy. Blits may still be running when a
   call returns, so WaitBlit comes before the CPU touches or frees the memory. FreeRaster needs the
   same width and height as AllocRaster. With BLTCLEAR_ROWS, byteCount packs rows above bytes per
   row: 200 rows of 40 bytes is 200 << 16 | 40, or 13107240. */
AMIGA_FN(LONG, BltBitMap, GfxBase, (struct BitMap *, srcBitMap, a0), (LONG, xSrc, d0), (LONG, ySrc, d1),
         (struct BitMap *, destBitMap, a1), (LONG, xDest, d2), (LONG, yDest, d3), (LONG, xSize, d4), (LONG, ySize, d5),
         (ULONG, minterm, d6), (ULONG, mask, d7), (PLANEPTR, tempA, a2))
AMIGA_FN(WORD, TextLength, GfxBase, (struct RastPort *, rp, a1), (CONST_STRPTR, string, a0), (ULONG, count, d0))
AMIGA_FN(LONG, Text, GfxBase, (struct RastPort *, rp, a1), (CONST_STRPTR, string, a0), (ULONG, count, d0))
AMIGA_FN(LONG, SetFont, GfxBase, (struct RastPort *, rp, a1), (struct TextFont *, textFont, a0))
AMIGA_FN(void, LoadRGB4, GfxBase, (struct ViewPort *, vp, a0), (const UWORD *, colors, a1), (LONG, count, d0))
AMIGA_FN(void, InitRastPort, GfxBase, (struct RastPort *, rp, a1))
AMIGA_FN(void, InitVPort, GfxBase, (struct ViewPort *, vp, a0))
AMIGA_FN(ULONG, MrgCop, GfxBase, (struct View *, view, a1))
AMIGA_FN(ULONG, MakeVPort, GfxBase, (struct View *, view, a0), (struct ViewPort *, vp, a1))
AMIGA_FN(void, LoadView, GfxBase, (struct View *, view, a1))
AMIGA_FN0(void, WaitBlit, GfxBase)
AMIGA_FN(void, SetRast, GfxBase, (struct RastPort *, rp, a1), (ULONG, pen, d0))
AMIGA_FN(void, Move, GfxBase, (struct RastPort *, rp, a1), (LONG, x, d0), (LONG, y, d1))
AMIGA_FN(void, Draw, GfxBase, (struct RastPort *, rp, a1), (LONG, x, d0), (LONG, y, d1))
AMIGA_FN0(void, WaitTOF, GfxBase)
AMIGA_FN(void, SetRGB4, GfxBase, (struct ViewPort *, vp, a0), (LONG, index, d0), (ULONG, red, d1), (ULONG, green, d2),
         (ULONG, blue, d3))
AMIGA_FN(void, BltClear, GfxBase, (PLANEPTR, memBlock, a1), (ULONG, byteCount, d0), (ULONG, flags, d1))
AMIGA_FN(void, RectFill, GfxBase, (struct RastPort *, rp, a1), (LONG, xMin, d0), (LONG, yMin, d1), (LONG, xMax, d2),
         (LONG, yMax, d3))
AMIGA_FN(ULONG, ReadPixel, GfxBase, (struct RastPort *, rp, a1), (LONG, x, d0), (LONG, y, d1))
AMIGA_FN(LONG, WritePixel, GfxBase, (struct RastPort *, rp, a1), (LONG, x, d0), (LONG, y, d1))
AMIGA_FN(void, SetAPen, GfxBase, (struct RastPort *, rp, a1), (ULONG, pen, d0))
AMIGA_FN(void, SetBPen, GfxBase, (struct RastPort *, rp, a1), (ULONG, pen, d0))
AMIGA_FN(void, SetDrMd, GfxBase, (struct RastPort *, rp, a1), (ULONG, drawMode, d0))
AMIGA_FN(void, InitView, GfxBase, (struct View *, view, a1))
AMIGA_FN(void, CBump, GfxBase, (struct UCopList *, copList, a1))
AMIGA_FN(void, CMove, GfxBase, (struct UCopList *, copList, a1), (APTR, destination, d0), (LONG, data, d1))
AMIGA_FN(void, CWait, GfxBase, (struct UCopList *, copList, a1), (LONG, v, d0), (LONG, h, d1))
AMIGA_FN0(LONG, VBeamPos, GfxBase)
AMIGA_FN(void, InitBitMap, GfxBase, (struct BitMap *, bitMap, a0), (LONG, depth, d0), (LONG, width, d1), (LONG, height, d2))
AMIGA_FN(WORD, GetSprite, GfxBase, (struct SimpleSprite *, sprite, a0), (LONG, num, d0))
AMIGA_FN(void, FreeSprite, GfxBase, (LONG, num, d0))
AMIGA_FN(void, ChangeSprite, GfxBase, (struct ViewPort *, vp, a0), (struct SimpleSprite *, sprite, a1), (APTR, newData, a2))
AMIGA_FN(void, MoveSprite, GfxBase, (struct ViewPort *, vp, a0), (struct SimpleSprite *, sprite, a1), (LONG, x, d0),
         (LONG, y, d1))
AMIGA_FN0(void, OwnBlitter, GfxBase)
AMIGA_FN0(void, DisownBlitter, GfxBase)
AMIGA_FN(PLANEPTR, AllocRaster, GfxBase, (ULONG, width, d0), (ULONG, height, d1))
AMIGA_FN(void, FreeRaster, GfxBase, (PLANEPTR, p, a0), (ULONG, width, d0), (ULONG, height, d1))
AMIGA_FN(void, AndRectRegion, GfxBase, (struct Region *, region, a0), (const struct Rectangle *, rectangle, a1))
AMIGA_FN(BOOL, OrRectRegion, GfxBase, (struct Region *, region, a0), (const struct Rectangle *, rectangle, a1))
AMIGA_FN0(struct Region *, NewRegion, GfxBase)
AMIGA_FN(BOOL, ClearRectRegion, GfxBase, (struct Region *, region, a0), (const struct Rectangle *, rectangle, a1))
AMIGA_FN(void, ClearRegion, GfxBase, (struct Region *, region, a0))
AMIGA_FN(void, DisposeRegion, GfxBase, (struct Region *, region, a0))
AMIGA_FN(void, FreeVPortCopLists, GfxBase, (struct ViewPort *, vp, a0))
AMIGA_FN(struct ColorMap *, GetColorMap, GfxBase, (LONG, entries, d0))
AMIGA_FN(void, FreeColorMap, GfxBase, (struct ColorMap *, colorMap, a0))
AMIGA_FN(ULONG, GetRGB4, GfxBase, (struct ColorMap *, colorMap, a0), (LONG, entry, d0))
AMIGA_FN(void, BltBitMapRastPort, GfxBase, (const struct BitMap *, srcBitMap, a0), (LONG, xSrc, d0), (LONG, ySrc, d1),
         (struct RastPort *, destRP, a1), (LONG, xDest, d2), (LONG, yDest, d3), (LONG, xSize, d4), (LONG, ySize, d5),
         (ULONG, minterm, d6))
AMIGA_FN(ULONG, SetChipRev, GfxBase, (ULONG, want, d0))

#endif
