| ciaboot.s - a boot block that times itself with CIA-A's timer A, as a loader timing its drive
| steps does: twenty one-shot runs, each polled in the ICR until it underflows, before it returns
| to the boot strap and again in its own code after. Its level-6 vector counts the interrupts
| that reach it. Results at RESULTS: the underflows seen before and after the return, the
| level-6 interrupts, and 0xD0E at the end.
    .set RESULTS, 0x600
    .set LEVEL6_VECTOR, 0x78
    .set CIAA_ICR, 0xBFED01
    .set CIAA_TALO, 0xBFE401
    .set CIAA_TAHI, 0xBFE501
    .set CIAA_CRA, 0xBFEE01
    .set CIAB_ICR, 0xBFDD00
    .set INTREQ, 0xDFF09C
    .set VHPOSR, 0xDFF006
    .set RUNS, 20

    .text
boot:
    lea     level6(pc),a0
    move.l  a0,LEVEL6_VECTOR
    bsr.s   poll
    move.l  d2,RESULTS
    lea     entry(pc),a0
    moveq   #0,d0
    rts

entry:
    bsr.s   poll
    move.l  d2,RESULTS+4
    moveq   #2,d3                   | two more frames for a late interrupt
1:  cmpi.b  #0x80,VHPOSR            | wait for line 128 ...
    bne.s   1b
2:  cmpi.b  #0x80,VHPOSR            | ... and for it to pass
    beq.s   2b
    dbra    d3,1b
    move.l  #0xD0E,RESULTS+12
3:  bra.s   3b

| d2 = how many of RUNS one-shot runs of 256 E-clock ticks the poll saw underflow.
poll:
    moveq   #0,d2
    moveq   #RUNS-1,d3
1:  tst.b   CIAA_ICR                | nothing left over
    move.b  #0x00,CIAA_TALO
    move.b  #0x01,CIAA_TAHI
    move.b  #0x19,CIAA_CRA          | load, one-shot, start
    move.l  #20000,d4
2:  btst    #0,CIAA_ICR
    bne.s   3f
    subq.l  #1,d4
    bne.s   2b
    bra.s   4f
3:  addq.l  #1,d2
4:  dbra    d3,1b
    rts

level6:
    addq.l  #1,RESULTS+8
    tst.b   CIAB_ICR
    move.w  #0x2000,INTREQ          | EXTER
    rte
