/* hello.c - a command of the test scripts: names the directory it was loaded from (PROGDIR:) and
 * repeats its argument line, one PutStr each. */
#include <kit.h>

struct FileInfoBlock {
    LONG fib_DiskKey, fib_DirEntryType;
    char fib_FileName[108];
    LONG rest[36];
};

int main(const char *args, ULONG length)
{
    static struct FileInfoBlock fib;
    char line[320];
    Examine(GetProgramDir(), &fib);
    snprintf(line, sizeof line, "hello from %s: %lu bytes: ", fib.fib_FileName, length);
    PutStr(line);
    Write(Output(), args, (LONG)length);
    return (int)length;
}
