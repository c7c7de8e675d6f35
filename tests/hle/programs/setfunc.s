| setfunc.s - SetFunction on AllocMem, a call through the patched vector, the patch taken back,
| and a copy of the vector elsewhere that still reaches AllocMem.
    .include "exec.i"
    .text
    .globl _start
_start:
    movea.l 4.w,a6
    movea.l a6,a1
    movea.w #_LVOAllocMem,a0
    lea     my_alloc,a2
    move.l  a2,d0
    CALL    SetFunction
    move.l  d0,RESULTS+0
    move.l  d0,d7
    moveq   #8,d0
    moveq   #0,d1
    CALL    AllocMem
    move.l  d0,RESULTS+4
    moveq   #0,d0
    move.b  14(a6),d0               | lib_Flags
    move.l  d0,RESULTS+8
    movea.l a6,a1
    movea.w #_LVOAllocMem,a0
    move.l  d7,d0
    CALL    SetFunction
    move.l  d0,RESULTS+12
    lea     my_alloc,a0
    move.l  a0,RESULTS+16
    moveq   #8,d0
    moveq   #0,d1
    CALL    AllocMem
    move.l  d0,RESULTS+20
    lea     _LVOAllocMem(a6),a0     | the vector copied into our own code
    lea     copy,a1
    move.l  (a0)+,(a1)+
    move.w  (a0)+,(a1)+
    moveq   #8,d0
    moveq   #0,d1
    jsr     copy
    move.l  d0,RESULTS+24
    FINISH

my_alloc:
    move.l  #0x1234,d0
    rts

    .balign 4
copy:   .fill 6,1,0
    .word   0x4E75                  | rts, never reached
