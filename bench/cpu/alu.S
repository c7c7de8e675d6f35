/* alu.S - benchmark kernel: a loop of register-only ALU instructions (add, sub, and, or, eor,
   shifts and rotates, moves, compares, conditional branches). Writes d0 to 0xF00000 at the end. */
    .text
    .globl _start
_start:
    move.l  #1500000, %d7
    move.l  #0x12345678, %d0
    move.l  #0x9E3779B9, %d1
    moveq   #17, %d2
    move.l  #0x0F0F0F0F, %d3
    moveq   #-1, %d4
    moveq   #5, %d5
    moveq   #3, %d6
1:  add.l   %d1, %d0
    sub.l   %d2, %d3
    and.l   %d0, %d4
    or.l    %d3, %d5
    eor.l   %d5, %d1
    lsl.l   #3, %d2
    ror.l   %d6, %d3
    move.l  %d0, %d6
    addq.l  #5, %d6
    cmp.l   %d4, %d5
    bhi.s   2f
    not.l   %d4
2:  swap    %d2
    add.w   %d0, %d2
    ext.l   %d2
    asr.l   #2, %d5
    addx.l  %d1, %d0
    tst.l   %d3
    bne.s   3f
    neg.l   %d3
3:  lsr.w   #1, %d4
    rol.l   #7, %d1
    move.w  %d1, %d5
    subq.l  #1, %d7
    bne.s   1b
    move.l  %d0, 0xF00000
4:  bra.s   4b
