| fatal.s - a register loop, then a request the machine cannot honour (a disk DMA write) in the
| middle of a line: no instruction after it may run. D2 counts the instructions that do.
    .text
    .globl _start
_start:
    move.w  #0x7fff,0xdff096
    move.l  #20000,d0
1:  addq.l  #1,d1
    subq.l  #1,d0
    bne.s   1b
    move.w  #0xc000,0xdff024        | DSKLEN: DMAEN and WRITE, twice
    move.w  #0xc000,0xdff024
2:  addq.l  #1,d2
    bra.s   2b
