/* rt_linux.c - back end for Linux under qemu-m68k: output through write(1), exit through exit. */
#include "rt.h"

/* Collects output in a 4096-byte buffer that goes to file descriptor 1 when it is full and once
   more on exit, so a program has to leave through rt_exit or lose its last output. */
enum { SYS_EXIT = 1, SYS_WRITE = 4 };

static long linux_call(long nr, long a, long b, long c)
{
    register long d0 __asm__("d0") = nr;
    register long d1 __asm__("d1") = a;
    register long d2 __asm__("d2") = b;
    register long d3 __asm__("d3") = c;
    __asm__ volatile("trap #0" : "+d"(d0) : "d"(d1), "d"(d2), "d"(d3) : "memory");
    return d0;
}

static char buffer[4096];
static unsigned long buffered;

static void flush(void)
{
    unsigned long done = 0;
    while (done < buffered) {
        long n = linux_call(SYS_WRITE, 1, (long)(buffer + done), (long)(buffered - done));
        /* An error or a zero count drops the rest instead of retrying forever. */
        if (n <= 0)
            break;
        done += (unsigned long)n;
    }
    buffered = 0;
}

void rt_putc(int c)
{
    if (buffered == sizeof buffer)
        flush();
    buffer[buffered++] = (char)c;
}

void rt_exit(int code)
{
    flush();
    for (;;)
        linux_call(SYS_EXIT, code, 0, 0);
}

void _start(void) { rt_exit(main()); }
