| Channel 0 plays a one-word block at period 200 from 0x30000; the level-4 handler counts the
| AUD0 interrupts (one per block, every 400 colour clocks) at 0x104.
    .text
    .globl _start
_start:
    lea     0xdff000,a5
    move.l  #handler,0x70
    move.w  #0x7fff,0x9a(a5)
    move.w  #0x7fff,0x9c(a5)
    move.w  #0x7f80,0x30000
    move.l  #0x30000,0xa0(a5)       | AUD0LCH, AUD0LCL
    move.w  #1,0xa4(a5)             | AUD0LEN
    move.w  #200,0xa6(a5)           | AUD0PER
    move.w  #64,0xa8(a5)            | AUD0VOL
    move.w  #0xc080,0x9a(a5)        | INTEN, AUD0
    move.w  #0x2000,sr
    move.w  #0x8201,0x96(a5)        | DMAEN, AUD0EN
park:
    stop    #0x2000
    bra.s   park
handler:
    addq.l  #1,0x104
    move.w  #0x0080,0xdff09c
    rte
