| boot.s - a boot block that loads as a game's own loader does: blocks 2 and 3 twice through the
| boot request and DoIO (one load, two reads), then the root block through the device's BeginIO
| with IOF_QUICK. It returns D0 = 0 and A0 pointing at its own code, which marks in chip RAM that
| it ran and stays there. Assembled with FAIL set it returns D0 = -1 instead.
    .set AllocMem, -198
    .set DoIO, -456
    .set BeginIO, -30
    .set MEMF_CHIP, 2
    .set IO_DEVICE, 20
    .set IO_COMMAND, 28
    .set IO_FLAGS, 30
    .set IO_LENGTH, 36
    .set IO_DATA, 40
    .set IO_OFFSET, 44
    .set CMD_READ, 2
    .set IOF_QUICK, 1
    .set MARK, 0x5F8            | 0xB007 once the code at A0 ran
    .set BUFFER, 0x5FC          | where the blocks were read to

    .text
boot:
    movea.l a1,a5               | the boot request
    move.l  #1024,d0
    moveq   #MEMF_CHIP,d1
    jsr     AllocMem(a6)
    movea.l d0,a4
    moveq   #1,d7
1:  movea.l a5,a1
    move.w  #CMD_READ,IO_COMMAND(a1)
    move.l  #1024,IO_LENGTH(a1)
    move.l  a4,IO_DATA(a1)
    move.l  #2*512,IO_OFFSET(a1)
    jsr     DoIO(a6)
    dbra    d7,1b
    movea.l a5,a1
    move.b  #IOF_QUICK,IO_FLAGS(a1)
    move.l  #512,IO_LENGTH(a1)
    move.l  #880*512,IO_OFFSET(a1)
    move.l  a6,-(sp)
    movea.l IO_DEVICE(a1),a6
    jsr     BeginIO(a6)
    movea.l (sp)+,a6
    move.l  a4,BUFFER
    lea     entry(pc),a0
.ifdef FAIL
    moveq   #-1,d0
.else
    moveq   #0,d0
.endif
    rts

entry:
    move.l  #0xB007,MARK
2:  bra.s   2b
