/* long.c - calls whose work takes more than a frame of machine time: a CopyMem of 950,000 bytes and
 * a SetRast of eight planes of 1280 x 600. Each prints the frames CIA-A's time-of-day counter
 * (which counts frames) went on by during the call, and whether the memory came out right. */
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

static void fill(void)
{
    static struct RastPort rp;
    static struct BitMap bm;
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

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    if (!open_graphics()) return 20;
    copy();
    fill();
    return 0;
}
