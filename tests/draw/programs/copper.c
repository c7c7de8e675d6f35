/* copper.c - a user copper list built with CWait, CMove and CBump (and ended as CEND does) in a
 * CopList block of four instructions made by hand, compiled into a one-plane ViewPort of 200 lines
 * whose COLOR00 turns from blue to red at its line 20, and shown. Prints the addresses the host
 * checks and pauses while it looks at the lists and the picture. */
#include "drawtest.h"

int main(const char *args, ULONG length)
{
    static struct View view;
    static struct ViewPort vp;
    static struct RasInfo ri;
    static struct BitMap bm;
    static struct UCopList ucl;
    static struct CopList block;
    static struct CopIns ins[4];
    (void)args, (void)length;
    if (!open_graphics()) return 20;

    InitView(&view);
    InitVPort(&vp);
    view.ViewPort = &vp;
    if (!make_bitmap(&bm, 1, 320, 200)) return 20;
    ri.BitMap = &bm;
    vp.RasInfo = &ri;
    vp.DWidth = 320, vp.DHeight = 200;
    vp.ColorMap = GetColorMap(2);
    if (!vp.ColorMap) return 20;
    SetRGB4(&vp, 0, 0, 0, 15);

    block.CopIns = block.CopPtr = ins;
    block.MaxCount = 4;
    ucl.FirstCopList = ucl.CopList = &block;
    CWait(&ucl, 20, 0);
    CBump(&ucl);
    CMove(&ucl, (APTR)0xDFF180, 0x0F00);
    CBump(&ucl);
    CWait(&ucl, 10000, 255); /* CEND */
    CBump(&ucl);
    vp.UCopIns = &ucl;
    printf("ucop: count %d, at %ld\n", block.Count, (LONG)((UBYTE *)block.CopPtr - (UBYTE *)ins));

    MakeVPort(&view, &vp);
    MrgCop(&view);
    LoadView(&view);
    printf("ins %lx vp %lx\n", (ULONG)ins, (ULONG)&vp);
    pause_for_host("shown");
    return 0;
}
