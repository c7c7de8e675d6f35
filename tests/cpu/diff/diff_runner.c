/* diff_runner.c - m68k Linux program that runs the differential fuzzer's sequences under qemu.
   Reads records from stdin (format in diff_layout.h), runs each sequence on the real (emulated) CPU
   with the given registers, CCR and window, and writes the final state back to stdout. Freestanding:
   raw Linux system calls, no C library. */
#include "diff_layout.h"

typedef unsigned long u32;

static long linux_call(long nr, long a, long b, long c, long d, long e, long f)
{
    register long d0 __asm__("d0") = nr;
    register long d1 __asm__("d1") = a;
    register long d2 __asm__("d2") = b;
    register long d3 __asm__("d3") = c;
    register long d4 __asm__("d4") = d;
    register long d5 __asm__("d5") = e;
    register long a0 __asm__("a0") = f;
    __asm__ volatile("trap #0" : "+d"(d0) : "d"(d1), "d"(d2), "d"(d3), "d"(d4), "d"(d5), "a"(a0) : "memory");
    return d0;
}

enum { SYS_EXIT = 1, SYS_READ = 3, SYS_WRITE = 4, SYS_MMAP2 = 192 };
enum { PROT_RWX = 7, MAP_FIXED_PRIVATE_ANON = 0x32 };

/* Registers in and out of a sequence: d0-d7, a0-a7, ccr (low word of the last long). */
u32 diff_state[DIFF_STATE_LONGS];
u32 diff_runner_sp;
void diff_run_sequence(void);
void diff_sequence_done(void);

/* Saves the runner's registers, loads the sequence's CCR and registers (MOVEM leaves the CCR
   alone), jumps to the sequence; the sequence ends by jumping to diff_sequence_done, which stores
   the CCR first, before anything can change it. */
__asm__(".globl diff_run_sequence\n"
        "diff_run_sequence:\n"
        "  movem.l %d2-%d7/%a2-%a6, -(%sp)\n"
        "  move.l %sp, diff_runner_sp\n"
        "  move.w diff_state+66, %ccr\n"
        "  movem.l diff_state, %d0-%d7/%a0-%a7\n"
        "  jmp 0x20000\n"
        ".globl diff_sequence_done\n"
        "diff_sequence_done:\n"
        "  move.w %ccr, diff_state+66\n"
        "  movem.l %d0-%d7/%a0-%a7, diff_state\n"
        "  move.l diff_runner_sp, %sp\n"
        "  movem.l (%sp)+, %d2-%d7/%a2-%a6\n"
        "  rts\n");

_Static_assert(DIFF_CODE_BASE == 0x20000, "the trampoline jumps to DIFF_CODE_BASE");

static int read_exact(void *buffer, long size)
{
    char *p = buffer;
    while (size > 0) {
        long n = linux_call(SYS_READ, 0, (long)p, size, 0, 0, 0);
        if (n <= 0)
            return 0;
        p += n;
        size -= n;
    }
    return 1;
}

static void write_exact(const void *buffer, long size)
{
    const char *p = buffer;
    while (size > 0) {
        long n = linux_call(SYS_WRITE, 1, (long)p, size, 0, 0, 0);
        if (n <= 0)
            linux_call(SYS_EXIT, 2, 0, 0, 0, 0, 0);
        p += n;
        size -= n;
    }
}

void _start(void)
{
    char *window = (char *)DIFF_WINDOW_BASE;
    unsigned short *code = (unsigned short *)DIFF_CODE_BASE;
    if (linux_call(SYS_MMAP2, DIFF_WINDOW_BASE, DIFF_WINDOW_SIZE, PROT_RWX, MAP_FIXED_PRIVATE_ANON, -1, 0) != DIFF_WINDOW_BASE ||
        linux_call(SYS_MMAP2, DIFF_CODE_BASE, DIFF_CODE_MAX + 0x1000, PROT_RWX, MAP_FIXED_PRIVATE_ANON, -1, 0) != DIFF_CODE_BASE)
        linux_call(SYS_EXIT, 3, 0, 0, 0, 0, 0);
    for (;;) {
        u32 length;
        if (!read_exact(&length, 4) || length == 0 || length > DIFF_CODE_MAX)
            break;
        if (!read_exact(diff_state, sizeof diff_state) || !read_exact(window, DIFF_WINDOW_SIZE) ||
            !read_exact(code, (long)length))
            linux_call(SYS_EXIT, 4, 0, 0, 0, 0, 0);
        unsigned short *end = code + length / 2;
        end[0] = 0x4EF9; /* jmp diff_sequence_done (absolute long) */
        end[1] = (unsigned short)((u32)diff_sequence_done >> 16);
        end[2] = (unsigned short)(u32)diff_sequence_done;
        diff_run_sequence();
        write_exact(diff_state, sizeof diff_state);
        write_exact(window, DIFF_WINDOW_SIZE);
    }
    linux_call(SYS_EXIT, 0, 0, 0, 0, 0, 0);
}
