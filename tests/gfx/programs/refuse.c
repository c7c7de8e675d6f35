/* refuse.c - one request the display half refuses, named by the first argument: "modes",
 * "halfbrite N" (EXTRA_HALFBRITE with N planes), "rxoffset", "hwait", "opcode", "moves N" (a user
 * copper list of N MOVEs), "chiprev" and "overlap" (BltBitMap between bitmaps of different strides
 * sharing planes) and "viewports N" (MrgCop of a View of N ViewPorts sharing one compiled list).
 * Prints the ViewPort first, so the host can see that nothing was stored. */
#include "gfxtest.h"

static struct View view;
static struct ViewPort vp;
static struct RasInfo ri;
static struct BitMap bm;
static struct UCopList ucl;
static struct CopList cl;
static struct CopIns ins[120];

static void prepare(int depth, UWORD modes)
{
    InitView(&view);
    InitVPort(&vp);
    view.ViewPort = &vp;
    InitBitMap(&bm, depth, 320, 100);
    ri.BitMap = &bm;
    vp.RasInfo = &ri;
    vp.DWidth = 320, vp.DHeight = 100;
    vp.Modes = modes;
}

static void make(void)
{
    printf("vp %lx\n", (ULONG)&vp);
    MakeVPort(&view, &vp);
    printf("made %d\n", vp.DspIns->Count);
}

static void user_list(int count)
{
    cl.CopIns = ins, cl.Count = count;
    ucl.FirstCopList = &cl;
    vp.UCopIns = &ucl;
}

int main(const char *args, ULONG length)
{
    const char *rest;
    if (!open_graphics()) return 20;
    if (first_word(args, length, "modes", 0)) {
        prepare(2, SPRITES | HIRES);
        make();
    } else if (first_word(args, length, "halfbrite", &rest)) {
        prepare(number(rest), SPRITES | EXTRA_HALFBRITE);
        make();
    } else if (first_word(args, length, "rxoffset", 0)) {
        prepare(1, 0);
        ri.RxOffset = 8;
        make();
    } else if (first_word(args, length, "hwait", 0)) {
        prepare(1, 0);
        ins[0].OpCode = COPPER_WAIT, ins[0].VWAITPOS = 10, ins[0].HWAITPOS = 32;
        user_list(1);
        make();
    } else if (first_word(args, length, "opcode", 0)) {
        prepare(1, 0);
        ins[0].OpCode = CPRNXTBUF;
        user_list(1);
        make();
    } else if (first_word(args, length, "moves", &rest)) {
        int n = (int)number(rest);
        prepare(1, 0);
        for (int i = 0; i < n; i++) ins[i].OpCode = COPPER_MOVE, ins[i].DESTADDR = 0x180, ins[i].DESTDATA = i;
        user_list(n);
        make();
    } else if (first_word(args, length, "viewports", &rest)) {
        static struct ViewPort vps[314];
        const int n = (int)number(rest);
        prepare(1, 0);
        MakeVPort(&view, &vp);
        for (int i = 0; i < n; i++) vps[i] = vp, vps[i].Next = i + 1 < n ? &vps[i + 1] : 0;
        view.ViewPort = vps;
        MrgCop(&view);
    } else if (first_word(args, length, "chiprev", 0)) {
        SetChipRev(3); /* SETCHIPREV_ECS */
    } else if (first_word(args, length, "overlap", 0)) {
        static UWORD planes[64];
        struct BitMap narrow, wide;
        InitBitMap(&narrow, 1, 64, 4);
        InitBitMap(&wide, 1, 80, 4);
        narrow.Planes[0] = wide.Planes[0] = (PLANEPTR)planes;
        printf("blit %ld\n", BltBitMap(&narrow, 0, 0, &wide, 0, 1, 16, 2, 0xC0, 1, 0));
    }
    return 0;
}
