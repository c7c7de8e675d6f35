| STOP idles until the vertical blank; the handler counts wake-ups at 0x104 and the main loop
| counts STOPs at 0x100.
    .text
    .globl _start
_start:
    move.l  #handler,0x6c
    move.w  #0x7fff,0xdff09c
    move.w  #0xc020,0xdff09a
loop:
    addq.l  #1,0x100
    stop    #0x2000
    bra.s   loop
handler:
    addq.l  #1,0x104
    move.w  #0x0020,0xdff09c
    rte
