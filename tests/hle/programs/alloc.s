| alloc.s - AllocMem, AllocAbs, FreeMem merging, AvailMem, MEMF_CLEAR and AllocVec on a fresh
| system; every result goes to RESULTS for the host to compare.
    .include "exec.i"

| ALLOC size, requirements, slot: AllocMem, the result to RESULTS+slot and D0.
    .macro ALLOC size, requirements, slot
    moveq   #\size,d0
    moveq   #\requirements,d1
    CALL    AllocMem
    move.l  d0,RESULTS+\slot
    .endm

    .text
    .globl _start
_start:
    movea.l 4.w,a6
    ALLOC   1, MEMF_CHIP, 0         | a: the first chunk's start, rounded to 8 bytes
    movea.l d0,a2
    ALLOC   8, 0, 4                 | b: right behind a
    movea.l d0,a3
    ALLOC   100, MEMF_FAST, 8       | no fast memory
    ALLOC   0, 0, 12                | nothing
    ALLOC   -1, 0, 16               | a size that would wrap when rounded
    ALLOC   16, 0, 20               | c
    movea.l d0,a4
    ALLOC   24, 0, 24               | d
    movea.l d0,a5
    movea.l a2,a1                   | free a and c, then b between them: one chunk of 32
    moveq   #1,d0
    CALL    FreeMem
    movea.l a4,a1
    moveq   #16,d0
    CALL    FreeMem
    movea.l a3,a1
    moveq   #8,d0
    CALL    FreeMem
    bsr     first_chunk
    move.l  d0,RESULTS+28
    move.l  d1,RESULTS+32
    move.l  d2,RESULTS+36
    movea.l a5,a1                   | and d: everything is one chunk again
    moveq   #24,d0
    CALL    FreeMem
    bsr     first_chunk
    move.l  d0,RESULTS+40
    move.l  d1,RESULTS+44
    move.l  d2,RESULTS+48
    move.l  0x41c,RESULTS+52        | mh_Free
    ALLOC   64, 0, 56               | x = 0x59E8 .. 0x5A28
    move.l  #0x5A18,a1              | partly inside x
    moveq   #32,d0
    CALL    AllocAbs
    move.l  d0,RESULTS+60
    move.l  #0x5A30,a1              | inside the free chunk behind x
    moveq   #16,d0
    CALL    AllocAbs
    move.l  d0,RESULTS+64
    move.l  #0x5A4B,a1              | unaligned: the block starts at 0x5A48 and takes 16 bytes
    moveq   #10,d0
    CALL    AllocAbs
    move.l  d0,RESULTS+68
    move.l  #MEMF_LARGEST,d1
    CALL    AvailMem
    move.l  d0,RESULTS+72
    moveq   #0,d1
    CALL    AvailMem
    move.l  d0,RESULTS+76
    moveq   #MEMF_FAST,d1
    CALL    AvailMem
    move.l  d0,RESULTS+80
    ALLOC   8, 0, 84                | first fit: the 8 bytes left before the AllocAbs block
    ALLOC   8, 0, 88                | y: dirty it, free it, take it back cleared
    movea.l d0,a2
    move.l  #-1,(a2)
    move.l  #-1,4(a2)
    movea.l a2,a1
    moveq   #8,d0
    CALL    FreeMem
    moveq   #8,d0
    move.l  #MEMF_CLEAR,d1
    CALL    AllocMem
    movea.l d0,a2
    move.l  (a2),RESULTS+92
    move.l  4(a2),RESULTS+96
    moveq   #-1,d0
    moveq   #0,d1
    CALL    AllocVec
    move.l  d0,RESULTS+100
    moveq   #12,d0
    moveq   #0,d1
    CALL    AllocVec
    move.l  d0,RESULTS+104
    movea.l d0,a1
    move.l  -4(a1),RESULTS+108
    CALL    FreeVec
    move.l  0x41c,RESULTS+112
    FINISH

| d0 = mh_First, d1 = its mc_Bytes, d2 = its mc_Next
first_chunk:
    move.l  0x410,d0
    movea.l d0,a0
    move.l  4(a0),d1
    move.l  (a0),d2
    rts
