| ov_b.s - an overlay node of level 2, below ov_a: calls into its parent and the root, and reads
| its own data hunk, leaving the results in RESULTS.
        .include "results.i"
        .text
        .globl  b_entry
b_entry:
        moveq   #3, %d0
        jsr     a_helper                | RELOC32 against the parent node's code
        move.l  %d0, RESULTS            | 3 + 0x20
        move.l  root_data, RESULTS+4    | RELOC32 against the root's data
        movea.l b_self, %a0             | RELOC32 against the own data hunk ...
        move.l  %a0, RESULTS+8          | ... holding a RELOC32 against the own code
        move.l  #DONE_MARK, DONE
1:      bra.s   1b

        .data
b_self:
        .long   b_entry
