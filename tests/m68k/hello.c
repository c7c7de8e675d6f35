/* hello.c - the kit's example program: greets, repeats its argument line and prints a 64-bit
 * quotient (libgcc's division), all through dos.library's Output(). */
#include <kit.h>

int main(const char *args, ULONG length)
{
    unsigned long long product = (unsigned long long)length * 0x10000001ULL + 0x123456789ULL;
    unsigned long long quotient = product / (length + 7);
    printf("Hello from the kit\n");
    printf("%lu bytes of arguments: ", length);
    Write(Output(), args, (LONG)length);
    printf("%08lx%08lx / %lu = %lx%08lx\n", (ULONG)(product >> 32), (ULONG)product, length + 7,
           (ULONG)(quotient >> 32), (ULONG)quotient);
    return 0;
}
