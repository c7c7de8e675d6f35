/* rt.c - output formatting, checks and memory functions shared by both back ends. */
#include "rt.h"

/* Formats text and numbers through the back end's rt_putc, and counts failed checks here without
   stopping the program, so one run reports them all. */
int rt_failures;

void rt_puts(const char *s)
{
    while (*s)
        rt_putc(*s++);
}

void rt_put_hex(unsigned long v)
{
    for (int shift = 28; shift >= 0; shift -= 4)
        rt_putc("0123456789abcdef"[(v >> shift) & 15]);
}

void rt_put_hex64(unsigned long long v)
{
    rt_put_hex((unsigned long)(v >> 32));
    rt_put_hex((unsigned long)v);
}

void rt_put_dec(long v)
{
    char digits[12];
    int n = 0;
    /* Negating as unsigned also works for -2147483648, whose magnitude does not fit a long. */
    unsigned long u = v < 0 ? 0ul - (unsigned long)v : (unsigned long)v;
    if (v < 0)
        rt_putc('-');
    do {
        digits[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    while (n)
        rt_putc(digits[--n]);
}

void rt_check(int ok, const char *what)
{
    if (ok)
        return;
    rt_failures++;
    rt_puts("check failed: ");
    rt_puts(what);
    rt_putc('\n');
}

void *memcpy(void *dst, const void *src, unsigned long n)
{
    char *d = dst;
    const char *s = src;
    while (n--)
        *d++ = *s++;
    return dst;
}

void *memmove(void *dst, const void *src, unsigned long n)
{
    char *d = dst;
    const char *s = src;
    if (d < s)
        return memcpy(dst, src, n);
    /* With d above s, copying from the end reads each overlapped byte before it is overwritten;
       memcpy's upward order does the same for d below s. */
    while (n--)
        d[n] = s[n];
    return dst;
}

void *memset(void *dst, int c, unsigned long n)
{
    char *d = dst;
    while (n--)
        *d++ = (char)c;
    return dst;
}

int memcmp(const void *a, const void *b, unsigned long n)
{
    const unsigned char *p = a, *q = b;
    for (; n; n--, p++, q++)
        if (*p != *q)
            return *p - *q;
    return 0;
}
