/* files.c - dos's file calls from a command: paths in lower case, by volume name in another
 * drive, through assigns and PROGDIR:, Seek to the end and past it, a Read of far more than the
 * file holds, FGets over a split line, a write in place on a writable disk, Delay and DateStamp,
 * MatchFirst and MatchNext, each result printed as one line. */
#include <kit.h>

struct DateStamp {
    LONG ds_Days, ds_Minute, ds_Tick;
};

struct FileInfoBlock {
    LONG fib_DiskKey, fib_DirEntryType;
    char fib_FileName[108];
    LONG fib_Protection, fib_EntryType, fib_Size, fib_NumBlocks;
    struct DateStamp fib_Date;
    char fib_Comment[80];
    char reserved[36];
};

/* ap_Buf extends the structure past its fixed part; MatchFirst writes the full path there, up to
   ap_Strlen bytes. */
struct AnchorPath {
    APTR ap_Base, ap_Last;
    LONG ap_BreakBits, ap_FoundBreak;
    BYTE ap_Flags, ap_Reserved;
    WORD ap_Strlen;
    struct FileInfoBlock ap_Info;
    char ap_Buf[32];
};

/* Formats into 200 bytes, so a longer line is cut, not overrun. */
static void say(const char *format, ...)
{
    char line[200];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    PutStr(line);
}

/* Opens a file, reads its first bytes and closes it. */
static void peek(const char *path)
{
    /* One byte more than is read, so the text stays terminated after a full read of 8. */
    char bytes[9] = {0};
    BPTR f = Open(path, MODE_OLDFILE);
    if (!f) {
        say("open %s: fails, IoErr %ld\n", path, IoErr());
        return;
    }
    /* A failed Read gives -1, and the loop below then does nothing. */
    LONG n = Read(f, bytes, 8);
    Close(f);
    for (LONG i = 0; i < n; i++)
        if (bytes[i] == '\n') bytes[i] = '|';
    say("open %s: %ld bytes \"%s\"\n", path, n, bytes);
}

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    static struct FileInfoBlock fib;
    static struct AnchorPath anchor;
    static char buffer[16];
    peek("s:startup-sequence");
    peek("bolt1:S/STARTUP-SEQUENCE");
    peek("Bolt2:data/lines");
    peek("df1:data/lines");
    peek("PROGDIR:data/lines");
    peek("data//data/lines");
    peek("/s/startup-sequence");
    peek("nothere:file");
    peek("s:nothing");
    peek("s");

    BPTR f = Open("Bolt2:data/lines", MODE_OLDFILE);
    ExamineFH(f, &fib);
    LONG size = fib.fib_Size;
    LONG at_end = Seek(f, 0, OFFSET_END);
    LONG old = Seek(f, size + 1, OFFSET_BEGINNING);
    LONG err = IoErr();
    say("seek: size %ld, to the end from %ld, past it %ld (IoErr %ld), back to 0 from %ld\n", size, at_end, old, err,
        Seek(f, 0, OFFSET_BEGINNING));
    Seek(f, 1, OFFSET_BEGINNING);
    LONG rest = Read(f, buffer, 0x7FFFFFFF); /* as much as the file has, far less than the length */
    say("read the rest: %ld bytes, then %ld\n", rest, Read(f, buffer, 0x7FFFFFFF));
    Seek(f, 0, OFFSET_BEGINNING);
    for (int i = 0; i < 3; i++) {
        STRPTR got = FGets(f, buffer, 10);
        for (char *c = buffer; *c; c++)
            if (*c == '\n') *c = '|';
        say("fgets: %s \"%s\"\n", got ? "line" : "end", got ? buffer : "");
    }
    Close(f);

    f = Open("Bolt2:save", MODE_READWRITE);
    Seek(f, -10, OFFSET_END);
    LONG wrote = Write(f, "0123456789", 10);
    Seek(f, 0, OFFSET_BEGINNING);
    LONG read = Read(f, buffer, 12);
    buffer[12] = 0;
    say("write: %ld, then %ld bytes \"%s\"\n", wrote, read, buffer);
    Close(f);
    f = Open("bolt1:s/startup-sequence", MODE_OLDFILE);
    wrote = Write(f, "x", 1);
    say("write-protected: %ld, IoErr %ld\n", wrote, IoErr());
    Close(f);

    struct DateStamp before, after;
    DateStamp(&before);
    Delay(50);
    DateStamp(&after);
    say("delay: %ld ticks\n", (after.ds_Minute - before.ds_Minute) * 3000 + after.ds_Tick - before.ds_Tick);

    anchor.ap_Strlen = sizeof anchor.ap_Buf;
    LONG first = MatchFirst("libs:test.library", &anchor);
    say("match: %ld %s %ld bytes \"%s\", next %ld\n", first, anchor.ap_Info.fib_FileName, anchor.ap_Info.fib_Size,
        anchor.ap_Buf, MatchNext(&anchor));
    MatchEnd(&anchor);

    BPTR lock = Lock("BOLT2:data", SHARED_LOCK);
    Examine(lock, &fib);
    say("lock: %s type %ld, interactive %ld %ld\n", fib.fib_FileName, fib.fib_DirEntryType, IsInteractive(Output()),
        IsInteractive(0));
    UnLock(lock);
    return 0;
}
