/* libuser.c - opens test.library, which only LIBS: on the disk holds, and calls its function. */
#include <kit.h>

struct Library *TestBase;
#define LVO_TestAdd -30
AMIGA_FN(LONG, TestAdd, TestBase, (LONG, a, d0), (LONG, b, d1))

int main(const char *args, ULONG length)
{
    char line[80];
    (void)args, (void)length;
    TestBase = OpenLibrary("test.library", 5);
    if (!TestBase) {
        PutStr("libuser: no test.library\n");
        return 20;
    }
    snprintf(line, sizeof line, "libuser: version %u, 40 + 2 = %ld\n", ((UWORD *)TestBase)[10], TestAdd(40, 2));
    PutStr(line);
    CloseLibrary(TestBase);
    return 0;
}
