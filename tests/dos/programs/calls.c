/* calls.c - the rest of dos's calls a command makes, each result printed as one line: a missing
 * volume with requesters turned off through FindTask(0)'s pr_WindowPtr, another command loaded
 * and run with RunCommand, the character and buffered calls on a file, NIL: and the console,
 * DupLock and CurrentDir, CheckSignal, and Delays that return at once. */
#include <kit.h>

#define LN_TYPE 8
/* Byte offset of pr_WindowPtr in the Process that FindTask(0) returns; LN_TYPE is likewise an
   offset into the Node at its start. */
#define PR_WINDOWPTR 184

struct DateStamp {
    LONG ds_Days, ds_Minute, ds_Tick;
};

/* Only the name is read here; rest pads the block to the 260 bytes that Examine fills. */
struct FileInfoBlock {
    LONG fib_DiskKey, fib_DirEntryType;
    char fib_FileName[108];
    LONG rest[36];
};

static void no_requester(void)
{
    UBYTE *me = (UBYTE *)FindTask(0);
    LONG *window = (LONG *)(me + PR_WINDOWPTR);
    LONG old = *window;
    *window = -1;
    BPTR f = Open("Gone:file", MODE_OLDFILE);
    printf("no requester: type %d, open %ld, IoErr %ld\n", me[LN_TYPE], (long)f, IoErr());
    *window = old;
}

static void run_command(const char *args)
{
    BPTR seg = LoadSeg("C:hello");
    /* 6 counts the newline of the inner argument line. The comparison below checks that GetArgStr
       gives this command's own line again once the inner one has returned. */
    LONG rc = RunCommand(seg, 4000, "inner\n", 6);
    UnLoadSeg(seg);
    printf("runcommand: returned %ld, own arguments back %d\n", rc, GetArgStr() == (STRPTR)args);
}

static void buffered(void)
{
    char text[8] = {0};
    BPTR f = Open("Bolt2:save", MODE_READWRITE);
    /* The declarators run left to right, so the file starts with "Abcdef": FWrite takes three
       blocks of one byte and leaves out xyz. After A, b and the b pushed back, the next four bytes
       are "cdef". */
    LONG c = FPutC(f, 'A'), w = FWrite(f, "bcdxyz", 1, 3), s = FPuts(f, "ef");
    Seek(f, 0, OFFSET_BEGINNING);
    LONG g1 = FGetC(f), g2 = FGetC(f), u = UnGetC(f, g2), g3 = FGetC(f);
    Read(f, text, 4);
    Seek(f, 0, OFFSET_END);
    printf("buffered: %ld %ld %ld, %c%c %ld %c \"%s\", end %ld\n", c, w, s, (int)g1, (int)g2, u, (int)g3, text,
           FGetC(f));
    Close(f);

    f = Open("bolt1:s/startup-sequence", MODE_OLDFILE);
    c = FPutC(f, 'A'), w = FWrite(f, "bc", 2, 1), s = FPuts(f, "ef");
    printf("write-protected: %ld %ld %ld, IoErr %ld\n", c, w, s, IoErr());
    Close(f);

    f = Open("NIL:", MODE_OLDFILE);
    c = FPutC(f, 'x');
    printf("nil: %ld %ld\n", c, FGetC(f));
    Close(f);

    /* VPrintf takes its arguments as an array of LONGs, so the string goes in as a cast pointer. */
    static const LONG values[2] = {42, (LONG) "six"};
    FPuts(Output(), "fputs to the console\n");
    printf("writechars: %ld\n", WriteChars("writechars!\n", 12));
    printf("vprintf: %ld\n", VPrintf("vprintf %ld %s\n", values));
    VPrintf("vprintf with no arguments\n", 0);
    /* All later output of this program still goes through the handle closed here. */
    Close(Output());
    PutStr("the console stays open\n");
}

static void directories(void)
{
    static struct FileInfoBlock fib;
    char text[8] = {0};
    BPTR dir = Lock("Bolt2:data", SHARED_LOCK);
    BPTR copy = DupLock(dir);
    /* The original lock goes first, so everything below depends on the duplicate alone. */
    UnLock(dir);
    BPTR old = CurrentDir(copy);
    BPTR f = Open("lines", MODE_OLDFILE);
    LONG n = Read(f, text, 5);
    Close(f);
    text[2] = '|';
    Examine(copy, &fib);
    /* CurrentDir returns the lock it replaces, which should be copy. The old directory must be
       current again before copy is unlocked, and "lines" is then looked up there. */
    BPTR back = CurrentDir(old);
    LONG missing = Open("lines", MODE_OLDFILE);
    printf("dirs: dup of %s, of 0 %ld; lines %ld \"%s\"; back %d; then %ld, IoErr %ld\n", fib.fib_FileName,
           (long)DupLock(0), n, text, back == copy, missing, IoErr());
    UnLock(copy);
}

int main(const char *args, ULONG length)
{
    (void)length;
    no_requester();
    run_command(args);
    buffered();
    directories();

    SetSignal(0x3000, 0x3000);
    /* Bits 12 and 13 are set. The mask 0x5000 covers bits 12 and 14, so this returns 0x1000 and
       clears it, leaving 0x2000 for the second call. */
    ULONG first = CheckSignal(0x5000);
    printf("signals: %x, then %x\n", (unsigned)first, (unsigned)CheckSignal(0x3000));

    struct DateStamp before, after;
    DateStamp(&before);
    Delay(0);
    Delay(-5);
    DateStamp(&after);
    printf("short delays: %ld ticks\n", (after.ds_Minute - before.ds_Minute) * 3000 + after.ds_Tick - before.ds_Tick);
    return 0;
}
