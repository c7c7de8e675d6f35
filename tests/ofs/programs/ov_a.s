| ov_a.s - an overlay node of level 1 below the tools' ov_root fixture: a helper for the node
| below it.
        .text
        .globl  a_helper
a_helper:                               | d0 += 0x20, through the root's code
        add.l   #0x20, %d0
        jsr     root_function
        rts
