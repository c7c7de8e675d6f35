| entries.s - calls the system entry that SELECT picks, with nothing waiting there: the command
| return with no command running, exec's Wait entry with no Wait, the console's read entry with
| no Read, the requester's entry with no requester open. The host compares the fatal message.
    .include "exec.i"
    .text
    .globl _start
_start:
    move.l  SELECT,d0
    lea     entries,a0
    movea.l (a0,d0.l*4),a0
    jsr     (a0)
    move.l  #0xD0E,DONE
1:  bra.s   1b

entries:
    .long 0xF0F420, 0xF0F428, 0xF0F43C, 0xF0F440
