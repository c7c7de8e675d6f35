| readargs.s - a command that parses its CLI line and then a buffer of its own through dos's
| ReadArgs, walks the results as AmigaOS programs do, and gives them back with FreeArgs. The
| host answers the dos vectors; FAILED holds the number of the first check that went wrong.
    .include "exec.i"
    .set DosBase, 0xC06414
    .set _LVOIoErr, -132
    .set _LVOReadArgs, -798
    .set _LVOFreeArgs, -858
    .set RDA_DALIST, 12

    .macro DOS name
    movea.l #DosBase,a6
    jsr     _LVO\name(a6)
    movea.l 4.w,a6
    .endm

    .text
    .globl _start
_start:
    movea.l 4.w,a6
    moveq   #0,d1
    CALL    AvailMem
    move.l  d0,d7

    | The CLI line "a b c TO=d quiet": FILES gets a, b and c, TO d, QUIET is on, COUNT kept.
    move.l  #template,d1
    move.l  #array,d2
    moveq   #0,d3
    DOS     ReadArgs
    move.l  d0,d6
    move.l  d0,RESULTS
    sne     d0
    ext.w   d0
    ext.l   d0
    CHECK   1, -1
    movea.l d6,a0                   | the RDArgs inside the block points back at the block
    move.l  RDA_DALIST(a0),d0
    addq.l  #4,d0
    cmp.l   d6,d0
    seq     d0
    ext.w   d0
    ext.l   d0
    CHECK   2, -1
    movea.l array,a0                | FILES: count the entries and sum their first characters
    moveq   #0,d0
    moveq   #0,d1
    moveq   #0,d2
1:  move.l  (a0)+,d2
    beq.s   2f
    movea.l d2,a1
    move.b  (a1),d1
    add.l   d1,d0
    add.l   #0x100,d0
    bra.s   1b
2:  CHECK   3, 0x300+'a'+'b'+'c'
    movea.l array+4,a0
    move.w  (a0),d0
    ext.l   d0
    CHECK   4, 0x6400               | "d" and its NUL
    move.l  array+8,d0
    CHECK   5, -1
    move.l  array+12,d0
    CHECK   6, 0x12345678
    move.l  d6,d1
    DOS     FreeArgs
    move.l  d6,d1                   | a second FreeArgs of the same RDArgs does nothing
    DOS     FreeArgs

    | Its own source: "COUNT=-12 x y" in a CSource from its third character.
    lea     rdargs,a0
    move.l  #source,(a0)
    move.l  #source_end-source,4(a0)
    move.l  #2,8(a0)
    move.l  #template,d1
    move.l  #array,d2
    move.l  a0,d3
    DOS     ReadArgs
    CHECK   10, rdargs
    movea.l array+12,a0
    move.l  (a0),d0
    CHECK   11, -12
    move.l  rdargs+RDA_DALIST,d0
    sne     d0
    ext.w   d0
    ext.l   d0
    CHECK   12, -1
    move.l  #rdargs,d1
    DOS     FreeArgs
    move.l  rdargs+RDA_DALIST,d0
    CHECK   13, 0

    | A bad number fails with 115 and frees what it had built.
    move.l  #bad,rdargs
    move.l  #bad_end-bad,rdargs+4
    clr.l   rdargs+8
    move.l  #template,d1
    move.l  #array,d2
    move.l  #rdargs,d3
    DOS     ReadArgs
    CHECK   20, 0
    move.l  d1,d0                   | dos copies D0 into D1
    CHECK   21, 0
    DOS     IoErr
    CHECK   22, 115
    move.l  rdargs+RDA_DALIST,d0
    CHECK   23, 0

    moveq   #0,d1
    CALL    AvailMem
    sub.l   d7,d0
    CHECK   30, 0
    FINISH

    .data
    .balign 4
array:      .long 0, 0, 0, 0x12345678
rdargs:     .fill 32,1,0
template:   .asciz "FILES/M,TO/A,QUIET/S,COUNT/N"
source:     .ascii "..COUNT=-12 x y"
source_end:
bad:        .ascii "COUNT 12x z w"
bad_end:
