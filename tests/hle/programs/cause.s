| cause.s - Cause of an interrupt twice while disabled runs it once; a message to a PA_SOFTINT
| port causes the port's interrupt.
    .include "exec.i"
    .text
    .globl _start
_start:
    movea.l 4.w,a6
    CALL    Disable
    lea     soft,a1
    CALL    Cause
    lea     soft,a1
    CALL    Cause
    moveq   #0,d0
    move.b  soft+LN_TYPE,d0
    move.l  d0,RESULTS+0
    move.l  count,RESULTS+4
    CALL    Enable
1:  tst.l   count
    beq.s   1b
    nop
    nop
    move.l  count,RESULTS+8
    moveq   #0,d0
    move.b  soft+LN_TYPE,d0
    move.l  d0,RESULTS+12
    lea     port,a1
    CALL    AddPort
    lea     portname,a1
    CALL    FindPort
    move.l  d0,RESULTS+16
    lea     port,a0
    lea     msg,a1
    CALL    PutMsg
2:  tst.l   got
    beq.s   2b
    move.l  count2,RESULTS+20
    move.l  got,RESULTS+24
    lea     msg,a0
    move.l  a0,RESULTS+28
    lea     port,a0
    move.l  a0,RESULTS+32
    FINISH

handler:
    addq.l  #1,count
    rts
port_handler:                       | A1 = is_Data: the port
    addq.l  #1,count2
    movea.l a1,a0
    jsr     _LVOGetMsg(a6)
    move.l  d0,got
    rts

    .balign 4
count:  .long 0
count2: .long 0
got:    .long 0
soft:   .long 0,0
        .byte NT_INTERRUPT,0
        .long 0,0,handler
soft2:  .long 0,0
        .byte NT_INTERRUPT,0
        .long 0,port,port_handler
port:   .long 0,0
        .byte NT_MSGPORT,0
        .long portname
        .byte 1,0                   | PA_SOFTINT
        .long soft2
        .fill 14,1,0
msg:    .fill 20,1,0
portname: .asciz "softport"
