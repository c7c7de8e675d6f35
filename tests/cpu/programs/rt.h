/* rt.h - what the freestanding test programs have for a C library: output, exit, checks and the
   memory functions gcc may call. Two back ends supply rt_putc/rt_exit and _start: rt_flat.c for the
   interpreter's flat RAM and rt_linux.c for Linux under qemu-m68k. */
#ifndef RT_H
#define RT_H

void rt_putc(int c);
void rt_exit(int code) __attribute__((noreturn));

void rt_puts(const char *s);
void rt_put_hex(unsigned long v);
void rt_put_hex64(unsigned long long v);
void rt_put_dec(long v);
/* Counts a failed check and prints its name; main returns the count. */
void rt_check(int ok, const char *what);
extern int rt_failures;

void *memcpy(void *dst, const void *src, unsigned long n);
void *memmove(void *dst, const void *src, unsigned long n);
void *memset(void *dst, int c, unsigned long n);
int memcmp(const void *a, const void *b, unsigned long n);

int main(void);

#endif
