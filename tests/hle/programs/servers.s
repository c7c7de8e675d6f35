| servers.s - the vertical-blank chain: a server before graphics' one (priority 20), one after it
| (5) and a last one (0). Z set lets the chain go on, Z clear ends it; the interrupted code gets
| its registers back.
    .include "exec.i"
    .text
    .globl _start
_start:
    movea.l 4.w,a6
    lea     first,a1
    moveq   #INTB_VERTB,d0
    CALL    AddIntServer
    lea     second,a1
    moveq   #INTB_VERTB,d0
    CALL    AddIntServer
    lea     third,a1
    moveq   #INTB_VERTB,d0
    CALL    AddIntServer
    move.l  #0x11111111,d0
    move.l  #0x22222222,d1
    movea.l #0x33333333,a0
    movea.l #0x44444444,a1
    movea.l #0x55555555,a5
    movea.l #0x66666666,a6
1:  cmpi.l  #3,first_count
    bcs.s   1b
    move.l  d0,RESULTS+0
    move.l  d1,RESULTS+4
    move.l  a0,RESULTS+8
    move.l  a1,RESULTS+12
    move.l  a5,RESULTS+16
    move.l  a6,RESULTS+20
    move.l  second_count,RESULTS+24
    move.l  third_count,RESULTS+28
    move.l  #1,stop                 | from now on the second server ends the chain
    move.l  third_count,d2
2:  cmpi.l  #6,first_count
    bcs.s   2b
    move.l  third_count,d3
    sub.l   d2,d3
    move.l  d3,RESULTS+32
    move.l  second_count,RESULTS+36
    FINISH

first_code:
    addq.l  #1,first_count
    moveq   #0,d0
    rts
second_code:
    addq.l  #1,second_count
    move.l  stop,d0                 | Z clear once stop is set
    rts
third_code:
    addq.l  #1,third_count
    moveq   #0,d0
    rts

    .balign 4
first_count:  .long 0
second_count: .long 0
third_count:  .long 0
stop:         .long 0
first:  .long 0,0
        .byte NT_INTERRUPT,20
        .long 0,0,first_code
second: .long 0,0
        .byte NT_INTERRUPT,5
        .long 0,0,second_code
third:  .long 0,0
        .byte NT_INTERRUPT,0
        .long 0,0,third_code
