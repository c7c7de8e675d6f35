| A request pending before INTENA enables it: exactly one more instruction runs before the
| interrupt is taken. The handler stores D0 and D1 at 0x100 and 0x104, then parks.
    .text
    .globl _start
_start:
    move.l  #handler,0x6c
    moveq   #0,d0
    moveq   #0,d1
    move.w  #0x2000,sr
    move.w  #0x8020,0xdff09c
    move.w  #0xc020,0xdff09a
    moveq   #1,d0
    moveq   #2,d1
park:
    bra.s   park
handler:
    move.l  d0,0x100
    move.l  d1,0x104
    move.w  #0x7fff,0xdff09a
hold:
    bra.s   hold
