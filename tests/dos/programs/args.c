/* args.c - a command that reads its arguments with ReadArgs against NAME/A,COUNT/N,QUIET/S. */
#include <kit.h>

int main(const char *args, ULONG length)
{
    /* COUNT/N stores a pointer to a LONG, not the number itself, so values[1] is dereferenced
       below only when set; an omitted COUNT prints -1. */
    LONG values[3] = {0, 0, 0};
    char line[120];
    (void)args, (void)length;
    struct RDArgs *rd = ReadArgs("NAME/A,COUNT/N,QUIET/S", values, 0);
    if (!rd) {
        snprintf(line, sizeof line, "args: fails, IoErr %ld\n", IoErr());
        PutStr(line);
        return 10;
    }
    snprintf(line, sizeof line, "args: name %s, count %ld, quiet %ld\n", (char *)values[0],
             values[1] ? *(LONG *)values[1] : -1L, values[2]);
    PutStr(line);
    /* The name string belongs to rd, so this follows the printing. */
    FreeArgs(rd);
    return 0;
}
