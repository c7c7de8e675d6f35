| A call into the HLE window: the JSR completes, the CPU stops before fetching at 0xF0501E.
    .text
    .globl _start
_start:
    moveq   #7,d0
    jsr     0xf0501e
    moveq   #9,d0
park:
    bra.s   park
