/* long.c - calls whose work takes more than a frame of machine time: a CopyMem of 950,000 bytes, an
 * AllocVec of 1,000,000 cleared bytes, a SetRast of eight planes of 1280 x 600 and a Text of one
 * glyph 1024 pixels wide and 600 rows high over it. Each prints the frames CIA-A's time-of-day
 * counter (which counts frames) went on by during the call, and whether the memory came out
 * right. */
#include "drawtest.h"

#define MEMF_LARGEST 0x20000UL
#define COPIED 950000UL

static ULONG frames(void)
{
    volatile UBYTE *cia = (volatile UBYTE *)0xBFE801;
    ULONG high = cia[0x200], middle = cia[0x100]; /* reading the high byte latches the counter */
    return high << 16 | middle << 8 | cia[0];
}

static void copy(void)
{
    const ULONG size = AvailMem(MEMF_LARGEST);
    UBYTE *block = AllocMem(size, 0);
    if (!block || size < 2 * COPIED) return;
    for (ULONG i = 0; i < COPIED; i++) block[i] = (UBYTE)(i * 7);
    const ULONG before = frames();
    CopyMem(block, block + COPIED, COPIED);
    const ULONG after = frames();
    int ok = 1;
    for (ULONG i = 0; i < COPIED; i += 997) ok &= block[COPIED + i] == (UBYTE)(i * 7);
    ok &= block[2 * COPIED - 1] == (UBYTE)((COPIED - 1) * 7);
    printf("copy frames %lu %s\n", after - before, ok ? "ok" : "wrong");
    FreeMem(block, size);
}

#define CLEARED 1000000UL
#define MEMF_CLEAR 0x10000UL

static void clear(void)
{
    UBYTE *block = AllocVec(CLEARED, 0);
    if (!block) return;
    for (ULONG i = 0; i < CLEARED; i++) block[i] = 0xFF;
    FreeVec(block);
    const ULONG before = frames();
    UBYTE *again = AllocVec(CLEARED, MEMF_CLEAR);
    const ULONG after = frames();
    int ok = again == block && again[CLEARED - 1] == 0;
    for (ULONG i = 0; ok && i < CLEARED; i += 997) ok &= again[i] == 0;
    printf("clear frames %lu %s\n", after - before, ok ? "ok" : "wrong");
    FreeVec(again);
}

static struct RastPort rp;
static struct BitMap bm;

static void fill(void)
{
    if (!draw_on_new_bitmap(&rp, &bm, 8, 1280, 600)) return;
    const ULONG before = frames();
    SetRast(&rp, 0xA5);
    const ULONG after = frames();
    int ok = 1;
    for (int p = 0; p < 8; p++) {
        const UBYTE *plane = bm.Planes[p], want = 0xA5 >> p & 1 ? 0xFF : 0;
        ok &= plane[0] == want && plane[160 * 600 - 1] == want && plane[160 * 300 + 17] == want;
    }
    printf("fill frames %lu %s\n", after - before, ok ? "ok" : "wrong");
}

#define GLYPH_BYTES 128 /* a row of the glyph: 1024 pixels */
#define GLYPH_ROWS 600

/* JAM1 in pen 0x5A over the fill's 0xA5: the glyph's 1024 x 600 pixels change, the rest stays. */
static void text(void)
{
    static struct TextFont font;
    static ULONG location[2] = {GLYPH_BYTES * 8, 0};
    UBYTE *data = AllocMem(GLYPH_BYTES * GLYPH_ROWS, 0);
    if (!data || !bm.Planes[0]) return;
    for (ULONG i = 0; i < GLYPH_BYTES * GLYPH_ROWS; i++) data[i] = 0xFF;
    font.tf_YSize = GLYPH_ROWS;
    font.tf_XSize = GLYPH_BYTES * 8;
    font.tf_LoChar = 'A', font.tf_HiChar = 'A';
    font.tf_CharData = data;
    font.tf_Modulo = GLYPH_BYTES;
    font.tf_CharLoc = location;
    rp.Font = &font;
    SetAPen(&rp, 0x5A);
    SetDrMd(&rp, 0);
    Move(&rp, 0, 0);
    const ULONG before = frames();
    Text(&rp, "A", 1);
    const ULONG after = frames();
    int ok = rp.cp_x == GLYPH_BYTES * 8;
    for (int p = 0; p < 8; p++) {
        const UBYTE *plane = bm.Planes[p], glyph = 0x5A >> p & 1 ? 0xFF : 0, fill = 0xA5 >> p & 1 ? 0xFF : 0;
        ok &= plane[0] == glyph && plane[160 * 599 + 127] == glyph && plane[160 * 300 + 17] == glyph;
        ok &= plane[128] == fill && plane[160 * 599 + 159] == fill;
    }
    printf("text frames %lu %s\n", after - before, ok ? "ok" : "wrong");
}

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    if (!open_graphics()) return 20;
    copy();
    clear();
    fill();
    text();
    return 0;
}
