| An interrupt pending while the PC sits on an HLE entry is entered first: the handler counts at
| 0x104 and returns to the entry, which is then served.
    .text
    .globl _start
_start:
    move.l  #handler,0x6c
    move.w  #0x2000,sr
    move.w  #0xc020,0xdff09a
    move.w  #0x8020,0xdff09c
    jsr     0xf0501e
park:
    bra.s   park
handler:
    addq.l  #1,0x104
    move.w  #0x7fff,0xdff09c
    rte
