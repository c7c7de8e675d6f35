| goes_on.s - misuses exec lets pass, as a working program could make them: FreeMem of memory
| that is already free (wholly or in part) or that runs past its MemHeader, and ReleaseSemaphore
| of a semaphore that is not held. The free list must come out whole.
    .include "exec.i"

| ALLOC slot: AllocMem(16), the result to RESULTS+slot and D0.
    .macro ALLOC slot
    moveq   #16,d0
    moveq   #0,d1
    CALL    AllocMem
    move.l  d0,RESULTS+\slot
    .endm

| FREE address, size: FreeMem.
    .macro FREE address, size
    movea.l \address,a1
    move.l  #\size,d0
    CALL    FreeMem
    .endm

    .set SS_NESTCOUNT, 14
    .set SS_OWNER, 40
    .set SS_QUEUECOUNT, 44

    .text
    .globl _start
_start:
    movea.l 4.w,a6
    ALLOC   0                       | a
    movea.l d0,a2
    ALLOC   4                       | b, right behind a
    FREE    a2, 16
    FREE    a2, 16                  | a again: ignored
    FREE    a2, 32                  | a and b together, a being free: ignored, b stays taken
    FREE    #0x1FFFF8, 16           | past the end of chip RAM: ignored
    move.l  0x41c,RESULTS+8         | mh_Free: all but b
    ALLOC   12                      | a's place once more
    ALLOC   16                      | behind b, not in it
    lea     semaphore,a0
    move.l  a0,RESULTS+28
    CALL    InitSemaphore
    lea     semaphore,a0
    CALL    ReleaseSemaphore        | not held: counted down
    lea     semaphore,a0
    move.w  SS_NESTCOUNT(a0),RESULTS+20
    move.w  SS_QUEUECOUNT(a0),RESULTS+22
    move.l  SS_OWNER(a0),RESULTS+24
    FINISH

    .balign 2
semaphore:  .fill 46,1,0
