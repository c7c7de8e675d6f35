| overlay_node.s - the node of the overlaid command: returns the address of its text.
    .text
    .globl  node_text
node_text:
    lea     text(%pc),%a0
    move.l  %a0,%d0
    rts
text:
    .asciz  "the overlay node answers"
