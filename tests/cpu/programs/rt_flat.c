/* rt_flat.c - back end for the interpreter's flat RAM: a byte written to 0xF00004 is output, a long
   written to 0xF00000 is the exit code, after which the program branches to itself. The harness
   sets the stack and enters at _start. */
#include "rt.h"

void rt_putc(int c) { *(volatile unsigned char *)0xF00004 = (unsigned char)c; }

void rt_exit(int code)
{
    *(volatile unsigned long *)0xF00000 = (unsigned long)code;
    for (;;)
        __asm__ volatile("1: bra.s 1b"); /* one instruction, whatever the optimisation level */
}

void _start(void) { rt_exit(main()); }
