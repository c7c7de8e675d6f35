| nest.s - a RawDoFmt character procedure that calls RawDoFmt again, without end: the ninth
| nested callback overflows the continuation stack.
    .include "exec.i"
    .text
    .globl _start
_start:
    movea.l 4.w,a6
    bsr.s   format
    FINISH

putch:
    addq.l  #1,RESULTS
    movea.l 4.w,a6
format:
    lea     text,a0
    lea     text,a1
    lea     putch,a2
    lea     RESULTS+64,a3
    jsr     _LVORawDoFmt(a6)
    rts

text:   .asciz "x"
