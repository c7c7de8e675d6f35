| libs.s - OpenLibrary's built-in road with its version check, and a library in LibList whose own
| Open vector runs as 68000 code.
    .include "exec.i"
    .text
    .globl _start
_start:
    movea.l 4.w,a6
    lea     graphics,a1
    moveq   #40,d0
    CALL    OpenLibrary
    move.l  d0,RESULTS+0
    lea     graphics,a1
    moveq   #39,d0
    CALL    OpenLibrary
    move.l  d0,RESULTS+4
    lea     exec,a1
    CALL    OldOpenLibrary
    move.l  d0,RESULTS+8
    lea     378(a6),a0              | LibList
    lea     fake,a1
    CALL    AddTail
    lea     fake_name,a1
    moveq   #2,d0
    CALL    OpenLibrary
    move.l  d0,RESULTS+12
    move.l  a6,RESULTS+16
    lea     fake_name,a1            | version 3 is too old for 4: Open is not called
    moveq   #4,d0
    CALL    OpenLibrary
    move.l  d0,RESULTS+20
    move.l  open_calls,RESULTS+24
    move.l  seen_version,RESULTS+28
    move.l  seen_base,RESULTS+32
    lea     fake,a0
    move.l  a0,RESULTS+36
    movea.l #0xC05434,a1
    CALL    CloseLibrary
    FINISH

fake_open:                          | D0 = version, A6 = the library
    addq.l  #1,open_calls
    move.l  d0,seen_version
    move.l  a6,seen_base
    addq.w  #1,32(a6)
    move.l  a6,d0
    rts

graphics:  .asciz "graphics.library"
exec:      .asciz "exec.library"
fake_name: .asciz "fake.library"
    .balign 4
open_calls:   .long 0
seen_version: .long 0
seen_base:    .long 0
    .word   0x4EF9                  | the Open vector at fake - 6
    .long   fake_open
fake:
    .long   0,0
    .byte   9,0
    .long   fake_name
    .byte   0,0
    .word   6,34,3,0
    .long   0,0
    .word   0
