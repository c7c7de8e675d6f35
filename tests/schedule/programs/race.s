| race.s - every chip busy while the CPU races them: the CPU writes the bitplanes (also the line
| the beam is on), the copper list, the sprite image and audio samples while DMA reads them,
| reads the beam position, a CIA timer and words a copper-started blit wrote, starts a short CIA
| one-shot and stops now and then until the next interrupt.
| The copper writes colours, audio registers, DMACON, a blit and a COPER request, and skips;
| Paula loops short blocks with interrupts, CIA-A timer A runs continuously at level 2, CIA-B
| timer B one-shot (restarted by its handler) and the TOD alarm at level 6, and the vertical
| blank starts a blit. Every interrupt entry logs a tag (its level in bits 10-8), VHPOSR and
| INTREQR into a ring at 0x8000; the main loop keeps a checksum of what it read at 0x10C.
    .equ    custom, 0xdff000
    .equ    ring_next, 0x100            | next free entry of the ring
    .equ    loops, 0x104
    .equ    plane_ptr, 0x108            | the next plane word the main loop rewrites
    .equ    checksum, 0x10c
    .equ    ring, 0x8000
    .equ    ring_end, 0xf000
    .equ    list, 0x10000
    .equ    planes, 0x20000
    .equ    plane_size, 40 * 256
    .equ    sprite, 0x30000
    .equ    samples, 0x31000            | four blocks of 64 words
    .equ    blit_dest, planes + plane_size + 60 * 40

    .text
    .globl  _start
_start:
    lea     custom,a5
    move.w  #0x7fff,0x96(a5)
    move.w  #0x7fff,0x9a(a5)
    move.w  #0x7fff,0x9c(a5)
    move.l  #level2,0x68
    move.l  #level3,0x6c
    move.l  #level4,0x70
    move.l  #level6,0x78
    move.l  #ring,ring_next
    move.l  #planes,plane_ptr

    | Planes and samples: a counter pattern.
    lea     planes,a0
    move.w  #2 * plane_size / 2 - 1,d1
    move.w  #0x1234,d0
1:  move.w  d0,(a0)+
    add.w   #0x3579,d0
    dbra    d1,1b
    lea     samples,a0
    move.w  #4 * 64 - 1,d1
2:  move.w  d0,(a0)+
    add.w   #0x0f1d,d0
    dbra    d1,2b
    | Sprite 0: 16 rows from line 0x50 at 0x60.
    lea     sprite,a0
    move.l  #0x50606000,(a0)+
    moveq   #15,d1
3:  move.l  #0xf00f0ff0,(a0)+
    dbra    d1,3b
    clr.l   (a0)

    | The copper list.
    lea     list,a0
    lea     copper(pc),a1
4:  move.l  (a1)+,d0
    move.l  d0,(a0)+
    cmp.l   #0xfffffffe,d0
    bne.s   4b

    move.w  #2,0x2e(a5)                 | COPCON: the copper may write the blitter
    move.l  #list,0x80(a5)
    move.w  d0,0x88(a5)

    | Audio: 4, 64, 16 and 16 words at periods 150, 300, 200 and 250.
    lea     0xa0(a5),a0
    lea     channels(pc),a1
    move.l  #samples,d0
    moveq   #3,d1
5:  move.l  d0,(a0)
    move.w  (a1)+,4(a0)
    move.w  (a1)+,6(a0)
    move.w  #48,8(a0)
    add.l   #128,d0
    lea     0x10(a0),a0
    dbra    d1,5b

    | CIA-A timer A: continuous, 1000 E ticks, interrupting; so does timer B.
    move.b  #0x7f,0xbfed01
    tst.b   0xbfed01
    move.b  #0x00,0xbfee01
    move.b  #(1000 & 0xff),0xbfe401
    move.b  #(1000 >> 8),0xbfe501
    move.b  #0x08,0xbfef01              | timer B: one-shot, started by the main loop
    move.b  #0x83,0xbfed01
    move.b  #0x01,0xbfee01
    | CIA-B: timer B one-shot of 3333 E ticks, and the TOD alarm 500 lines ahead.
    move.b  #0x7f,0xbfdd00
    tst.b   0xbfdd00
    move.b  #0x08,0xbfdf00              | CRB: one-shot, stopped
    move.b  #(3333 & 0xff),0xbfd600
    move.b  #(3333 >> 8),0xbfd700       | one-shot: loads and starts
    bsr     set_alarm
    move.b  #0x86,0xbfdd00              | timer B, ALARM

    move.w  #0xe2f8,0x9a(a5)            | INTEN, EXTER, AUD2, AUD0, BLIT, VERTB, COPER, PORTS
    move.w  #0x83ef,0x96(a5)            | DMAEN, BPLEN, COPEN, BLTEN, SPREN, AUD0-3
    move.w  #0x2000,sr

main:
    addq.l  #1,loops
    move.l  plane_ptr,a0                | a plane word, as the fetch may be reading it
    not.w   (a0)+
    cmp.l   #planes + plane_size,a0
    blo.s   1f
    lea     planes,a0
1:  move.l  a0,plane_ptr
    move.l  loops,d0
    move.w  d0,list + colour_value - copper   | the copper list, as the copper may fetch it
    move.w  d0,sprite + 6                      | the sprite image
    move.w  d0,d1
    and.w   #0x7e,d1
    lea     samples + 128,a1
    move.w  d0,0(a1,d1.w)                      | channel 1 samples
    move.l  checksum,d2
    add.w   blit_dest,d2                       | what the copper blit wrote
    rol.l   #3,d2
    add.w   0xdff006,d2                        | VHPOSR
    rol.l   #3,d2
    move.b  0xbfe401,d1                        | CIA-A timer A, low byte
    add.b   d1,d2
    move.l  d2,checksum
    move.l  0xdff004,d1                        | VPOSR and VHPOSR: the line in bits 16-8
    lsr.l   #8,d1
    and.w   #0x1ff,d1
    sub.w   #0x2c,d1
    cmp.w   #256,d1
    bhs.s   2f
    mulu.w  #40,d1                             | the first and last words of the line the
    lea     planes,a0                          | beam is on, around their fetch
    not.w   0(a0,d1.l)
    not.w   38(a0,d1.l)
2:  move.w  d0,d1
    and.w   #0x3f,d1
    bne.s   3f
    move.b  #3,0xbfe601                        | CIA-A timer B: a one-shot of 3 E ticks,
    move.b  #0,0xbfe701                        | started by the TBHI write
3:  and.w   #0xff,d0
    bne     main
    stop    #0x2000                            | now and then, wait for an interrupt
    bra     main

| Appends the tag in d0, VHPOSR and INTREQR to the ring, with every interrupt held off.
log:
    move.w  sr,-(sp)
    or.w    #0x0700,sr
    move.l  a0,-(sp)
    move.l  ring_next,a0
    move.w  d0,(a0)+
    move.w  0xdff006,(a0)+
    move.w  0xdff01e,(a0)+
    cmp.l   #ring_end,a0
    blo.s   1f
    lea     ring,a0
1:  move.l  a0,ring_next
    move.l  (sp)+,a0
    move.w  (sp)+,sr
    rts

level2:
    move.l  d0,-(sp)
    moveq   #0,d0
    move.b  0xbfed01,d0                 | ICR, which releases the line
    or.w    #0x0200,d0
    bsr     log
    move.w  #0x0008,0xdff09c
    move.l  (sp)+,d0
    rte

level3:
    movem.l d0/a0,-(sp)
    move.w  0xdff01e,d0
    and.w   #0x0070,d0
    move.w  d0,0xdff09c                 | acknowledge what is here
    or.w    #0x0300,d0
    bsr     log
    btst    #5,d0
    beq.s   1f
    | Vertical blank: clear 32 rows of 8 words of plane 1 from line 100.
    lea     custom,a0
    move.l  #0x01000000,0x40(a0)        | D only, D = 0
    move.l  #planes + plane_size + 100 * 40,0x54(a0)
    move.w  #24,0x66(a0)
    move.w  #(32 << 6) + 8,0x58(a0)
1:  movem.l (sp)+,d0/a0
    rte

level4:
    move.l  d0,-(sp)
    move.w  0xdff01e,d0
    and.w   #0x0280,d0
    move.w  d0,0xdff09c
    lsr.w   #7,d0                       | AUD0 in bit 0, AUD2 in bit 2
    or.w    #0x0400,d0
    bsr     log
    btst    #0,d0                       | channel 0: its next block from the other place
    beq.s   1f
    move.l  block0,d0
    eor.l   #0x00000008,d0
    move.l  d0,block0
    move.l  d0,0xdff0a0
1:  move.l  (sp)+,d0
    rte

level6:
    move.l  d0,-(sp)
    moveq   #0,d0
    move.b  0xbfdd00,d0
    or.w    #0x0600,d0
    bsr     log
    btst    #1,d0
    beq.s   1f
    move.b  #(3333 >> 8),0xbfd700       | one-shot: restart timer B
1:  btst    #2,d0
    beq.s   2f
    bsr     set_alarm
2:  move.w  #0x2000,0xdff09c
    move.l  (sp)+,d0
    rte

| The CIA-B TOD alarm, 500 lines from now.
set_alarm:
    movem.l d0-d1,-(sp)
    move.b  0xbfda00,d0                 | TODHI latches
    swap    d0
    move.b  0xbfd900,d1
    lsl.w   #8,d1
    move.b  0xbfd800,d1
    move.w  d1,d0
    and.l   #0x00ffffff,d0
    add.l   #500,d0
    or.b    #0x80,0xbfdf00              | CRB ALARM: TOD writes set the alarm
    swap    d0
    move.b  d0,0xbfda00
    swap    d0
    move.w  d0,d1
    lsr.w   #8,d1
    move.b  d1,0xbfd900
    move.b  d0,0xbfd800
    and.b   #0x7f,0xbfdf00
    movem.l (sp)+,d0-d1
    rts

    .even
block0:
    .long   samples
channels:
    .word   4, 150, 64, 300, 16, 200, 16, 250
copper:
    .long   0x008e2c81, 0x00902cc1, 0x00920038, 0x009400d0
    .long   0x01002200, 0x01020000, 0x01040024, 0x01080000, 0x010a0000
    .long   0x00e00002, 0x00e20000, 0x00e40002, 0x00e62800      | planes at 0x20000, 0x22800
    .long   0x01200003, 0x01220000                              | sprite 0 at 0x30000
    .long   0x01800000, 0x01820f00, 0x018400f0, 0x0186000f
    .long   0x01a20ff0, 0x01a40f0f, 0x01a600ff
    .long   0x4001fffe
    .word   0x0180
colour_value:
    .word   0x0000                                              | rewritten by the CPU
    .long   0x5001fffe, 0x00a80020, 0x00b6012c                  | AUD0VOL 32, AUD1PER 300
    .long   0x6001fffe                                          | a blit: plane 0 rows to plane 1
    .long   0x004009f0, 0x00420000, 0x0044ffff, 0x0046ffff
    .long   0x00500002, 0x00520000, 0x00540002, 0x00562800 + 60 * 40
    .long   0x00640000, 0x00660000, 0x00580408                  | 16 rows of 8 words
    .long   0x7001fffe, 0x009c8010                              | COPER
    .long   0x8041fffe, 0x8081ffff, 0x01820fff                  | SKIP not yet: COLOR01 white
    .long   0x80c1fffe, 0x8081ffff, 0x01820000                  | SKIP passed: no black
    .long   0x9001fffe, 0x00960002                              | AUD1 off
    .long   0xa001fffe, 0x00968002                              | and on again
    .long   0xb001fffe, 0x00a80040
    .long   0xc001fffe, 0x01800111, 0xc101fffe, 0x01800222, 0xc201fffe, 0x01800333
    .long   0xc301fffe, 0x01800444, 0xc401fffe, 0x01800555, 0xc501fffe, 0x01800000
    .long   0xfffffffe
