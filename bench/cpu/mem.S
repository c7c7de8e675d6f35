/* mem.S - benchmark kernel: a loop of memory accesses through the addressing modes: (An), (An)+,
   -(An), (d16,An), (d8,An,Xn), absolute short and long, 68020 scaled index and memory indirect,
   MOVEM. Writes d0 to 0xF00000 at the end. */
    .text
    .globl _start
_start:
    move.l  #1500000, %d7
    moveq   #0, %d0
    move.l  #0x100100, 0x100800     /* pointer for the memory-indirect modes */
    move.l  #0x100200, 0x100804
1:  lea     0x100000, %a0
    lea     0x100400, %a1
    moveq   #8, %d1
    move.l  (%a0), %d2
    move.l  %d2, (%a1)+
    move.w  (%a0)+, %d3
    move.l  -(%a1), %d4
    add.l   16(%a0), %d2
    move.l  %d2, 32(%a1)
    move.l  4(%a0,%d1.w), %d5
    move.b  %d5, 8(%a1,%d1.l)
    add.l   0x100040, %d0
    move.l  %d0, 0x7000.w
    move.l  (%a0,%d1.l*4), %d6
    add.l   %d6, (8,%a1,%d1.w*2)
    move.l  ([0x100800]), %d2
    add.l   ([0x100804],%d1.l*4,8), %d3
    movem.l %d0-%d3, -(%a1)
    movem.l (%a1)+, %d2-%d5
    add.l   %d5, %d0
    eor.l   %d3, %d0
    addq.l  #1, 0x100040
    subq.l  #1, %d7
    bne.s   1b
    move.l  %d0, 0xF00000
2:  bra.s   2b
