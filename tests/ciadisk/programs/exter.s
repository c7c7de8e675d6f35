| CIA-B timer A in continuous mode at level 6. The handler clears EXTER before reading ICR, so the
| CIA's still-pending interrupt must show again in INTREQR at once; then it reads ICR (which
| releases the line) and clears EXTER for good.
| 0x100: handler entries; 0x104: entries that saw EXTER come back; 0x108: entries that saw it
| stay clear after the ICR read; 0x10C: ICR values OR-ed together.
    .set    LATCH, 7093
    .text
    .globl _start
_start:
    move.l  #handler,0x78
    move.w  #0x7fff,0xdff09a
    move.w  #0x7fff,0xdff09c
    move.b  #0x7f,0xbfdd00          | CIA-B ICR: disable every source
    tst.b   0xbfdd00
    move.b  #0x81,0xbfdd00          | enable timer A
    move.b  #0x00,0xbfde00          | CRA: stopped, continuous
    move.b  #(LATCH & 0xff),0xbfd400
    move.b  #(LATCH >> 8),0xbfd500  | stopped: loads the counter
    move.b  #0x01,0xbfde00          | START
    move.w  #0xe000,0xdff09a        | INTEN | EXTER
    move.w  #0x2000,sr
idle:
    stop    #0x2000
    bra.s   idle
handler:
    move.l  d0,-(sp)
    addq.l  #1,0x100
    move.w  #0x2000,0xdff09c
    move.w  0xdff01e,d0
    btst    #13,d0
    beq.s   1f
    addq.l  #1,0x104
1:  move.b  0xbfdd00,d0
    or.b    d0,0x10f
    move.w  #0x2000,0xdff09c
    move.w  0xdff01e,d0
    btst    #13,d0
    bne.s   2f
    addq.l  #1,0x108
2:  move.l  (sp)+,d0
    rte
