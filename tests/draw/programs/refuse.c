/* refuse.c - one drawing request that stops the machine, named by the first argument. A case that
 * draws prints its cleared bitmap first, so the host can see that nothing was drawn; the region
 * cases print the region, which must be left as it was. */
#include "drawtest.h"

#define MEMF_LARGEST 0x20000UL

static struct RastPort rp;
static struct BitMap bm;
static struct TextFont font; /* refused before any of its glyphs are read */

/* Returns 0 when no bitmap can be had, and callers then skip their request. Pen 3 has a bit in
   both planes. Callers set other RastPort fields only after this returns, since the InitRastPort
   inside puts the defaults back. */
static int drawing(UBYTE mode)
{
    if (!draw_on_new_bitmap(&rp, &bm, 2, 16, 4)) return 0;
    SetAPen(&rp, 3);
    SetDrMd(&rp, mode);
    rp.Font = &font;
    return 1;
}

static void no_bitmap(void)
{
    InitRastPort(&rp);
    RectFill(&rp, 0, 0, 3, 3);
}

static void region_overflow(void)
{
    /* Fills the region with 64 one-pixel rectangles at x = 0, 2, ... 126. The gaps between them
       keep neighbours from touching, so each stays a rectangle of its own. The one at x = 200 is
       the 65th. */
    struct Region *region = NewRegion();
    for (int i = 0; i < 64; i++) {
        struct Rectangle r = rect(2 * i, 0, 2 * i, 0);
        OrRectRegion(region, &r);
    }
    printf("region %lx\n", (ULONG)region);
    struct Rectangle last = rect(200, 0, 200, 0);
    OrRectRegion(region, &last);
}

static void clip_overflow(void)
{
    static struct Region region;
    static struct RegionRectangle rects[65];
    static struct Layer layer;
    /* Links the 65 rectangles by hand, without OrRectRegion, with a null Prev on the first and a
       null Next on the last. */
    for (int i = 0; i < 65; i++) {
        rects[i].bounds = rect(i, 0, i, 0);
        rects[i].Next = i < 64 ? &rects[i + 1] : 0;
        rects[i].Prev = i ? &rects[i - 1] : 0;
    }
    region.bounds = rect(0, 0, 64, 0);
    region.RegionRectangle = rects;
    if (!drawing(JAM2)) return;
    set_layer(&layer, 0, 0, 15, 3, &region);
    rp.Layer = &layer;
    /* Pixel 0,0 lies in the bitmap, in the layer and in the first rectangle, so plain clipping
       would not drop it. */
    WritePixel(&rp, 0, 0);
}

/* Takes every free block, then asks for one RegionRectangle. */
static void no_memory(void)
{
    /* The region has to be made and printed while there is still memory for it. */
    struct Region *region = NewRegion();
    printf("region %lx\n", (ULONG)region);
    /* Takes the largest free block each time until less than 8 bytes are left in one piece. A
       RegionRectangle needs 16: two links and four words. */
    for (ULONG size; (size = AvailMem(MEMF_LARGEST)) >= 8;) AllocMem(size, 0);
    struct Rectangle r = rect(0, 0, 1, 1);
    OrRectRegion(region, &r);
}

static void line_pattern(void)
{
    if (!drawing(JAM2)) return;
    rp.LinePtrn = 0xAAAA;
    Draw(&rp, 3, 3);
}

static void draw_inversvid(void)
{
    if (drawing(JAM2 | INVERSVID)) Draw(&rp, 3, 3);
}

static void rectfill_inversvid(void)
{
    if (drawing(JAM1 | INVERSVID)) RectFill(&rp, 0, 0, 3, 3);
}

static void writepixel_inversvid(void)
{
    if (drawing(COMPLEMENT | INVERSVID)) WritePixel(&rp, 1, 1);
}

static void text_inversvid(void)
{
    if (drawing(JAM2 | INVERSVID)) Text(&rp, "A", 1);
}

static void area_pattern(void)
{
    static UWORD pattern[2] = {0xAAAA, 0x5555};
    if (!drawing(JAM2)) return;
    rp.AreaPtrn = pattern;
    /* AreaPtSz is the power of two of the pattern's height, so 1 means the two rows of pattern. */
    rp.AreaPtSz = 1;
    RectFill(&rp, 0, 0, 3, 3);
}

static void text_no_font(void)
{
    if (!drawing(JAM2)) return;
    rp.Font = 0;
    Text(&rp, "A", 1);
}

static void length_no_font(void)
{
    InitRastPort(&rp);
    printf("length %d\n", TextLength(&rp, "A", 1));
}

static void style(void)
{
    if (!drawing(JAM2)) return;
    rp.AlgoStyle = 1; /* FSF_UNDERLINED */
    Text(&rp, "A", 1);
}

static void fill(void)
{
    static UBYTE memory[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    /* The print below is reached only if this call returns; it shows 1 if the first byte was left
       alone. */
    BltClear(memory, 8, BLTCLEAR_FILL);
    printf("cleared %d\n", memory[0]);
}

static void bump(void)
{
    static struct UCopList ucl;
    static struct CopList block;
    static struct CopIns ins[2];
    block.CopIns = block.CopPtr = ins;
    block.MaxCount = 2;
    ucl.FirstCopList = ucl.CopList = &block;
    CMove(&ucl, (APTR)0xDFF180, 0x0F00);
    CBump(&ucl);
    /* This instruction takes the second and last slot, so the CBump after it brings the count to
       MaxCount with no further CopList linked. */
    CWait(&ucl, 10000, 255);
    CBump(&ucl);
    printf("bumped %d\n", block.Count);
}

/* A BitMap the program describes far beyond memory: 65534 bytes a row, 65535 rows, 8 planes. Row 100
 * of its planes lies at 0x64FF38, between chip and slow RAM. */
static struct BitMap huge;

/* Only describes the bitmap: nothing is allocated, and all eight planes share one start address. */
static void huge_bitmap(void)
{
    huge.BytesPerRow = 0xFFFE;
    huge.Rows = 0xFFFF;
    huge.Depth = 8;
    for (int p = 0; p < 8; p++) huge.Planes[p] = (PLANEPTR)0x10000;
    InitRastPort(&rp);
    rp.BitMap = &huge;
}

static void setrast_huge(void)
{
    huge_bitmap();
    SetRast(&rp, 1);
}

static void rectfill_huge(void)
{
    huge_bitmap();
    RectFill(&rp, 0, 100, 15, 100);
}

static void draw_huge(void)
{
    huge_bitmap();
    Move(&rp, 0, 0);
    /* The line starts in chip RAM and leaves it on the way: at x = 0 row 31 lies at 0x1FFFC2, row
       32 at 0x20FFC0. */
    Draw(&rp, 0, 100);
}

static void readpixel_huge(void)
{
    huge_bitmap();
    ReadPixel(&rp, 0, 100);
}

static void writepixel_huge(void)
{
    huge_bitmap();
    WritePixel(&rp, 0, 100);
}

static void copymem_huge(void)
{
    /* In 32 bits the source's end wraps: 0x2000 + 0xFFFFFFFF gives 0x1FFF, below its start. */
    CopyMem((APTR)0x2000, (APTR)0x3000, 0xFFFFFFFFUL);
    printf("copied\n");
}

static void copymem_wrap(void)
{
    /* The first 16 bytes lie below 0x200000, the other 16 from there on. The size is a multiple of
       four, as CopyMemQuick requires. */
    CopyMemQuick((APTR)0x1FFFF0, (APTR)0x1000, 32); /* the source runs past chip RAM's end */
    printf("copied\n");
}

static void bltclear_huge(void)
{
    /* Without BLTCLEAR_ROWS the size is a plain byte count; only the first 0x100 bytes lie below
       0xC80000. */
    BltClear((PLANEPTR)0xC7FF00, 0x10000, 0);
    printf("cleared 0\n");
}

static void blit_huge(void)
{
    static struct BitMap small;
    huge_bitmap();
    if (!make_bitmap(&small, 1, 16, 1)) return;
    /* The source is a real one-row bitmap, so only the destination row is out of reach. */
    BltBitMap(&small, 0, 0, &huge, 0, 100, 16, 1, 0xC0, 0x01, 0);
}

static void glyphs_outside(void)
{
    static UWORD space[2] = {8, 8};
    /* The high word is the glyph's bit offset and the low word its width: 0 and 8 here. Row 0 is
       read at 0x1FFFFE, row 1 already at 0x2000FE. */
    static ULONG location[2] = {8, 8};
    if (!drawing(JAM1)) return;
    font.tf_YSize = 4;
    font.tf_LoChar = 'A', font.tf_HiChar = 'A';
    font.tf_CharData = (APTR)0x1FFFFE; /* four rows of 256 bytes from there run past chip RAM */
    font.tf_Modulo = 256;
    font.tf_CharLoc = location;
    font.tf_CharSpace = space;
    Move(&rp, 0, 0);
    Text(&rp, "A", 1);
}

static const struct {
    const char *name;
    void (*run)(void);
} cases[] = {
    {"nobitmap", no_bitmap},
    {"region", region_overflow},
    {"clip", clip_overflow},
    {"memory", no_memory},
    {"pattern", line_pattern},
    {"draw-inversvid", draw_inversvid},
    {"rectfill-inversvid", rectfill_inversvid},
    {"writepixel-inversvid", writepixel_inversvid},
    {"text-inversvid", text_inversvid},
    {"areaptrn", area_pattern},
    {"text-nofont", text_no_font},
    {"length-nofont", length_no_font},
    {"style", style},
    {"fill", fill},
    {"cbump", bump},
    {"setrast-huge", setrast_huge},
    {"rectfill-huge", rectfill_huge},
    {"draw-huge", draw_huge},
    {"readpixel-huge", readpixel_huge},
    {"writepixel-huge", writepixel_huge},
    {"copymem-huge", copymem_huge},
    {"copymem-wrap", copymem_wrap},
    {"bltclear-huge", bltclear_huge},
    {"blit-huge", blit_huge},
    {"glyphs-outside", glyphs_outside},
};

/* Returns 20 without graphics and 10 for an unknown name. 0 means only that the case returned,
   which it also does when its bitmap could not be made. */
int main(const char *args, ULONG length)
{
    if (!open_graphics()) return 20;
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        if (first_word(args, length, cases[i].name, 0)) {
            cases[i].run();
            return 0;
        }
    }
    return 10;
}
