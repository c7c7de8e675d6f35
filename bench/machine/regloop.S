| regloop.S - machine benchmark guest: all DMA and interrupts off, then an endless loop of
| register-only ALU instructions (the mix of the interpreter benchmark, without its counter).
    .text
    .globl _start
_start:
    move.w  #0x7fff,0xdff096
    move.w  #0x7fff,0xdff09a
    move.w  #0x7fff,0xdff09c
#include "register_loop.inc"
