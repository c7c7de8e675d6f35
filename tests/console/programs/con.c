/* con.c - a command that uses the console the way a game's loader does; its first argument names
 * what:
 *   window   opens CON:0/11/640/245, writes, wraps, scrolls and moves the cursor with control
 *            sequences, then reads typed lines in pieces, printing what it read
 *   request  raises requesters (the second argument picks the IDCMP flags: "disk" for
 *            IDCMP_DISKINSERTED) and prints each answer, until one answers 0
 *   volume   opens a file on the volume Bolt2, which is in no drive, and prints its first bytes
 *   takeover after a CON: window (or, with "request", a requester) takes the display as a game
 *            does, with LoadView(NULL) and a copper list of its own; then writes FMODE itself,
 *            first with the CPU, then in its own list (with the vertical-blank interrupt held
 *            off past the list's write). It pauses for the host after each step
 *   long     writes 40,000 bytes to a CON: window with one FWrite, lines of 69 letters each ended
 *            by a carriage return, and prints the frames the call took and what it returned
 * and the misuses that stop the machine: twice (a second window), badname, nofit, far (a left
 * edge near the largest int), onwindow (a requester on a window), idcmp, lines, wide, huge (a
 * Write of 0x7FFFFFFF bytes to the window), endless (FPuts of a string that runs to the end of
 * slow RAM), longtext (VPrintf of a text longer than memory). After each line ending in "..." it
 * gives the host a fifth of a second to look at the screen. */
#include <kit.h>
#include <amiga/graphics.h>
#include <amiga/intuition.h>

struct EasyStruct {
    ULONG es_StructSize, es_Flags;
    const char *es_Title, *es_TextFormat, *es_GadgetFormat;
};

#define IDCMP_DISKINSERTED 0x8000
#define MEMF_CHIP 2UL
#define MEMF_CLEAR 0x10000UL
#define COP1LC ((volatile ULONG *)0xDFF080)
#define FMODE ((volatile UWORD *)0xDFF1FC)
#define VPOSR ((volatile UWORD *)0xDFF004)
#define VHPOSR ((volatile UWORD *)0xDFF006)

static int same(const char *a, const char *b)
{
    while (*a && *a == *b) a++, b++;
    return *a == *b;
}

static void put(BPTR con, const char *text) { Write(con, text, strlen(text)); }

/* Reads once into a NUL-terminated buffer and prints what came, with the line feed shown. */
static void read_piece(BPTR con, LONG length)
{
    char buffer[32];
    LONG n = Read(con, buffer, length);
    buffer[n > 0 ? n : 0] = 0;
    if (n > 0 && buffer[n - 1] == '\n') buffer[n - 1] = '|';
    printf("read %ld: %s\n", n, buffer);
}

static void window(void)
{
    BPTR con = Open("CON:0/11/640/245/Test Console", MODE_NEWFILE);
    printf("interactive %ld\n", IsInteractive(con));
    put(con, "Hello, console\n");
    /* 80 characters on a line of 77: the last three wrap to the next row. */
    put(con, "0123456789abcdefghij0123456789ABCDEFGHIJ0123456789abcdefghij0123456789ABCDEFGHIJ\n");
    put(con, "\x1b[5;10HX\x9b" "3CY\x9b" "BZ\x9b" "10DW");
    printf("drawn...\n");
    Delay(10);
    put(con, "\x9b" "0 p");
    printf("hidden...\n");
    Delay(10);
    put(con, "\x9b p\x0c");
    for (int i = 0; i < 30; i++) {
        char line[16];
        snprintf(line, sizeof line, "line %d\n", i);
        put(con, line);
    }
    printf("scrolled...\n");
    put(con, "type> ");
    read_piece(con, 10);
    read_piece(con, 2);
    read_piece(con, 10);
    put(con, "\x1b[2J");
    Close(con);
    printf("closed\n");
}

static void request(const char *kind)
{
    struct EasyStruct es = {sizeof es, 0, "Test Request", "Line one\nArgument %s", "Yes|%s|No"};
    const char *args[] = {"two", "Maybe"};
    for (;;) {
        ULONG idcmp = same(kind, "disk") ? IDCMP_DISKINSERTED : 0;
        LONG answer = EasyRequestArgs(0, &es, &idcmp, args);
        printf("answer %ld, idcmp 0x%lx\n", answer, idcmp);
        if (!answer) break;
    }
}

static void volume(void)
{
    char bytes[16] = {0};
    BPTR f = Open("Bolt2:greeting", MODE_OLDFILE);
    if (!f) {
        printf("open failed, IoErr %ld\n", IoErr());
        return;
    }
    LONG n = Read(f, bytes, 15);
    Close(f);
    printf("read %ld bytes: %s\n", n, bytes);
}

/* Prints "pause <what> <address>" and sleeps a frame at a time until the host writes a non-zero
 * long at that address. */
static void pause_for_host(const char *what)
{
    static volatile ULONG go;
    go = 0;
    printf("pause %s %lx\n", what, (ULONG)&go);
    while (!go) WaitTOF();
}

static int beam_line(void)
{
    return (*VPOSR & 1) << 8 | *VHPOSR >> 8;
}

static UWORD *copper_move(UWORD *at, UWORD reg, UWORD value)
{
    at[0] = reg, at[1] = value;
    return at + 2;
}

/* A list of its own with 64-bit fetches: one lores plane of 256 lines whose words are all clear
 * but every 20th. With those fetches each line takes 24 words, so only every fifth line begins
 * with a set word; with 16-bit fetches (20 words a line) every line would. */
static UWORD *own_list_fmode(void)
{
    enum { WORDS = 24 * 256 };
    UWORD *plane = AllocMem(2 * WORDS, MEMF_CHIP | MEMF_CLEAR), *list = AllocMem(4 * 16, MEMF_CHIP);
    static const UWORD regs[][2] = {
        {0x1FC, 0x0003}, {0x100, 0x1200}, {0x102, 0}, {0x08E, 0x2C81}, {0x090, 0x2CC1}, {0x092, 0x0038},
        {0x094, 0x00D0}, {0x108, 0}, {0x10A, 0}, {0x180, 0x00F0}, {0x182, 0x0FFF},
    };
    for (int w = 0; w < WORDS; w += 20) plane[w] = 0xFFFF;
    UWORD *at = list;
    for (unsigned i = 0; i < sizeof regs / sizeof regs[0]; i++) at = copper_move(at, regs[i][0], regs[i][1]);
    at = copper_move(at, 0x0E0, (UWORD)((ULONG)plane >> 16));
    at = copper_move(at, 0x0E2, (UWORD)(ULONG)plane);
    copper_move(at, 0xFFFF, 0xFFFE);
    return list;
}

/* Each step begins just after a vertical blank, so that the host sees the frame it was taken in. */
static void takeover(const char *kind)
{
    /* No planes, COLOR00 red. */
    static const UWORD own[] = {0x0100, 0x0200, 0x0180, 0x0F00, 0xFFFF, 0xFFFE};
    struct EasyStruct es = {sizeof es, 0, "Takeover", "Body", "OK"};
    ULONG idcmp = 0;
    UWORD *list = AllocMem(sizeof own, MEMF_CHIP), *list_fmode = own_list_fmode();
    memcpy(list, own, sizeof own);
    if (same(kind, "request"))
        EasyRequestArgs(0, &es, &idcmp, 0);
    else
        put(Open("CON:0/11/640/100/Takeover", MODE_NEWFILE), "The console before the game\n");
    pause_for_host("console");
    WaitTOF();
    LoadView(0);
    *COP1LC = (ULONG)list;
    pause_for_host("own");
    WaitTOF();
    LoadView(0);
    *FMODE = 3;
    pause_for_host("cpu");
    /* The list writes FMODE at the top of the next frame, before the vertical-blank interrupt,
     * held off until line 20, can be taken. */
    WaitTOF();
    LoadView(0);
    *COP1LC = (ULONG)list_fmode;
    Disable();
    while (beam_line() < 300) {
    }
    while (beam_line() < 20 || beam_line() >= 300) {
    }
    Enable();
    pause_for_host("copper");
}

/* CIA-A's time-of-day counter, which counts frames. */
static ULONG frames(void)
{
    volatile UBYTE *cia = (volatile UBYTE *)0xBFE801;
    ULONG high = cia[0x200], middle = cia[0x100]; /* reading the high byte latches the counter */
    return high << 16 | middle << 8 | cia[0];
}

#define LONG_BYTES 40000UL
#define LONG_LINE 70UL

static void long_write(void)
{
    BPTR con = Open("CON:0/11/640/245/Long", MODE_NEWFILE);
    char *text = AllocMem(LONG_BYTES, 0);
    if (!con || !text) return;
    for (ULONG i = 0; i < LONG_BYTES; i++)
        text[i] = i % LONG_LINE == LONG_LINE - 1 ? '\r' : (char)('A' + i / LONG_LINE % 26);
    const ULONG before = frames();
    LONG n = FWrite(con, text, 1, LONG_BYTES);
    const ULONG after = frames();
    printf("long frames %lu wrote %ld\n", after - before, n);
    pause_for_host("long");
}

static void misuse(const char *what)
{
    struct EasyStruct es = {sizeof es, 0, 0, "Body", "OK"};
    ULONG idcmp = 0;
    if (same(what, "twice")) {
        Open("CON:0/11/640/100/One", MODE_NEWFILE);
        Open("CON:0/120/640/100/Two", MODE_NEWFILE);
    } else if (same(what, "badname")) {
        Open("CON:0/11/640", MODE_NEWFILE);
    } else if (same(what, "nofit")) {
        Open("CON:0/11/640/246/Tall", MODE_NEWFILE);
    } else if (same(what, "far")) {
        Open("CON:2147483600/11/640/100/Far", MODE_NEWFILE);
    } else if (same(what, "onwindow")) {
        EasyRequestArgs((struct Window *)0x1000, &es, &idcmp, 0);
    } else if (same(what, "idcmp")) {
        idcmp = 0x8008;
        EasyRequestArgs(0, &es, &idcmp, 0);
    } else if (same(what, "lines")) {
        es.es_TextFormat = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17";
        EasyRequestArgs(0, &es, &idcmp, 0);
    } else if (same(what, "huge")) {
        Write(Open("CON:0/11/640/100/Huge", MODE_NEWFILE), (APTR)0x1000, 0x7FFFFFFF);
    } else if (same(what, "endless")) {
        char *end = (char *)0xC7FFF0; /* slow RAM, which no MemHeader hands out */
        for (int i = 0; i < 16; i++) end[i] = 'e';
        FPuts(Output(), end);
    } else if (same(what, "longtext")) {
        /* 41 strings of 65,535 characters: more than the 2,621,440 bytes of RAM. The format is in
         * slow RAM, at an address the host knows. */
        char *format = (char *)0xC00000, *text = AllocMem(65536, 0);
        static const char *strings[41];
        if (!text) return;
        for (int i = 0; i < 65535; i++) text[i] = 'a';
        text[65535] = 0;
        for (int i = 0; i < 41; i++) strings[i] = text, format[2 * i] = '%', format[2 * i + 1] = 's';
        format[82] = 0;
        VPrintf(format, strings);
    } else if (same(what, "wide")) {
        es.es_TextFormat = "%s%s%s";
        const char *args[] = {"0123456789012345678901234567890123456789", "0123456789012345678901234567890123456789",
                              "0123456789"};
        EasyRequestArgs(0, &es, &idcmp, args);
    }
}

int main(const char *args, ULONG length)
{
    LONG values[2] = {0, 0};
    (void)args, (void)length;
    struct RDArgs *rd = ReadArgs("ACTION/A,KIND", values, 0);
    if (!rd) return 20;
    const char *action = (const char *)values[0];
    IntuitionBase = OpenLibrary("intuition.library", 39);
    GfxBase = OpenLibrary("graphics.library", 39);
    if (same(action, "window")) window();
    else if (same(action, "takeover")) takeover(values[1] ? (const char *)values[1] : "");
    else if (same(action, "request")) request(values[1] ? (const char *)values[1] : "");
    else if (same(action, "volume")) volume();
    else if (same(action, "long")) long_write();
    else misuse(action);
    FreeArgs(rd);
    return 0;
}
