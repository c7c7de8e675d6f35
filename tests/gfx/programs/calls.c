/* calls.c - graphics calls without a display: sprite reservation and control words, colour maps,
 * rasters and copper lists given back to the allocator at their sizes, InitBitMap, InitRastPort,
 * InitView and InitVPort on dirty memory, SetChipRev, WaitTOF and VBeamPos. One line each. */
#include "gfxtest.h"

/* Each group of graphics calls prints what the calls returned and what they left in memory. The
   allocation checks compare free chip memory before and after a call, so nothing else may allocate
   between two chip() readings. The init checks fill a structure with a marker byte first, which
   shows the fields a call leaves alone. No View is loaded here: copper lists are compiled, read
   and freed, but not displayed. */
#define GFX_BYTE(offset) (((volatile UBYTE *)GfxBase)[offset])

static void sprites(void)
{
    static struct SimpleSprite s, t;
    /* The three calls run in this order on the same structure, so s.num ends as the sprite the
       last one picked, 2. */
    LONG a = GetSprite(&s, 0), b = GetSprite(&s, 1), c = GetSprite(&s, -1);
    LONG taken = GetSprite(&t, 1), eight = GetSprite(&t, 8);
    LONG rest[6];
    /* Sprites 3 to 7 are still free, so five requests succeed and the sixth returns -1. */
    for (int i = 0; i < 6; i++) rest[i] = GetSprite(&t, -1);
    FreeSprite(4);
    LONG again = GetSprite(&t, -1);
    printf("sprites: %ld %ld %ld num %u, taken %ld %ld, rest %ld %ld %ld %ld %ld %ld, freed %ld num %u, "
           "reserved %02x\n",
           a, b, c, s.num, taken, eight, rest[0], rest[1], rest[2], rest[3], rest[4], rest[5], again, t.num,
           GFX_BYTE(0xA6));

    static UWORD data[2 + 2 + 2];
    /* An instruction is a register word and a data word, and each sprite has two of them for its
       pointer. Sprite 0's halves are words 5 and 7, so sprite 2's are 5 + 4 * 2 = 13 and 15. */
    volatile UWORD *copinit = *(UWORD **)((UBYTE *)GfxBase + 0x26); /* GfxBase->copinit */
    static struct ViewPort vp;
    s.x = 10, s.y = 20, s.height = 5;
    ChangeSprite(0, &s, data); /* sprite 2, no ViewPort, no View loaded */
    printf("changesprite: copinit %04x %04x at %lx, control %04x %04x\n", copinit[13], copinit[15], (ULONG)data,
           data[0], data[1]);
    s.height = 10;
    /* The stop line is at least 250 + 10 = 260, which no longer fits in eight bits and needs its
       ninth bit in the second control word. */
    MoveSprite(0, &s, 301, 250);
    printf("movesprite: %u %u, control %04x %04x\n", s.x, s.y, data[0], data[1]);
    InitVPort(&vp);
    vp.DxOffset = 3, vp.DyOffset = 4;
    /* The position now counts from the ViewPort's corner: 7 + 3 = 10 across and 6 + 4 = 10 down. */
    MoveSprite(&vp, &s, 7, 6);
    printf("movesprite in a viewport: control %04x %04x\n", data[0], data[1]);
}

static void colours(void)
{
    static struct ViewPort vp;
    static const UWORD table[6] = {0x111, 0x222, 0x333, 0x444, 0x555, 0x666};
    InitVPort(&vp);
    vp.ColorMap = GetColorMap(4);
    ULONG cleared = GetRGB4(vp.ColorMap, 1);
    /* Six colours are offered to a map of four, so the last two have to be dropped. Without a
       compiled copper list only the ColorMap changes. */
    LoadRGB4(&vp, table, 6);
    SetRGB4(&vp, 2, 0xA, 0xB, 0xC);
    SetRGB4(&vp, 36, 0xF, 0xF, 0xF); /* entry 4, past Count */
    /* An entry out of range reads as -1, hence the casts to LONG for those two. */
    printf("rgb4: %lx, %lx %lx %lx, past %ld, none %ld, count %u\n", cleared, GetRGB4(vp.ColorMap, 1),
           GetRGB4(vp.ColorMap, 2), GetRGB4(vp.ColorMap, 3), (LONG)GetRGB4(vp.ColorMap, 4),
           (LONG)GetRGB4(0, 0), vp.ColorMap->Count);
    FreeColorMap(vp.ColorMap);
}

/* A colour set after the list was compiled with a smaller ColorMap has no MOVE to patch: the
 * instruction in its place (DIWSTRT here) stays. */
static void colour_not_compiled(void)
{
    static struct View view;
    static struct ViewPort vp;
    static struct RasInfo ri;
    static struct BitMap bm;
    InitView(&view);
    InitVPort(&vp);
    InitBitMap(&bm, 1, 320, 16);
    ri.BitMap = &bm;
    vp.RasInfo = &ri;
    vp.DWidth = 320, vp.DHeight = 16;
    vp.ColorMap = GetColorMap(2);
    MakeVPort(&view, &vp);
    /* The larger map goes in without another MakeVPort, so colour 2 exists in the map but not in
       the list. */
    vp.ColorMap = GetColorMap(4);
    SetRGB4(&vp, 2, 0xA, 0xB, 0xC);
    const UWORD *list = vp.DspIns->CopLStart;
    printf("not compiled: %lx, in its place %04x %04x\n", GetRGB4(vp.ColorMap, 2), list[6], list[7]);
}

/* This is the total free, not the largest chunk, so differences are right even when memory is
   fragmented. */
static ULONG chip(void) { return AvailMem(MEMF_CHIP); }

/* What allocations took from chip memory and what their release gave back. */
static void sizes(void)
{
    static struct View view;
    static struct ViewPort vp, vp2;
    static struct RasInfo ri;
    static struct BitMap bm;

    ULONG start = chip();
    struct ColorMap *cm = GetColorMap(32);
    ULONG taken = start - chip();
    start = chip();
    FreeColorMap(cm);
    printf("colormap: %lu %lu\n", taken, chip() - start);

    start = chip();
    /* 321 pixels round up to 42 bytes a row, 294 for seven rows, which the allocator rounds to
       296. */
    PLANEPTR raster = AllocRaster(321, 7);
    taken = start - chip();
    start = chip();
    FreeRaster(raster, 321, 7);
    /* The huge raster would need about 512 MB. A failed request takes nothing, so it cannot
       disturb the chip() reading in the same argument list. */
    printf("raster: %lu %lu, huge %lx\n", taken, chip() - start, (ULONG)AllocRaster(0xFFFF, 0xFFFF));

    InitView(&view);
    InitVPort(&vp);
    view.ViewPort = &vp;
    InitBitMap(&bm, 1, 320, 16);
    /* A made-up address is enough because the plane is only compiled into the list; a real raster
       is not needed. */
    bm.Planes[0] = (PLANEPTR)0x10000;
    ri.BitMap = &bm;
    vp.RasInfo = &ri;
    vp.DWidth = 320, vp.DHeight = 16;
    start = chip();
    ULONG made = MakeVPort(&view, &vp);
    ULONG coplists = start - chip();
    /* Read now, because FreeVPortCopLists below releases the list that DspIns points to. */
    WORD count = vp.DspIns->Count;

    /* The View's list: made, made again in place, then regrown for a second ViewPort. */
    start = chip();
    ULONG merged = MrgCop(&view);
    ULONG first = start - chip();
    start = chip();
    MrgCop(&view);
    ULONG again = start - chip();
    /* Copied before vp.Next is set, or vp2 would link to itself and the chain would never end. */
    vp2 = vp;
    /* The copy still points at vp's list; cleared, it makes MakeVPort build a separate one for
       vp2. */
    vp2.DspIns = 0;
    vp.Next = &vp2;
    MakeVPort(&view, &vp2);
    start = chip();
    MrgCop(&view);
    printf("mrgcop: %lu %lu %lu, result %lu, max %d\n", first, again, start - chip(), merged,
           view.LOFCprList->MaxCount);
    /* Freed before start is read again, so the next figures cover vp's lists alone. */
    FreeVPortCopLists(&vp2);

    start = chip();
    FreeVPortCopLists(&vp);
    printf("coplists: %lu %lu, result %lu, count %d, dspins %lx\n", coplists, chip() - start, made, count,
           (ULONG)vp.DspIns);
}

/* Counts the bytes equal to value from offset from up to, but not including, to. */
static int fill_count(const UBYTE *p, int from, int to, UBYTE value)
{
    int n = 0;
    for (int i = from; i < to; i++) n += p[i] == value;
    return n;
}

static void inits(void)
{
    static struct BitMap bm;
    static struct RastPort rp;
    static struct View view;
    static struct ViewPort vp;

    memset(&bm, 0x55, sizeof bm);
    InitBitMap(&bm, 3, 321, 9);
    printf("bitmap: %u %u %u %u %u, plane %lx\n", bm.BytesPerRow, bm.Rows, bm.Flags, bm.Depth, bm.pad,
           (ULONG)bm.Planes[0]);

    for (int i = 0; i < 2; i++) {
        memset(&rp, 0xAA, sizeof rp);
        InitRastPort(&rp);
    }
    /* The first 78 bytes are searched for zeros and the rest for the 0xAA filler, which shows how
       far InitRastPort writes. The pens are cast because a signed -1 would print as ffffffff. */
    printf("rastport: mask %02x fg %02x bg %02x aol %02x mode %d pattern %04x font %lx, zeros %d, kept %d\n", rp.Mask,
           (UBYTE)rp.FgPen, (UBYTE)rp.BgPen, (UBYTE)rp.AOlPen, rp.DrawMode, rp.LinePtrn, (ULONG)rp.Font,
           fill_count((UBYTE *)&rp, 0, 78, 0), fill_count((UBYTE *)&rp, 78, sizeof rp, 0xAA));

    memset(&view, 0xAA, sizeof view);
    InitView(&view);
    memset(&vp, 0xAA, sizeof vp);
    InitVPort(&vp);
    printf("initview: dy %d dx %d zeros %d; initvport: priorities %02x zeros %d\n", view.DyOffset, view.DxOffset,
           fill_count((UBYTE *)&view, 0, sizeof view, 0), vp.SpritePriorities,
           fill_count((UBYTE *)&vp, 0, sizeof vp, 0));
}

static ULONG tod(void)
{
    volatile UBYTE *ciab = (volatile UBYTE *)0xBFD000;
    ULONG high = ciab[0xA00]; /* latches the rest until the low byte is read */
    /* Read in its own statement because the operands of | have no fixed order, and the low byte
       must come last. */
    ULONG mid = ciab[0x900];
    return high << 16 | mid << 8 | ciab[0x800];
}

static void frames(void)
{
    WaitTOF();
    while (VBeamPos() < 100) continue;
    LONG from = VBeamPos();
    ULONG start = tod();
    WaitTOF();
    ULONG end = tod();
    LONG to = VBeamPos();
    /* The counter has 24 bits, so the mask keeps the difference right when it wraps: 0x000010 -
       0xFFFFF0 gives 0x20. */
    printf("waittof: from %ld to %ld, %lu lines\n", from, to, (end - start) & 0xFFFFFF);
}

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    if (!open_graphics()) return 20;
    sprites();
    colours();
    colour_not_compiled();
    sizes();
    inits();
    /* Kept before SetChipRev changes the byte, so both values can be printed. */
    UBYTE old_bits = GFX_BYTE(0xEC);
    ULONG rev = SetChipRev(SETCHIPREV_BEST);
    printf("chiprev: %lx, bits %02x then %02x, memtype %u\n", rev, old_bits, GFX_BYTE(0xEC), GFX_BYTE(0xED));
    /* These print nothing and only have to return. The blitter must be given back, or the next
       owner would wait forever. */
    OwnBlitter();
    WaitBlit();
    DisownBlitter();
    frames();
    printf("calls done\n");
    return 0;
}
