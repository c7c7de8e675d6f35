/* probe.c - a command that does one thing its first argument names: "open PATH" prints the first
 * bytes of a file or the IoErr; "wait" waits half a second for the host; "files", "foreign",
 * "pastend" and "fgetsend" misuse dos in the ways that stop the machine (a 16th open file, a handle
 * dos never made, a write past a file's end, FGets into a buffer at the end of chip RAM); "reinit"
 * calls dos.library's resident init three times, through the tag FindResident gives, and
 * "bootreturn" calls the boot block's return, both long after the boot ran them; "overlaynode"
 * loads an overlaid program's node through the console's handle. */
#include <kit.h>

#define RT_INIT 22
#define BOOT_RETURN 0xF0F400
#define ROOT_HUNK_TABLE 4 /* the overlay root's longword holding its hunk table's BPTR */

/* LoadSeg's overlay form: D1 = 0, the hunk table and the handle to read the node from. */
#define LVO_LoadSegNode LVO_LoadSeg
AMIGA_FN(BPTR, LoadSegNode, DOSBase, (LONG, none, d1), (BPTR, hunks, d2), (BPTR, file, d3))

static void call(ULONG address)
{
    printf("calling 0x%06lx\n", address);
    ((void (*)(void))address)();
}

static int same(const char *a, const char *b)
{
    while (*a && *a == *b) a++, b++;
    return *a == *b;
}

int main(const char *args, ULONG length)
{
    LONG values[2] = {0, 0};
    (void)args, (void)length;
    struct RDArgs *rd = ReadArgs("ACTION/A,PATH", values, 0);
    if (!rd) return 20;
    const char *action = (const char *)values[0];
    if (same(action, "open")) {
        char bytes[9] = {0};
        BPTR f = Open((const char *)values[1], MODE_OLDFILE);
        if (!f) {
            printf("open: fails, IoErr %ld\n", IoErr());
            return 10;
        }
        LONG n = Read(f, bytes, 8);
        Close(f);
        bytes[2] = '|';
        printf("open: %ld bytes \"%s\"\n", n, bytes);
    } else if (same(action, "wait")) {
        Delay(25);
    } else if (same(action, "files")) {
        for (int i = 0; i < 16; i++) Open("NIL:", MODE_OLDFILE);
    } else if (same(action, "foreign")) {
        Close(0x1000);
    } else if (same(action, "fgetsend")) {
        FGets(Open("Bolt2:data/lines", MODE_OLDFILE), (STRPTR)0x1FFFFE, 100); /* "ab\n" and the NUL: 4 bytes */
    } else if (same(action, "pastend")) {
        BPTR f = Open("Bolt2:save", MODE_READWRITE);
        Seek(f, -10, OFFSET_END);
        Write(f, "0123456789!", 11);
    } else if (same(action, "reinit")) {
        const UBYTE *tag = (const UBYTE *)FindResident("dos.library");
        for (int i = 0; i < 3; i++) call(*(const ULONG *)(tag + RT_INIT));
    } else if (same(action, "bootreturn")) {
        call(BOOT_RETURN);
    } else if (same(action, "overlaynode")) {
        const ULONG *root = (const ULONG *)((const UBYTE *)BADDR(LoadSeg("C:overlay")) + 4);
        printf("node: %ld\n", (long)LoadSegNode(0, root[ROOT_HUNK_TABLE], Input()));
    }
    FreeArgs(rd);
    return 0;
}
