| wait.s - Wait on a signal already set, WaitPort on a queued message, and a task woken by a
| message and a signal that a vertical-blank server sends.
    .include "exec.i"
    .text
    .globl _start
_start:
    movea.l 4.w,a6
    moveq   #-1,d0
    CALL    AllocSignal
    move.l  d0,RESULTS+0
    move.l  #0x80000000,d0          | set it, then Wait returns at once and clears it
    move.l  d0,d1
    CALL    SetSignal
    move.l  #0x80000000,d0
    CALL    Wait
    move.l  d0,RESULTS+4
    moveq   #0,d0
    moveq   #0,d1
    CALL    SetSignal
    move.l  d0,RESULTS+8
    CALL    CreateMsgPort
    move.l  d0,port
    movea.l d0,a2
    moveq   #0,d0
    move.b  MP_SIGBIT(a2),d0
    move.l  d0,RESULTS+12
    movea.l a2,a0                   | a queued message: WaitPort does not wait
    lea     msg1,a1
    CALL    PutMsg
    movea.l a2,a0
    CALL    WaitPort
    move.l  d0,RESULTS+16
    movea.l a2,a0
    CALL    GetMsg
    lea     server,a1
    moveq   #INTB_VERTB,d0
    CALL    AddIntServer
    movea.l a2,a0                   | empty: the server's message wakes the task
    CALL    WaitPort
    move.l  d0,RESULTS+20
    move.l  ticks,RESULTS+24
    moveq   #29,d0
    CALL    AllocSignal
    move.l  d0,RESULTS+28
    move.l  #0x20000000,d0          | woken by the server's Signal
    CALL    Wait
    move.l  d0,RESULTS+32
    move.l  ticks,RESULTS+36
    lea     server,a1
    moveq   #INTB_VERTB,d0
    CALL    RemIntServer
    move.l  ThisTask+TC_SIGRECVD,RESULTS+40
    lea     msg1,a0
    move.l  a0,RESULTS+44
    lea     msg2,a0
    move.l  a0,RESULTS+48
    FINISH

server_code:
    addq.l  #1,ticks
    cmpi.l  #3,ticks
    bne.s   1f
    movea.l port,a0
    lea     msg2,a1
    jsr     _LVOPutMsg(a6)
1:  cmpi.l  #6,ticks
    bne.s   2f
    lea     ThisTask,a1
    move.l  #0x20000000,d0
    jsr     _LVOSignal(a6)
2:  moveq   #0,d0                   | Z set: the chain goes on
    rts

    .balign 4
port:   .long 0
ticks:  .long 0
msg1:   .fill 20,1,0
msg2:   .fill 20,1,0
server: .long 0,0
        .byte NT_INTERRUPT,0
        .long 0,0,server_code
