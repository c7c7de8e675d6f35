/* view.c - a display made the way a program without intuition makes one: a 320 x 256 ViewPort of
 * five planes with 32 colours, compiled, merged and loaded; pixels drawn into its planes by the
 * CPU; then a colour changed on the live view, a sprite moved over it, and the view taken away.
 * The host looks at the lists and the picture at each pause. */
#include "gfxtest.h"

/* The colours of the ViewPort, as the host expects them. */
static UWORD colour(int n)
{
    return (UWORD)((n * 0x0481 + 0x0123) & 0x0FFF);
}

static void set_pixel(struct BitMap *bm, int x, int y, int pen)
{
    for (int p = 0; p < bm->Depth; p++)
        if (pen >> p & 1) bm->Planes[p][y * bm->BytesPerRow + x / 8] |= (UBYTE)(0x80 >> (x & 7));
}

int main(const char *args, ULONG length)
{
    static struct View view;
    static struct ViewPort vp;
    static struct RasInfo ri;
    static struct BitMap bm;
    static struct SimpleSprite sprite, other;
    static UWORD colours[32];
    volatile UWORD *dmacon = (volatile UWORD *)0xDFF096;
    (void)args, (void)length;
    if (!open_graphics()) return 20;

    InitView(&view);
    InitVPort(&vp);
    view.ViewPort = &vp;
    if (!make_bitmap(&bm, 5, 320, 256)) return 20;
    ri.BitMap = &bm;
    vp.RasInfo = &ri;
    vp.DWidth = 320;
    vp.DHeight = 256;
    vp.ColorMap = GetColorMap(32);
    for (int n = 0; n < 32; n++) colours[n] = colour(n);
    LoadRGB4(&vp, colours, 32);
    set_pixel(&bm, 0, 0, 31);
    for (int x = 16; x < 32; x++) set_pixel(&bm, x, 10, 5);
    set_pixel(&bm, 100, 100, 1);
    set_pixel(&bm, 319, 255, 18);
    MakeVPort(&view, &vp);
    MrgCop(&view);
    LoadView(&view);
    printf("view %lx vp %lx planes %lx %lx %lx %lx %lx\n", (ULONG)&view, (ULONG)&vp, (ULONG)bm.Planes[0],
           (ULONG)bm.Planes[1], (ULONG)bm.Planes[2], (ULONG)bm.Planes[3], (ULONG)bm.Planes[4]);
    pause_for_host("shown");

    SetRGB4(&vp, 5, 0xF, 0x8, 0x0);
    pause_for_host("recoloured");

    enum { SPRITE_WORDS = 2 + 2 * 4 + 2 }; /* control words, four rows, the end pair */
    UWORD *data = AllocMem(2 * SPRITE_WORDS, MEMF_CHIP | MEMF_CLEAR);
    for (int row = 0; row < 4; row++) data[2 + 2 * row] = 0xFFFF; /* pen 1 of the sprite */
    LONG first = GetSprite(&other, 0), second = GetSprite(&other, 1), free_one = GetSprite(&sprite, -1);
    sprite.height = 4;
    ChangeSprite(&vp, &sprite, data);
    MoveSprite(&vp, &sprite, 41, 230);
    *dmacon = 0x8020; /* sprite DMA on */
    printf("sprites %ld %ld %ld data %lx\n", first, second, free_one, (ULONG)data);
    pause_for_host("sprite");

    *dmacon = 0x0020;
    LoadView(0);
    LoadView(0);
    pause_for_host("blank");
    return 0;
}
