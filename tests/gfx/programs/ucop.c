/* ucop.c - user copper lists, built by hand as CMove and CWait would leave them, compiled into
 * ViewPorts: first one ViewPort of 256 lines whose lists change COLOR00 at lines 10 and 250 of it
 * (past line 255 of the frame) and end with a WAIT at its height; then a View of two ViewPorts,
 * the second starting below line 255 of the frame. The host checks the lists and the picture. */
#include "gfxtest.h"

static void cmove(struct CopIns *ins, WORD reg, WORD value)
{
    ins->OpCode = COPPER_MOVE;
    ins->DESTADDR = reg;
    ins->DESTDATA = value;
}

static void cwait(struct CopIns *ins, WORD v, WORD h)
{
    ins->OpCode = COPPER_WAIT;
    ins->VWAITPOS = v;
    ins->HWAITPOS = h;
}

int main(const char *args, ULONG length)
{
    static struct View view, pair;
    static struct ViewPort vp, upper, lower;
    static struct RasInfo ri, upper_ri, lower_ri;
    static struct BitMap bm, upper_bm, lower_bm;
    static struct UCopList first, second, third;
    static struct CopList first_a, first_b, second_a, third_a;
    static struct CopIns a[3], b[2], c[2], d[2];
    (void)args, (void)length;
    if (!open_graphics()) return 20;

    InitView(&view);
    view.ViewPort = &vp;
    if (!one_plane_vport(&vp, &ri, &bm, 0, 256, 0x000, 0xFFF, 0)) return 20;
    cmove(&a[0], 0x181, 0x0F00); /* an odd register offset: the low bit is dropped */
    cwait(&a[1], 10, 0);
    cmove(&a[2], 0x180, 0x00F0);
    cwait(&b[0], 250, 0);
    cmove(&b[1], 0x180, 0x000F);
    cwait(&c[0], 256, 0); /* the ViewPort's height: this and all after it are dropped */
    cmove(&c[1], 0x180, 0x0FFF);
    first_a.CopIns = a, first_a.Count = 3, first_a.Next = &first_b;
    first_b.CopIns = b, first_b.Count = 2;
    second_a.CopIns = c, second_a.Count = 2;
    first.FirstCopList = &first_a, first.Next = &second;
    second.FirstCopList = &second_a;
    vp.UCopIns = &first;
    MakeVPort(&view, &vp);
    MrgCop(&view);
    LoadView(&view);
    printf("single vp %lx plane %lx\n", (ULONG)&vp, (ULONG)bm.Planes[0]);
    pause_for_host("single");

    InitView(&pair);
    if (!one_plane_vport(&upper, &upper_ri, &upper_bm, 0, 200, 0x000, 0xFFF, 1)) return 20;
    if (!one_plane_vport(&lower, &lower_ri, &lower_bm, 216, 40, 0x000, 0xF00, 1)) return 20;
    pair.ViewPort = &upper;
    upper.Next = &lower;
    cwait(&d[0], 5, 0);
    cmove(&d[1], 0x182, 0x000F);
    third_a.CopIns = d, third_a.Count = 2;
    third.FirstCopList = &third_a;
    lower.UCopIns = &third;
    MakeVPort(&pair, &upper);
    MakeVPort(&pair, &lower);
    MrgCop(&pair);
    LoadView(&pair);
    printf("pair %lx vps %lx %lx planes %lx %lx\n", (ULONG)&pair, (ULONG)&upper, (ULONG)&lower,
           (ULONG)upper_bm.Planes[0], (ULONG)lower_bm.Planes[0]);
    pause_for_host("pair");
    return 0;
}
