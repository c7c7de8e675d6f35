| Level-3 interrupts: VERTB enabled, a handler that counts, acknowledges and returns.
| Counters: 0x100 main loop iterations, 0x104 handler entries.
    .text
    .globl _start
_start:
    move.l  #handler,0x6c
    move.w  #0x7fff,0xdff09a
    move.w  #0x7fff,0xdff09c
    move.w  #0xc020,0xdff09a
    move.w  #0x2000,sr
loop:
    addq.l  #1,0x100
    bra.s   loop
handler:
    addq.l  #1,0x104
    move.w  #0x0020,0xdff09c
    rte
