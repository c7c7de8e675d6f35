| The keyboard through CIA-A: a level-2 handler reads ICR, takes SDR when the serial bit is set,
| answers with the handshake pulse on CRA's SPMODE bit and acknowledges PORTS.
| 0x100: next free byte of the key buffer at 0x2000; 0x104: keys taken; 0x108: PORTS entries.
    .text
    .globl _start
_start:
    move.l  #handler,0x68
    move.l  #0x2000,0x100
    move.w  #0x7fff,0xdff09a
    move.w  #0x7fff,0xdff09c
    move.b  #0x7f,0xbfed01          | ICR: disable every source
    move.b  #0x88,0xbfed01          | enable the serial port
    tst.b   0xbfed01                | drop anything already pending
    move.w  #0xc008,0xdff09a        | INTEN | PORTS
    move.w  #0x2000,sr
idle:
    stop    #0x2000
    bra.s   idle
handler:
    movem.l d0/a0,-(sp)
    addq.l  #1,0x108
    move.b  0xbfed01,d0
    btst    #3,d0
    beq.s   ack
    move.l  0x100,a0
    move.b  0xbfec01,(a0)+
    move.l  a0,0x100
    addq.l  #1,0x104
    bset    #6,0xbfee01             | handshake: SP line low ...
    bclr    #6,0xbfee01             | ... and released
ack:
    move.w  #0x0008,0xdff09c
    movem.l (sp)+,d0/a0
    rte
