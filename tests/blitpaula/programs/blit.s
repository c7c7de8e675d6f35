| Two blits set up through the custom registers: a shifted, masked copy of two rows of three words
| from src to 0x20000, then an A-only blit whose every result is zero. DMACONR is stored after
| each, at 0x108 and 0x10A; the level-3 handler counts BLIT interrupts at 0x104.
    .text
    .globl _start
_start:
    lea     0xdff000,a5
    move.l  #handler,0x6c
    move.w  #0x7fff,0x9a(a5)
    move.w  #0x7fff,0x9c(a5)
    move.w  #0x8240,0x96(a5)        | DMAEN, BLTEN
    move.w  #0xc040,0x9a(a5)        | INTEN, BLIT
    move.w  #0x2000,sr
    move.l  #src,0x50(a5)           | BLTAPTH, BLTAPTL
    move.l  #0x20000,0x54(a5)       | BLTDPTH, BLTDPTL
    move.l  #0x49f00000,0x40(a5)    | BLTCON0: ASH 4, A and D, D = A; BLTCON1 0
    move.l  #0x0ffffff0,0x44(a5)    | BLTAFWM, BLTALWM
    move.w  #2,0x64(a5)             | BLTAMOD
    move.w  #0,0x66(a5)             | BLTDMOD
    move.w  #2*64+3,0x58(a5)        | BLTSIZE: 2 rows of 3 words
    move.w  0x02(a5),0x108
    move.w  #0x0800,0x40(a5)        | A only, D = 0
    move.w  #1*64+1,0x58(a5)
    move.w  0x02(a5),0x10a
park:
    stop    #0x2000
    bra.s   park
handler:
    addq.l  #1,0x104
    move.w  #0x0040,0xdff09c
    rte
    .even
src:
    .word   0x1234,0x5678,0x9abc,0xffff
    .word   0xdef0,0x1357,0x2468,0xffff
