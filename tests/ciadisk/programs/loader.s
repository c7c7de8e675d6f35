| A raw track loader as games have them, with no trackdisk: it selects DF0 with its motor on,
| seeks to cylinder 0 by the /TK0 line, steps inwards to the requested cylinder, picks the head,
| and reads with WORDSYNC on 0x4489; a level-1 handler catches DSKBLK.
| In: 0x200 cylinder (word), 0x202 head (word), 0x204 DSKLEN word count, 0x206 ADKCON set bits.
| Out: 0x212 INTREQR seen by the handler, 0x214 1 once the block is done, 0x218 steps taken
| towards cylinder 0. The track lands at BUFFER.
    .set    BUFFER, 0x10000
    .set    PRB, 0xbfd100
    .text
    .globl _start
_start:
    move.l  #handler,0x64
    move.w  #0x7fff,0xdff09a
    move.w  #0x7fff,0xdff09c
    move.w  #0x8210,0xdff096        | DMAEN | DSKEN
    move.b  #0xff,PRB
    move.b  #0xff,0xbfd300          | port B: all outputs, all high
    bclr    #7,PRB                  | /MTR low ...
    bclr    #3,PRB                  | ... latched by DF0's select going low: motor on
    bset    #1,PRB                  | DIR: outwards
seek0:
    btst    #4,0xbfe001             | /TK0
    beq.s   at0
    bclr    #0,PRB
    bset    #0,PRB                  | a rising /STEP steps
    addq.l  #1,0x218
    bra.s   seek0
at0:
    bclr    #1,PRB                  | DIR: inwards
    move.w  0x200,d0
    bra.s   2f
1:  bclr    #0,PRB
    bset    #0,PRB
2:  dbf     d0,1b
    bset    #2,PRB                  | /SIDE high: head 0
    tst.w   0x202
    beq.s   3f
    bclr    #2,PRB                  | /SIDE low: head 1
3:  move.w  #0x4489,0xdff07e        | DSKSYNC
    move.w  #0x7f00,0xdff09e        | ADKCON: clear the disk bits
    move.w  0x206,d0
    or.w    #0x8000,d0
    move.w  d0,0xdff09e
    move.l  #BUFFER,0xdff020        | DSKPTH, DSKPTL
    move.w  #0x4000,0xdff024        | DSKLEN: DMA off
    move.w  #0xc002,0xdff09a        | INTEN | DSKBLK
    move.w  #0x2000,sr
    move.w  0x204,d0
    or.w    #0x8000,d0
    move.w  d0,0xdff024
    move.w  d0,0xdff024             | the second write starts the read
wait:
    tst.l   0x214
    beq.s   wait
    move.w  #0x4000,0xdff024
    bset    #3,PRB                  | deselect
idle:
    stop    #0x2000
    bra.s   idle
handler:
    move.w  0xdff01e,0x212
    move.w  #0x1002,0xdff09c        | acknowledge DSKBLK and DSKSYNC
    move.l  #1,0x214
    rte
