| plain.s - a program of a code, a data and a BSS hunk: the code reaches its data and its BSS
| through relocated addresses, follows a pointer from the data back into the code, and leaves
| what it found in RESULTS.
        .include "results.i"
        .text
        .globl  _start
_start:
        lea     table, %a0              | RELOC32 against the data hunk
        move.l  (%a0), RESULTS
        movea.l 4(%a0), %a1             | RELOC32 in the data hunk against the code hunk
        move.l  (%a1), RESULTS+4
        move.l  buffer+60, RESULTS+8    | BSS reads as zero
        lea     buffer, %a2
        move.l  %a2, RESULTS+12
        move.l  #DONE_MARK, DONE
1:      bra.s   1b
marker:
        .long   0xC0DEC0DE

        .data
table:
        .long   0x12345678
        .long   marker

        .bss
buffer:
        .space  64
