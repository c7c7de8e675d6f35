/* con.c - a command that uses the console the way a game's loader does; its first argument names
 * what:
 *   window   opens CON:0/11/640/245, writes, wraps, scrolls and moves the cursor with control
 *            sequences, then reads typed lines in pieces, printing what it read
 *   request  raises requesters (the second argument picks the IDCMP flags: "disk" for
 *            IDCMP_DISKINSERTED) and prints each answer, until one answers 0
 *   volume   opens a file on the volume Bolt2, which is in no drive, and prints its first bytes
 * and the misuses that stop the machine: twice (a second window), badname, nofit, onwindow (a
 * requester on a window), idcmp, lines, wide. After each line ending in "..." it gives the host
 * a fifth of a second to look at the screen. */
#include <kit.h>
#include <amiga/intuition.h>

struct EasyStruct {
    ULONG es_StructSize, es_Flags;
    const char *es_Title, *es_TextFormat, *es_GadgetFormat;
};

#define IDCMP_DISKINSERTED 0x8000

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
    } else if (same(what, "onwindow")) {
        EasyRequestArgs((struct Window *)0x1000, &es, &idcmp, 0);
    } else if (same(what, "idcmp")) {
        idcmp = 0x8008;
        EasyRequestArgs(0, &es, &idcmp, 0);
    } else if (same(what, "lines")) {
        es.es_TextFormat = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17";
        EasyRequestArgs(0, &es, &idcmp, 0);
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
    if (same(action, "window")) window();
    else if (same(action, "request")) request(values[1] ? (const char *)values[1] : "");
    else if (same(action, "volume")) volume();
    else misuse(action);
    FreeArgs(rd);
    return 0;
}
