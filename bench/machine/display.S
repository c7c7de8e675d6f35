| display.S - machine benchmark guest: what the main screen of a game asks of the chipset. A 320 x 256
| display of five low-resolution planes, a copper list that loads the display registers, the
| plane and sprite pointers and 32 colours and changes COLOR00 on every displayed line, eight
| 32-row sprites, and four audio channels looping 8 KB blocks. The vertical-blank handler blits
| a 64 x 64 bob (cookie-cut, shifted) into plane 0 and moves the sprites by rewriting their
| control words in chip RAM; the audio handler acknowledges the block interrupts.
| The CPU then runs the register loop of regloop.S, or with PARKED defined waits in STOP.
    .equ    custom, 0xdff000
    .equ    list, 0x10000
    .equ    planes, 0x20000
    .equ    plane_size, 40 * 256
    .equ    sprites, 0x40000
    .equ    samples, 0x50000
    .equ    bob, 0x60000                | 64 rows of 5 words: the image, then the mask
    .equ    bob_size, 64 * 10
    .equ    frames, 0x100               | vertical blanks seen
    .equ    bob_row, planes + 100 * 40  | the bob moves along line 100

    .text
    .globl  _start
_start:
    lea     custom,a5
    move.w  #0x7fff,0x96(a5)
    move.w  #0x7fff,0x9a(a5)
    move.w  #0x7fff,0x9c(a5)
    move.l  #vertb,0x6c
    move.l  #audio,0x70

    | Planes, samples and the bob image: xorshift words.
    move.l  #0x2545f491,d0
    moveq   #13,d3
    moveq   #17,d4
    moveq   #5,d5
    lea     planes,a0
    move.w  #5 * plane_size / 4 - 1,d1
    bsr     random_fill
    lea     samples,a0
    move.w  #4 * 0x2000 / 4 - 1,d1
    bsr     random_fill
    lea     bob,a0
    move.w  #bob_size / 4 - 1,d1
    bsr     random_fill
    | The mask: four solid words and an empty spill word per row.
    lea     bob + bob_size,a0
    moveq   #63,d1
mask_row:
    moveq   #-1,d0
    move.l  d0,(a0)+
    move.l  d0,(a0)+
    clr.w   (a0)+
    dbra    d1,mask_row

    | Sprite n: 32 rows from line 0x40 + 20n at position 0x50 + 16n, then the end.
    lea     sprites,a0
    moveq   #0,d1
sprite:
    move.w  d1,d0
    mulu.w  #20,d0
    add.w   #0x40,d0
    move.w  d0,d2
    lsl.w   #8,d0
    move.w  d1,d4
    lsl.w   #4,d4
    add.w   #0x50,d4
    or.w    d4,d0
    move.w  d0,(a0)                     | SPRxPOS
    add.w   #32,d2
    lsl.w   #8,d2
    move.w  d2,2(a0)                    | SPRxCTL
    lea     4(a0),a1
    moveq   #31,d2
sprite_row:
    move.w  d2,d0
    mulu.w  #0x1111,d0
    eor.w   #0xf00f,d0
    move.w  d0,(a1)+
    move.w  d2,d0
    or.w    #0x0ff0,d0
    move.w  d0,(a1)+
    dbra    d2,sprite_row
    clr.l   (a1)
    lea     0x100(a0),a0
    addq.w  #1,d1
    cmp.w   #8,d1
    bne.s   sprite

    | The copper list.
    lea     list,a0
    lea     registers(pc),a1
    moveq   #8,d1                       | nine registers
copy_registers:
    move.l  (a1)+,(a0)+
    dbra    d1,copy_registers
    move.l  #planes,d0
    move.w  #0x00e0,d2                  | BPL1PTH
    moveq   #4,d1
    move.l  #plane_size,d3
    bsr     pointers
    move.l  #sprites,d0
    move.w  #0x0120,d2                  | SPR0PTH
    moveq   #7,d1
    move.l  #0x100,d3
    bsr     pointers
    move.w  #0x0180,d2                  | COLOR00
    moveq   #0,d0
    moveq   #31,d1
colours:
    move.w  d2,(a0)+
    move.w  d0,(a0)+
    addq.w  #2,d2
    add.w   #0x0123,d0
    and.w   #0x0fff,d0
    dbra    d1,colours
    move.w  #0x2c,d1                    | the gradient: lines 0x2C to 0x12B
gradient:
    cmp.w   #0x100,d1
    bne.s   1f
    move.l  #0xffdffffe,(a0)+           | past line 255
1:  move.w  d1,d0
    and.w   #0xff,d0
    lsl.w   #8,d0
    or.w    #0x0007,d0
    move.w  d0,(a0)+                    | WAIT for the line
    move.w  #0xfffe,(a0)+
    move.w  #0x0180,(a0)+               | COLOR00
    move.w  d1,(a0)+
    addq.w  #1,d1
    cmp.w   #0x12c,d1
    bne.s   gradient
    move.l  #0xfffffffe,(a0)+

    move.l  #list,0x80(a5)              | COP1LCH, COP1LCL
    move.w  d0,0x88(a5)                 | COPJMP1

    | Audio: 0x1000-word blocks at periods 124, 214, 320 and 428, full volume.
    lea     0xa0(a5),a0
    move.l  #samples,d0
    lea     periods(pc),a1
    moveq   #3,d1
channel:
    move.l  d0,(a0)                     | AUDxLCH, AUDxLCL
    move.w  #0x1000,4(a0)               | AUDxLEN
    move.w  (a1)+,6(a0)                 | AUDxPER
    move.w  #64,8(a0)                   | AUDxVOL
    add.l   #0x2000,d0
    lea     0x10(a0),a0
    dbra    d1,channel

    move.w  #0xc7a0,0x9a(a5)            | INTEN, AUD0-3, VERTB
    move.w  #0x83ef,0x96(a5)            | DMAEN, BPLEN, COPEN, BLTEN, SPREN, AUD0-3
    move.w  #0x2000,sr

#ifdef PARKED
park:
    stop    #0x2000
    bra.s   park
#else
#include "register_loop.inc"
#endif

| d1 + 1 longs of xorshift words from d0 at a0; d3-d5 hold the shifts 13, 17 and 5.
random_fill:
    move.l  d0,d2
    lsl.l   d3,d2
    eor.l   d2,d0
    move.l  d0,d2
    lsr.l   d4,d2
    eor.l   d2,d0
    move.l  d0,d2
    lsl.l   d5,d2
    eor.l   d2,d0
    move.l  d0,(a0)+
    dbra    d1,random_fill
    rts

| d1 + 1 pointer pairs into the copper list at a0: registers from d2, addresses from d0 by d3.
pointers:
    move.w  d2,(a0)+
    swap    d0
    move.w  d0,(a0)+
    addq.w  #2,d2
    move.w  d2,(a0)+
    swap    d0
    move.w  d0,(a0)+
    addq.w  #2,d2
    add.l   d3,d0
    dbra    d1,pointers
    rts

vertb:
    movem.l d0-d1/a0-a1,-(sp)
    lea     custom,a0
    addq.l  #1,frames
1:  btst    #6,0x02(a0)                 | DMACONR BBUSY: wait for the last blit
    bne.s   1b
    move.l  frames,d0                   | x = frame & 255
    and.w   #0xff,d0
    move.w  d0,d1
    lsr.w   #3,d1
    and.w   #0xfffe,d1
    lea     bob_row,a1
    add.w   d1,a1
    ror.w   #4,d0                       | the shift in bits 15-12
    and.w   #0xf000,d0
    move.w  d0,d1
    or.w    #0x0fca,d0                  | A B C D, D = AB + ~AC
    move.w  d0,0x40(a0)                 | BLTCON0
    move.w  d1,0x42(a0)                 | BLTCON1
    move.l  #0xffff0000,0x44(a0)        | BLTAFWM, BLTALWM
    move.l  #bob + bob_size,0x50(a0)    | A: the mask
    move.l  #bob,0x4c(a0)               | B: the image
    move.l  a1,0x48(a0)                 | C: the background
    move.l  a1,0x54(a0)                 | D
    move.w  #0,0x64(a0)                 | BLTAMOD
    move.w  #0,0x62(a0)                 | BLTBMOD
    move.w  #30,0x60(a0)                | BLTCMOD
    move.w  #30,0x66(a0)                | BLTDMOD
    move.w  #(64 << 6) + 5,0x58(a0)     | BLTSIZE
    lea     sprites + 1,a1              | each sprite one pixel right
    moveq   #7,d1
2:  addq.b  #1,(a1)
    lea     0x100(a1),a1
    dbra    d1,2b
    move.w  #0x0020,0x9c(a0)
    movem.l (sp)+,d0-d1/a0-a1
    rte

audio:
    move.w  #0x0780,0xdff09c
    rte

periods:
    .word   124, 214, 320, 428
registers:
    .long   0x008e2c81                  | DIWSTRT
    .long   0x00902cc1                  | DIWSTOP
    .long   0x00920038                  | DDFSTRT
    .long   0x009400d0                  | DDFSTOP
    .long   0x01005200                  | BPLCON0: five planes, colour
    .long   0x01020000                  | BPLCON1
    .long   0x01040024                  | BPLCON2
    .long   0x01080000                  | BPL1MOD
    .long   0x010a0000                  | BPL2MOD
