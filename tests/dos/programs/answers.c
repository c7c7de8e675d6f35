/* answers.c - calls a working program may make where the system answers and goes on, each result
 * printed as one line: OldOpenLibrary of a disk library with a leftover D0, UnGetC and ExamineFH
 * on the console and NIL:, an overlay node load with a hunk table no overlaid program owns,
 * VPrintf of a text longer than any line buffer into Bolt2:text, and Open("*") to print. */
#include <kit.h>

/* The same vectors with a register the usual stubs leave alone. */
#define LVO_OldOpenLibraryLeftover -408
AMIGA_FN(struct Library *, OldOpenLibraryLeftover, SysBase, (CONST_STRPTR, name, a1), (ULONG, leftover, d0))
#define LVO_LoadSegNode -150
AMIGA_FN(BPTR, LoadSegNode, DOSBase, (LONG, name, d1), (BPTR, table, d2), (BPTR, fh, d3))

#define PR_COS 160
#define LONG_TEXT 1500

static char long_text[LONG_TEXT + 1];

/* VPrintf with Output() on Bolt2:text; prints D0 and how far the file position moved. */
static void vprintf_text(const char *what, const char *format, const void *args)
{
    BPTR text = Open("Bolt2:text", MODE_READWRITE);
    LONG *cos = (LONG *)((UBYTE *)FindTask(0) + PR_COS);
    LONG old = *cos;
    *cos = text;
    LONG n = VPrintf(format, args);
    *cos = old;
    printf("vprintf %s: %ld, written %ld\n", what, n, Seek(text, 0, OFFSET_CURRENT));
    Close(text);
}

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    struct Library *lib = OldOpenLibraryLeftover("test.library", 6);
    printf("oldopen: version %d\n", lib ? ((UWORD *)lib)[10] : -1);
    CloseLibrary(lib);

    BPTR nil = Open("NIL:", MODE_OLDFILE);
    LONG console_char = UnGetC(Output(), 'x'), nil_char = UnGetC(nil, 'y');
    printf("ungetc: console %ld, nil %ld\n", console_char, nil_char);

    static LONG fib[65] __attribute__((aligned(4)));
    LONG console_fib = ExamineFH(Output(), (struct FileInfoBlock *)fib), console_err = IoErr();
    LONG nil_fib = ExamineFH(nil, (struct FileInfoBlock *)fib), nil_err = IoErr();
    printf("examinefh: console %ld IoErr %ld, nil %ld IoErr %ld\n", console_fib, console_err, nil_fib, nil_err);
    Close(nil);

    static LONG table[4] __attribute__((aligned(4)));
    BPTR program = Open("C:hello", MODE_OLDFILE);
    BPTR node = LoadSegNode(0, MKBADDR(table), program);
    printf("node: %ld IoErr %ld\n", node, IoErr());
    Close(program);

    memset(long_text, 'x', LONG_TEXT);
    const LONG text_arg[1] = {(LONG)long_text};
    vprintf_text("text", long_text, 0);
    vprintf_text("string", "%s", text_arg);

    BPTR star = Open("*", MODE_NEWFILE);
    printf("star: the console %d\n", star == Output());
    FPuts(star, "printed through *\n");
    Close(star);
    return 0;
}
