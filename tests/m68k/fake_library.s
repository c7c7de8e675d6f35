| fake_library.s - a fake library for kit_check: 170 vectors below fake_base, each a call to
| record, which keeps the registers the vector was entered with and where it was entered from,
| and returns 0x5EED in D0 to the stub.
        .section .fake_library, "ax"
        .rept   170
        jsr     record
        .endr
        .globl  fake_base
fake_base:
        .text
record:
        move.l  (%sp)+, record_return
        movem.l %d0-%d7/%a0-%a6, record_registers
        move.l  #0x5EED, %d0
        rts

        .bss
        .globl  record_return, record_registers
record_return:
        .space  4
record_registers:
        .space  15 * 4

        .text
        .globl  _start
_start:
        jsr     run_checks
        move.l  %d0, %d1
        moveq   #1, %d0                 | Linux exit
        trap    #0
