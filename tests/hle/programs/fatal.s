| fatal.s - requests the system refuses: the host picks the case in SELECT and compares the fatal
| message; addresses the message names go to RESULTS first.
    .include "exec.i"
    .text
    .globl _start
_start:
    movea.l 4.w,a6
    move.l  SELECT,d0
    lea     cases,a0
    movea.l (a0,d0.l*4),a0
    jmp     (a0)

cases:
    .long trap, stub, no_device, open_device, free_outside, wait_unallocated
    .long wait_disabled, set_function, format_type, alert, int_server, find_task, soft_17
    .long no_putch, waitio_no_port, resource, trackdisk, empty_continuation, internal_entry
    .long exec_lvo, graphics_lvo, wait_inten_off, format_end, circular_list
    .long circular_memlist

trap:
    lea     1f,a0
    move.l  a0,RESULTS
    move.w  #0,ccr
    trap    #0
1:  bra.s   1b

stub:
    lea     missing,a1
    moveq   #0,d0
    CALL    OpenLibrary
    move.l  d0,RESULTS+8
    lea     missing,a1
    moveq   #0,d0
    CALL    OpenLibrary
    move.l  d0,RESULTS+12
    movea.l d0,a6
    lea     1f,a0
    move.l  a0,RESULTS
    jsr     -30(a6)
1:  bra.s   1b

no_device:
    lea     request,a1
    move.l  #0x123456,IO_DEVICE(a1)
    CALL    DoIO
    bra.s   .

open_device:
    lea     serial,a0
    lea     request,a1
    moveq   #0,d0
    moveq   #0,d1
    CALL    OpenDevice
    bra.s   .

free_outside:
    movea.l #0x300000,a1
    moveq   #16,d0
    CALL    FreeMem
    bra.s   .

wait_unallocated:
    move.l  #0x10000,d0
    CALL    Wait
    bra.s   .

wait_disabled:
    CALL    Disable
    move.l  #0x100,d0
    CALL    Wait
    bra.s   .

set_function:
    movea.l #0x800,a1
    movea.w #-6,a0
    moveq   #0,d0
    CALL    SetFunction
    bra.s   .

format_type:
    lea     bad_format,a0
    lea     request,a1
    lea     putch,a2
    CALL    RawDoFmt
    bra.s   .

alert:
    move.l  #0x8100000C,d7
    CALL    Alert
    bra.s   .

int_server:
    lea     interrupts,a1
    moveq   #6,d0
    CALL    AddIntServer
    bra.s   .

find_task:
    lea     missing,a1
    CALL    FindTask
    bra.s   .

soft_17:
    CALL    Disable
    lea     interrupts,a2
    moveq   #16,d2
1:  movea.l a2,a1
    CALL    Cause
    lea     22(a2),a2
    dbra    d2,1b
    bra.s   .

no_putch:
    lea     bad_format,a0
    suba.l  a2,a2
    CALL    RawDoFmt
    bra.s   .

waitio_no_port:
    lea     request,a1
    move.l  a1,RESULTS
    CALL    WaitIO
    bra.s   .

resource:
    lea     nothing,a1
    CALL    OpenResource
    bra.s   .

trackdisk:
    lea     trackdisk_name,a0
    lea     request,a1
    moveq   #0,d0
    moveq   #0,d1
    CALL    OpenDevice
    lea     request,a1
    move.l  a1,RESULTS
    clr.l   24(a1)                  | io_Unit: no drive
    CALL    DoIO
    bra.s   .

empty_continuation:
    jmp     0xF0F40C

internal_entry:
    jmp     0xF0F500

exec_lvo:
    lea     1f,a0
    move.l  a0,RESULTS
    jsr     -42(a6)
1:  bra.s   1b

graphics_lvo:
    lea     1f,a0
    move.l  a0,RESULTS
    movea.l #0xC05434,a6
    jsr     -36(a6)
1:  bra.s   1b

wait_inten_off:                     | the master enable cleared behind exec's back
    move.w  #0x4000,0xDFF09A
    move.l  #0x100,d0
    CALL    Wait
    bra.s   .

format_end:
    lea     open_format,a0
    move.l  a0,RESULTS
    lea     request,a1
    lea     putch,a2
    CALL    RawDoFmt
    bra.s   .

putch:
    rts

circular_list:                      | a node whose successor is itself
    lea     list,a0
    move.l  a0,RESULTS
    lea     node,a1
    move.l  a1,(a0)
    move.l  a1,(a1)
    move.l  a0,4(a1)
    lea     missing,a1
    CALL    FindName
    bra.s   .

circular_memlist:                   | the first MemHeader made its own successor
    movea.l 322(a6),a0              | ExecBase->MemList.lh_Head
    move.l  a0,(a0)
    moveq   #0,d1
    CALL    AvailMem
    bra.s   .

missing:        .asciz "missing.library"
serial:         .asciz "serial.device"
nothing:        .asciz "nothing.resource"
trackdisk_name: .asciz "trackdisk.device"
bad_format:     .asciz "%q"
open_format:    .asciz "100%"
    .balign 4
request:    .fill 56,1,0
list:       .fill 14,1,0
    .balign 4
node:       .fill 14,1,0
    .balign 4
interrupts: .fill 17*22,1,0
