/* probe.c - a command that shows what an input script does to a program. It opens a 320 x 256
 * screen of five planes, all colour 0 (black), with a white 16 x 4 sprite at 40,200 and a
 * borderless window over the whole screen; prints its planes' addresses ("planes 1f000 ...", 40
 * bytes a row) and "ready"; then, once a frame, prints every key ("key 0x44") and mouse button
 * ("button 0x68 at 150,60") the window hears, and the joystick in port 1 whenever it changes
 * ("port 1: 0x11", bits up 1, down 2, left 4, right 8, fire 0x10, second button 0x20). Space draws
 * stripes of colours 0 to 3 (black, red, green, blue) 16 pixels wide and 8 high over the top
 * half. It never ends. */
#include <kit.h>
#include <amiga/graphics.h>
#include <amiga/graphics_types.h>
#include <amiga/intuition.h>
#include <amiga/intuition_types.h>



#define CUSTOMSCREEN 0x000F
#define WFLG_BORDERLESS 0x0800
#define WFLG_ACTIVATE 0x1000
#define IDCMP_MOUSEBUTTONS 0x8
#define IDCMP_RAWKEY 0x400
#define MEMF_CHIP 2
#define MEMF_CLEAR 0x10000
#define KEY_SPACE 0x40

static const UWORD palette[32] = {0x000, 0xF00, 0x0F0, 0x00F, [17] = 0xFFF};

/* Port 1 as the script's joystick bits: JOY1DAT's counters, fire on CIA-A, the second button on POTGOR. */
static int port1(void)
{
    UWORD joy = *(volatile UWORD *)0xDFF00C;
    int right = joy >> 1 & 1, left = joy >> 9 & 1;
    int down = (joy ^ joy >> 1) & 1, up = (joy >> 8 ^ joy >> 9) & 1;
    int fire = !(*(volatile UBYTE *)0xBFE001 & 0x80), fire2 = !(*(volatile UWORD *)0xDFF016 & 0x4000);
    return up | down << 1 | left << 2 | right << 3 | fire << 4 | fire2 << 5;
}

static void fill(struct BitMap *bm, int rows, int (*pen)(int x, int y))
{
    for (int y = 0; y < rows; y++)
        for (int bx = 0; bx < bm->BytesPerRow; bx++)
            for (int p = 0; p < bm->Depth; p++)
                bm->Planes[p][y * bm->BytesPerRow + bx] = pen(bx * 8, y) >> p & 1 ? 0xFF : 0;
}

static int black(int x, int y)
{
    (void)x, (void)y;
    return 0;
}

static int stripes(int x, int y)
{
    return (x / 16 + y / 8) % 4;
}

int main(const char *args, ULONG length)
{
    static struct SimpleSprite sprite;
    (void)args, (void)length;
    GfxBase = OpenLibrary("graphics.library", 39);
    IntuitionBase = OpenLibrary("intuition.library", 39);
    struct NewScreen ns = {0, 0, 320, 256, 5, 0, 1, SPRITES, CUSTOMSCREEN, 0, 0, 0, 0};
    struct Screen *s = OpenScreen(&ns);
    struct BitMap *bm = SCREEN_BITMAP(s);
    struct ViewPort *vp = SCREEN_VIEWPORT(s);
    fill(bm, bm->Rows, black);
    LoadRGB4(vp, palette, 32);
    struct NewWindow nw = {0, 0, 320, 256, 0, 1, IDCMP_MOUSEBUTTONS | IDCMP_RAWKEY, WFLG_BORDERLESS | WFLG_ACTIVATE,
                           0, 0, 0, s, 0, 0, 0, 0, 0, CUSTOMSCREEN};
    struct Window *w = OpenWindow(&nw);

    enum { SPRITE_WORDS = 2 + 2 * 4 + 2 }; /* control words, four rows, the end pair */
    UWORD *data = AllocMem(2 * SPRITE_WORDS, MEMF_CHIP | MEMF_CLEAR);
    for (int row = 0; row < 4; row++) data[2 + 2 * row] = 0xFFFF; /* pen 1 of the sprite */
    GetSprite(&sprite, 0);
    sprite.height = 4;
    ChangeSprite(vp, &sprite, data);
    MoveSprite(vp, &sprite, 40, 200);
    *(volatile UWORD *)0xDFF096 = 0x8020; /* sprite DMA on */
    printf("planes %lx %lx %lx %lx %lx\n", (ULONG)bm->Planes[0], (ULONG)bm->Planes[1], (ULONG)bm->Planes[2],
           (ULONG)bm->Planes[3], (ULONG)bm->Planes[4]);
    printf("ready\n");

    struct MsgPort *port = WINDOW_USERPORT(w);
    for (int joy = 0;;) {
        WaitTOF();
        if (port1() != joy) {
            joy = port1();
            printf("port 1: 0x%02x\n", joy);
        }
        struct IntuiMessage *im;
        while ((im = (struct IntuiMessage *)GetMsg(port))) {
            if (im->Class == IDCMP_RAWKEY) {
                printf("key 0x%02x\n", im->Code);
                if (im->Code == KEY_SPACE) fill(bm, 128, stripes);
            } else {
                printf("button 0x%02x at %d,%d\n", im->Code, im->MouseX, im->MouseY);
            }
            ReplyMsg((struct Message *)im);
        }
    }
}
