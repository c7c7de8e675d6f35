/* inputs.c - input.device, keyboard.device and layers.library as a program sees them, step by step
 * on orders from the host. The program prints "box <address>" and then waits for a command in
 * box.command (with its argument in box.arg), does it, prints what it found and clears
 * box.command. The host types and moves the mouse between commands. Commands: 'o' open
 * input.device; 'a' n add handler n (through the device's BeginIO); 'r' n remove it; 'b' n
 * handler n returns no list from now on; 'p' print the handlers' log; 'c' n input.device command
 * n; 'k' n keyboard.device command n; 'm' n KBD_READMATRIX of n bytes into 32 bytes of 0xEE;
 * 'M' n the same through keyboard.device's own BeginIO, replied to a port; 'Q' n the same with
 * IOF_QUICK; 'x' keyboard.device's own AbortIO; 'l' InstallClipRegion twice on a layer.
 *
 * Two input handlers log every event they are handed: h0 at priority 100, h1 at 60 (both before
 * the system's own handler at 50). Each log line is "h<n> #<call>: <class> <code> q<qualifier>
 * <x>,<y>", the call counted since the last print. */
#include <amiga/devices.h>
#include <kit.h>

#define IND_ADDHANDLER 9
#define IND_REMHANDLER 10
#define KBD_READMATRIX 10
#define IOF_QUICK 1
#define NT_INTERRUPT 2
#define LVO_InstallClipRegion -174

struct Node {
    struct Node *ln_Succ, *ln_Pred;
    UBYTE ln_Type;
    BYTE ln_Pri;
    char *ln_Name;
};

struct Interrupt {
    struct Node is_Node;
    APTR is_Data;
    void (*is_Code)(void);
};

struct IOStdReq {
    struct Node io_Node;
    struct MsgPort *mn_ReplyPort;
    UWORD mn_Length;
    struct Device *io_Device;
    APTR io_Unit;
    UWORD io_Command;
    UBYTE io_Flags;
    BYTE io_Error;
    ULONG io_Actual, io_Length;
    APTR io_Data;
    ULONG io_Offset;
};

struct InputEvent {
    struct InputEvent *ie_NextEvent;
    UBYTE ie_Class, ie_SubClass;
    UWORD ie_Code, ie_Qualifier;
    WORD ie_X, ie_Y;
    ULONG ie_Seconds, ie_Micros;
};

struct Handler {
    int id;
    int block; /* return 0: later handlers see nothing */
    struct Interrupt node;
};

struct Seen {
    int handler, call, ie_class, code, qualifier, x, y;
};

static struct Library *LayersBase;
AMIGA_FN(struct Region *, InstallClipRegion, LayersBase, (APTR, layer, a0), (struct Region *, region, a1))

static volatile struct {
    LONG command, arg;
} box;

/* The handler: A0 the events, A1 is_Data; the events (or 0) go back in D0. */
struct InputEvent *see_events(struct InputEvent *events, struct Handler *h);
void handler_entry(void);
__asm__(".pushsection .text\n"
        "handler_entry:\n"
        "    move.l %a1,-(%sp)\n"
        "    move.l %a0,-(%sp)\n"
        "    jsr see_events\n"
        "    addq.l #8,%sp\n"
        "    rts\n"
        ".popsection\n");

static struct Handler handlers[2] = {
    {0, 0, {{0, 0, NT_INTERRUPT, 100, "h0"}, &handlers[0], handler_entry}},
    {1, 0, {{0, 0, NT_INTERRUPT, 60, "h1"}, &handlers[1], handler_entry}},
};
static struct Seen seen[40];
static volatile int seen_count, calls;
static struct IOStdReq input, keyboard;

struct InputEvent *see_events(struct InputEvent *events, struct Handler *h)
{
    calls++;
    for (struct InputEvent *e = events; e; e = e->ie_NextEvent) {
        if (seen_count == 40) break;
        struct Seen *s = &seen[seen_count++];
        s->handler = h->id;
        s->call = calls;
        s->ie_class = e->ie_Class;
        s->code = e->ie_Code;
        s->qualifier = e->ie_Qualifier;
        s->x = e->ie_X;
        s->y = e->ie_Y;
    }
    return h->block ? 0 : events;
}

static void print_seen(void)
{
    static const char *classes[] = {"?", "rawkey", "rawmouse"};
    for (int i = 0; i < seen_count; i++) {
        struct Seen *s = &seen[i];
        const char *name = classes[s->ie_class < 3 ? s->ie_class : 0];
        printf("h%d #%d: %s %02x q%04x %d,%d\n", s->handler, s->call, name, s->code, s->qualifier, s->x, s->y);
    }
    printf("seen %d\n", seen_count);
    seen_count = calls = 0;
}

static BYTE input_command(UWORD command, APTR data)
{
    input.io_Command = command;
    input.io_Data = data;
    return DoIO((struct IORequest *)&input);
}

/* Added through the device's own BeginIO, replied to a port. */
static void add_handler(struct Handler *h)
{
    static struct MsgPort *port;
    if (!port) port = CreateMsgPort();
    input.mn_ReplyPort = port;
    input.io_Command = IND_ADDHANDLER;
    input.io_Data = &h->node;
    input.io_Flags = 0;
    BeginIO((struct IORequest *)&input);
    struct Message *reply = WaitPort(port);
    printf("added h%d: replied %d, type %d\n", h->id, reply == (struct Message *)&input,
           input.io_Node.ln_Type);
    GetMsg(port);
    input.mn_ReplyPort = 0;
}

/* How a KBD_READMATRIX is sent. */
enum { BY_DOIO, BY_BEGINIO, BY_BEGINIO_QUICK };

static void read_matrix(ULONG length, int how)
{
    static struct MsgPort *port;
    UBYTE matrix[32];
    memset(matrix, 0xEE, sizeof matrix);
    keyboard.io_Command = KBD_READMATRIX;
    keyboard.io_Length = length;
    keyboard.io_Data = matrix;
    BYTE error;
    if (how == BY_DOIO) {
        error = DoIO((struct IORequest *)&keyboard);
    } else {
        if (!port) port = CreateMsgPort();
        keyboard.mn_ReplyPort = port;
        keyboard.io_Flags = how == BY_BEGINIO_QUICK ? IOF_QUICK : 0;
        BeginIO((struct IORequest *)&keyboard);
        struct Message *reply = how == BY_BEGINIO ? WaitPort(port) : 0;
        printf("beginio: replied %d, type %d, taken from the port %d\n", reply == (struct Message *)&keyboard,
               keyboard.io_Node.ln_Type, GetMsg(port) != 0);
        keyboard.mn_ReplyPort = 0;
        error = keyboard.io_Error;
    }
    char line[100];
    int n = snprintf(line, sizeof line, "matrix: error %d, actual %d: ", error, (int)keyboard.io_Actual);
    for (int i = 0; i < 32; i++) n += snprintf(line + n, sizeof line - n, "%02x", matrix[i]);
    printf("%s\n", line);
}

/* A device's own AbortIO vector, as amiga.lib's stub calls it. */
static LONG abort_io(struct IOStdReq *request)
{
    register long amiga_request __asm("a1") = (long)request;
    AMIGA_CALL(request->io_Device, DEV_ABORTIO, , "r"(amiga_request));
    return amiga_d0;
}

static void clip(void)
{
    static UBYTE layer[160];
    static LONG first_region, second_region;
    LayersBase = OpenLibrary("layers.library", 39);
    struct Region *before = InstallClipRegion(layer, (struct Region *)&first_region);
    struct Region *first = InstallClipRegion(layer, (struct Region *)&second_region);
    printf("clip: before %d, then the first %d, holding the second %d\n", (int)(LONG)before,
           first == (struct Region *)&first_region, *(LONG *)(layer + 126) == (LONG)&second_region);
    CloseLibrary(LayersBase);
}

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    OpenDevice("keyboard.device", 0, (struct IORequest *)&keyboard, 0);
    printf("box %x\n", (unsigned)&box);
    for (;;) {
        while (!box.command) {
        }
        LONG arg = box.arg;
        switch (box.command) {
        case 'o':
            printf("input open: %d\n", OpenDevice("input.device", 0, (struct IORequest *)&input, 0));
            break;
        case 'a': add_handler(&handlers[arg]); break;
        case 'r':
            printf("removed h%d: error %d\n", (int)arg, input_command(IND_REMHANDLER, &handlers[arg].node));
            break;
        case 'b': handlers[arg].block = 1; break;
        case 'p': print_seen(); break;
        case 'c': printf("command %d: error %d\n", (int)arg, input_command(arg, 0)); break;
        case 'k':
            keyboard.io_Command = arg;
            printf("keyboard command %d: error %d\n", (int)arg, DoIO((struct IORequest *)&keyboard));
            break;
        case 'm': read_matrix(arg, BY_DOIO); break;
        case 'M': read_matrix(arg, BY_BEGINIO); break;
        case 'Q': read_matrix(arg, BY_BEGINIO_QUICK); break;
        case 'x': printf("abortio: %ld\n", abort_io(&keyboard)); break;
        case 'l': clip(); break;
        }
        box.command = 0;
    }
}
