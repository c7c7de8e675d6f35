/* screen.c - a command that uses intuition the way a game does; its first argument names what:
 *   window   opens a 320 x 256 x 5 custom screen and a borderless window, draws a pattern into the
 *            screen's bitmap, prints every IDCMP message until Escape is pressed, closes both and
 *            prints the chip memory kept; then opens and closes both again
 *   ticks    asks for INTUITICKS, never replies for two seconds, and counts what arrived
 *   stack    opens three screens at different top edges and prints what the rethink made of them
 *   low      opens a full-height screen and one in front of it below line 255 of the frame, both
 *            filled with colour 1, sets their colours and gives the host half a second to look
 *   swallow  installs an input handler in front of intuition's that ends the chain, then removes it
 *   remember AllocRemember and FreeRemember, with the memory counted
 *   wb       CloseWorkBench twice
 * and the misuses that stop the machine: title, drag, idcmp0, second, closescreen, depth, fit. */
#include <kit.h>
#include <amiga/graphics.h>
#include <amiga/intuition.h>
#include <amiga/intuition_types.h>


struct Interrupt {
    struct Interrupt *Succ, *Pred;
    UBYTE Type;
    BYTE Pri;
    const char *Name;
    APTR Data;
    const void *Code;
};
_Static_assert(sizeof(struct Interrupt) == 22, "Interrupt");

struct IOStdReq {
    UBYTE Message[20];
    struct Device *Device;
    APTR Unit;
    UWORD Command;
    UBYTE Flags;
    BYTE Error;
    ULONG Actual, Length;
    APTR Data;
    ULONG Offset;
};

/* Fields read by offset from the published layouts. */
#define FIELD(type, base, offset) (*(type *)((UBYTE *)(base) + (offset)))
#define ACTIVE_WINDOW(ib) FIELD(struct Window *, ib, 52)
#define ACTIVE_SCREEN(ib) FIELD(struct Screen *, ib, 56)
#define BITMAP_BYTESPERROW(bm) FIELD(UWORD, bm, 0)
#define BITMAP_ROWS(bm) FIELD(UWORD, bm, 2)
#define BITMAP_DEPTH(bm) FIELD(UBYTE, bm, 5)
#define BITMAP_PLANE(bm, p) FIELD(UBYTE *, bm, 8 + 4 * (p))
#define VP_NEXT(vp) FIELD(struct ViewPort *, vp, 0)
#define VP_DHEIGHT(vp) FIELD(WORD, vp, 26)
#define VP_DYOFFSET(vp) FIELD(WORD, vp, 30)
#define VIEW_VIEWPORT(v) FIELD(struct ViewPort *, v, 0)
#define WINDOW_FLAGS(w) FIELD(ULONG, w, 24)

#define CUSTOMSCREEN 0x000F
#define WFLG_DRAGBAR 0x0002
#define WFLG_REPORTMOUSE 0x0200
#define WFLG_BORDERLESS 0x0800
#define WFLG_ACTIVATE 0x1000
#define WFLG_WINDOWACTIVE 0x2000
#define IDCMP_MOUSEBUTTONS 0x8
#define IDCMP_RAWKEY 0x400
#define IDCMP_INTUITICKS 0x400000
#define MEMF_CHIP 2
#define IND_ADDHANDLER 9
#define IND_REMHANDLER 10
#define KEY_ESCAPE 0x45

static const UWORD palette[32] = {
    0x000, 0xF00, 0x0F0, 0x00F, 0xFF0, 0x0FF, 0xF0F, 0xFFF, 0x800, 0x080, 0x008, 0x880, 0x088,
    0x808, 0x888, 0x444, 0xC40, 0x4C0, 0x04C, 0xC04, 0x0C4, 0x40C, 0xCC4, 0x4CC, 0xC4C, 0x246,
    0x624, 0x462, 0x642, 0x264, 0x426, 0xAAA,
};

/* moveq #0,d0; rts: an input handler that hands nothing on. */
static const UWORD swallow_code[] = {0x7000, 0x4E75};

static int same(const char *a, const char *b)
{
    while (*a && *a == *b) a++, b++;
    return *a == *b;
}

static struct Screen *open_screen(WORD top, WORD height, WORD depth, const char *title)
{
    struct NewScreen ns = {0, top, 320, height, depth, 0, 1, 0, CUSTOMSCREEN, 0, title, 0, 0};
    return OpenScreen(&ns);
}

static struct Window *open_window(struct Screen *s, WORD left, WORD top, ULONG idcmp, ULONG flags)
{
    struct NewWindow nw = {left, top, 200, 100, 0, 1, idcmp, flags, 0, 0, 0, s, 0, 0, 0, 0, 0, CUSTOMSCREEN};
    return OpenWindow(&nw);
}

/* Colour ((x / 8 + y / 8) mod 32) at every pixel: whole bytes, so each plane's row is simple. */
static void draw_pattern(UBYTE *bm)
{
    for (int p = 0; p < BITMAP_DEPTH(bm); p++)
        for (int y = 0; y < BITMAP_ROWS(bm); y++)
            for (int bx = 0; bx < BITMAP_BYTESPERROW(bm); bx++)
                BITMAP_PLANE(bm, p)[y * BITMAP_BYTESPERROW(bm) + bx] = ((bx + y / 8) % 32 >> p & 1) ? 0xFF : 0;
}

static int count_messages(struct MsgPort *port, struct IntuiMessage **last)
{
    int n = 0;
    struct IntuiMessage *im;
    while ((im = (struct IntuiMessage *)GetMsg(port))) n++, *last = im;
    return n;
}

static void window_session(void)
{
    ULONG chip = AvailMem(MEMF_CHIP);
    struct Screen *s = open_screen(0, 256, 5, "");
    UBYTE *bm = (UBYTE *)SCREEN_BITMAP(s);
    printf("screen %s, %d bytes per row, %d rows, depth %d\n", ACTIVE_SCREEN(IntuitionBase) == s ? "active" : "not active",
           BITMAP_BYTESPERROW(bm), BITMAP_ROWS(bm), BITMAP_DEPTH(bm));
    draw_pattern(bm);
    LoadRGB4(SCREEN_VIEWPORT(s), palette, 32);
    struct Window *w = open_window(s, 10, 20, IDCMP_MOUSEBUTTONS | IDCMP_RAWKEY, WFLG_BORDERLESS | WFLG_ACTIVATE);
    printf("window %s, %s\n", ACTIVE_WINDOW(IntuitionBase) == w ? "active" : "not active",
           WINDOW_FLAGS(w) & WFLG_WINDOWACTIVE ? "WINDOWACTIVE" : "no WINDOWACTIVE");
    printf("ready\n");
    struct MsgPort *port = WINDOW_USERPORT(w);
    for (int done = 0; !done;) {
        WaitPort(port);
        struct IntuiMessage *im;
        while ((im = (struct IntuiMessage *)GetMsg(port))) {
            printf("class 0x%lx code 0x%x qualifier 0x%x at %d,%d\n", im->Class, im->Code, im->Qualifier, im->MouseX,
                   im->MouseY);
            done |= im->Class == IDCMP_RAWKEY && im->Code == KEY_ESCAPE;
            ReplyMsg((struct Message *)im);
        }
    }
    CloseWindow(w);
    CloseScreen(s);
    /* Only intuition's own View keeps its merged copper list, to be reused. */
    ULONG after = AvailMem(MEMF_CHIP);
    printf("closed, %ld bytes kept\n", chip - after);
    s = open_screen(0, 256, 5, 0);
    CloseWindow(open_window(s, 10, 20, IDCMP_MOUSEBUTTONS, WFLG_BORDERLESS));
    CloseScreen(s);
    printf("second round, %ld bytes kept\n", after - AvailMem(MEMF_CHIP));
}

static void ticks(void)
{
    struct Screen *s = open_screen(0, 256, 1, 0);
    struct Window *w = open_window(s, 0, 0, IDCMP_INTUITICKS, WFLG_BORDERLESS | WFLG_ACTIVATE);
    struct IntuiMessage *last = 0;
    Delay(100);
    int first = count_messages(WINDOW_USERPORT(w), &last);
    printf("after 2 s unreplied: %d tick, class 0x%lx\n", first, last ? last->Class : 0);
    Delay(50);
    int still = count_messages(WINDOW_USERPORT(w), &last);
    ReplyMsg((struct Message *)last);
    Delay(50);
    int after = count_messages(WINDOW_USERPORT(w), &last);
    printf("still unreplied: %d; after the reply: %d\n", still, after);
    ReplyMsg((struct Message *)last);
    CloseWindow(w);
    CloseScreen(s);
}

/* One line per call: the console log shows each Write on its own. */
static void print_view(const char *when)
{
    char line[80];
    int n = snprintf(line, sizeof line, "%s:", when);
    for (struct ViewPort *vp = VIEW_VIEWPORT(ViewAddress()); vp; vp = VP_NEXT(vp))
        n += snprintf(line + n, sizeof line - n, " %d+%d", VP_DYOFFSET(vp), VP_DHEIGHT(vp));
    printf("%s\n", line);
}

static void stack(void)
{
    struct Screen *back = open_screen(0, 256, 2, 0);
    print_view("one");
    struct Screen *middle = open_screen(100, 100, 1, 0);
    print_view("two");
    struct Screen *front = open_screen(100, 50, 1, 0);
    print_view("three");
    CloseScreen(front);
    print_view("closed");
    CloseScreen(middle);
    CloseScreen(back);
}

static void low(void)
{
    struct Screen *back = open_screen(0, 256, 1, 0), *front = open_screen(226, 30, 1, 0);
    struct Screen *both[2] = {back, front};
    for (int i = 0; i < 2; i++) {
        UBYTE *bm = (UBYTE *)SCREEN_BITMAP(both[i]);
        memset(BITMAP_PLANE(bm, 0), 0xFF, (ULONG)BITMAP_BYTESPERROW(bm) * BITMAP_ROWS(bm));
    }
    SetRGB4(SCREEN_VIEWPORT(back), 1, 0x0, 0xF, 0x0);
    SetRGB4(SCREEN_VIEWPORT(front), 0, 0x0, 0x0, 0xF);
    SetRGB4(SCREEN_VIEWPORT(front), 1, 0xF, 0x0, 0x0);
    printf("low shown\n");
    Delay(25);
    CloseScreen(front);
    CloseScreen(back);
}

static void swallow(void)
{
    struct MsgPort *reply = CreateMsgPort();
    struct IOStdReq *io = (struct IOStdReq *)CreateIORequest(reply, sizeof(struct IOStdReq));
    static struct Interrupt handler = {0, 0, 2, 60, "swallow", 0, swallow_code};
    struct Screen *s = open_screen(0, 256, 1, 0);
    struct Window *w = open_window(s, 0, 0, IDCMP_RAWKEY, WFLG_BORDERLESS | WFLG_ACTIVATE);
    struct IntuiMessage *last = 0;
    OpenDevice("input.device", 0, (struct IORequest *)io, 0);
    io->Command = IND_ADDHANDLER;
    io->Data = &handler;
    DoIO((struct IORequest *)io);
    printf("swallowing\n");
    Delay(50);
    printf("while swallowed: %d messages\n", count_messages(WINDOW_USERPORT(w), &last));
    io->Command = IND_REMHANDLER;
    DoIO((struct IORequest *)io);
    printf("listening\n");
    Delay(50);
    int n = count_messages(WINDOW_USERPORT(w), &last);
    printf("after removal: %d messages, the last code 0x%x\n", n, last ? last->Code : 0);
    if (last) ReplyMsg((struct Message *)last);
    CloseWindow(w);
    CloseScreen(s);
    CloseDevice((struct IORequest *)io);
}

struct Remember;

static void remember(void)
{
    ULONG chip = AvailMem(MEMF_CHIP);
    struct Remember *key = 0;
    APTR a = AllocRemember(&key, 100, MEMF_CHIP), b = AllocRemember(&key, 2000, MEMF_CHIP);
    APTR huge = AllocRemember(&key, 0x7FFFFFF0, MEMF_CHIP);
    printf("blocks %s, too big %s\n", a && b && a != b ? "given" : "missing", huge ? "given" : "refused");
    FreeRemember(&key, 1);
    printf("all freed: key %s, %ld bytes still out\n", key ? "set" : "clear", chip - AvailMem(MEMF_CHIP));
    a = AllocRemember(&key, 100, MEMF_CHIP), b = AllocRemember(&key, 2000, MEMF_CHIP);
    FreeRemember(&key, 0);
    ULONG kept = chip - AvailMem(MEMF_CHIP);
    FreeMem(a, 100);
    FreeMem(b, 2000);
    printf("nodes freed: %ld bytes kept, then %ld\n", kept, chip - AvailMem(MEMF_CHIP));
}

int main(const char *args, ULONG length)
{
    LONG values[1] = {0};
    (void)args, (void)length;
    struct RDArgs *rd = ReadArgs("ACTION/A", values, 0);
    if (!rd) return 20;
    const char *action = (const char *)values[0];
    GfxBase = OpenLibrary("graphics.library", 39);
    IntuitionBase = OpenLibrary("intuition.library", 39);
    if (same(action, "window")) window_session();
    else if (same(action, "ticks")) ticks();
    else if (same(action, "stack")) stack();
    else if (same(action, "low")) low();
    else if (same(action, "swallow")) swallow();
    else if (same(action, "remember")) remember();
    else if (same(action, "wb")) {
        LONG first = CloseWorkBench();
        printf("CloseWorkBench %ld then %ld\n", first, CloseWorkBench());
    } else if (same(action, "title")) {
        open_screen(0, 100, 1, "T");
    } else if (same(action, "depth")) {
        open_screen(0, 100, 7, 0);
    } else {
        struct Screen *s = open_screen(0, 200, 1, 0);
        struct Window *w = open_window(s, 0, 0, IDCMP_RAWKEY, WFLG_BORDERLESS | WFLG_ACTIVATE);
        if (same(action, "drag")) open_window(s, 0, 0, 0, WFLG_BORDERLESS | WFLG_DRAGBAR);
        if (same(action, "second")) open_window(s, 0, 100, 0, WFLG_BORDERLESS);
        if (same(action, "fit")) open_window(s, 121, 0, 0, WFLG_BORDERLESS);
        if (same(action, "closescreen")) CloseScreen(s);
        if (same(action, "idcmp0")) {
            printf("waiting\n");
            WaitPort(WINDOW_USERPORT(w));
            ModifyIDCMP(w, 0);
        }
    }
    FreeArgs(rd);
    return 0;
}
