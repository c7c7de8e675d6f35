| Register-only instructions whose base cycle counts are their whole cost, for the tick carry.
    .text
    .globl _start
_start:
    moveq   #1,d0
    mulu.w  d0,d1
    add.l   d1,d2
    mulu.w  d0,d1
    exg     d0,d1
park:
    bra.s   park
