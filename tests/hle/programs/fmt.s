| fmt.s - RawDoFmt through a character procedure: padding, limits, the argument sizes.
    .include "exec.i"
    .text
    .globl _start
_start:
    movea.l 4.w,a6
    lea     bstr,a0                 | the BCPL string argument is a BPTR
    move.l  a0,d0
    lsr.l   #2,d0
    move.l  d0,bptr
    lea     format,a0
    lea     args,a1
    lea     putch,a2
    lea     buffer,a3
    CALL    RawDoFmt
    move.l  d0,RESULTS+0
    move.l  a3,RESULTS+4
    move.l  calls,RESULTS+8
    lea     buffer,a0
    move.l  a0,RESULTS+12
    lea     args_end,a0
    move.l  a0,RESULTS+16
    FINISH

putch:
    move.b  d0,(a3)+
    addq.l  #1,calls
    rts

    .balign 4
calls:  .long 0
args:   .long 42
        .long ab
        .word -7
        .word 255
        .long 0xBEEF01
        .word 65                | 'A'
        .long xyz
bptr:   .long 0
        .long abcdef
        .word 65535
args_end:
        .balign 4
bstr:   .byte 2
        .ascii "hi"
ab:     .asciz "ab"
xyz:    .asciz "xyz"
abcdef: .asciz "abcdef"
format: .asciz "[%5ld][%-3s][%04d][%x][%lX][%c%%][%.2s][%b][%3s][%u]"
        .balign 4
buffer: .fill 128,1,0x55
