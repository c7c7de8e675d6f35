/* low.c - ViewPorts below line 255 of the frame, where the copper needs its wrap WAIT: first one
 * alone at line 270; then a View of a back ViewPort from line 44 to 266 and a front one from line
 * 270. Colours are set in the ColorMaps before MakeVPort, changed with SetRGB4 after each View
 * is shown and faded with LoadRGB4; at last the two are listed front first. The host checks
 * the lists and the picture at each pause. */
#include "gfxtest.h"

static void show(struct View *view, struct ViewPort *first, struct ViewPort *second)
{
    InitView(view);
    view->ViewPort = first;
    first->Next = second;
    if (second) second->Next = 0;
    MakeVPort(view, first);
    if (second) MakeVPort(view, second);
    MrgCop(view);
    LoadView(view);
}

int main(const char *args, ULONG length)
{
    static struct View lone_view, pair, reverse;
    static struct ViewPort lone, back, front;
    static struct RasInfo lone_ri, back_ri, front_ri;
    static struct BitMap lone_bm, back_bm, front_bm;
    static const UWORD fades[3][2] = {{0x00C, 0xC00}, {0x008, 0x800}, {0x004, 0x400}};
    (void)args, (void)length;
    if (!open_graphics()) return 20;

    if (!one_plane_vport(&lone, &lone_ri, &lone_bm, 226, 30, 0x00F, 0xF00, 1)) return 20;
    show(&lone_view, &lone, 0);
    SetRGB4(&lone, 1, 0xF, 0x8, 0x0);
    printf("lone view %lx vp %lx plane %lx\n", (ULONG)&lone_view, (ULONG)&lone, (ULONG)lone_bm.Planes[0]);
    pause_for_host("lone");

    if (!one_plane_vport(&back, &back_ri, &back_bm, 0, 223, 0x000, 0x0F0, 1)) return 20;
    if (!one_plane_vport(&front, &front_ri, &front_bm, 226, 30, 0x00F, 0xF00, 1)) return 20;
    show(&pair, &back, &front);
    SetRGB4(&front, 1, 0xF, 0xF, 0x0);
    printf("pair view %lx vps %lx %lx planes %lx %lx\n", (ULONG)&pair, (ULONG)&back, (ULONG)&front,
           (ULONG)back_bm.Planes[0], (ULONG)front_bm.Planes[0]);
    pause_for_host("pair");
    for (int step = 0; step < 3; step++) {
        char what[8] = "fade0";
        what[4] = (char)('0' + step);
        LoadRGB4(&front, fades[step], 2);
        pause_for_host(what);
    }

    show(&reverse, &front, &back);
    SetRGB4(&front, 1, 0x0, 0xF, 0xF);
    printf("reverse view %lx\n", (ULONG)&reverse);
    pause_for_host("reverse");
    return 0;
}
