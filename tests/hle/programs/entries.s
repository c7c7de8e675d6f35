| entries.s - calls the system entry that SELECT picks with nothing waiting there: the command
| return with no command running, exec's Wait entry with no Wait, the console's read entry with
| no Read, the requester's entry with no requester open; and (case 4) exec's Wait entry again
| after a Wait the host woke. The host compares the fatal message.
    .include "exec.i"
    .text
    .globl _start
_start:
    movea.l 4.w,a6
    move.l  SELECT,d0
    cmpi.l  #4,d0
    beq.s   woken
    lea     entries,a0
    movea.l (a0,d0.l*4),a0
    jsr     (a0)
    FINISH

woken:
    moveq   #-1,d0
    CALL    AllocSignal
    move.l  #0x80000000,d0          | the host sets it after a frame
    CALL    Wait
    move.l  d0,RESULTS
    jsr     0xF0F428
    FINISH

entries:
    .long 0xF0F420, 0xF0F428, 0xF0F43C, 0xF0F440
