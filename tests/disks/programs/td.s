| td.s - trackdisk.device's edge cases as a program meets them: ranges at the end of the disk, a
| load made twice, TD_MOTOR, TD_PROTSTATUS, writes, an empty drive, ETD_READ across a disk swap
| that the host makes while the program waits in PHASE, and BeginIO with and without IOF_QUICK.
| Every io_Error and io_Actual goes to RESULTS for the host to compare. SELECT 1 and 2 end in the
| requests that stop the machine: a command trackdisk does not have, and a unit that is no drive.
    .include "exec.i"
    .include "td.i"

    .set PHASE, 0x5F4           | 1: waiting for the host's swap; the host answers with 2

| TDIO command, length, offset, data: fills the request at A2 and runs DoIO.
    .macro TDIO command, length=0, offset=0, data=0
    movea.l a2,a1
    move.w  #\command,IO_COMMAND(a1)
    move.l  #\length,IO_LENGTH(a1)
    move.l  #\offset,IO_OFFSET(a1)
    move.l  #\data,IO_DATA(a1)
    CALL    DoIO
    .endm

| SAVE slot: io_Error and io_Actual of the request at A2 to RESULTS+slot and RESULTS+slot+4.
    .macro SAVE slot
    moveq   #0,d0
    move.b  IO_ERROR(a2),d0
    move.l  d0,RESULTS+\slot
    move.l  IO_ACTUAL(a2),RESULTS+\slot+4
    .endm

| DEVICE lvo: calls one of the device's own vectors for the request at A2.
    .macro DEVICE lvo
    movea.l a2,a1
    move.l  a6,-(sp)
    movea.l IO_DEVICE(a1),a6
    jsr     \lvo(a6)
    movea.l (sp)+,a6
    .endm

| BEGINIO slot: BeginIO for the request at A2, then its ln_Type to RESULTS+slot and what its reply
| port (A3) holds to RESULTS+slot+4.
    .macro BEGINIO slot
    DEVICE  _LVOBeginIO
    moveq   #0,d0
    move.b  LN_TYPE(a2),d0
    move.l  d0,RESULTS+\slot
    movea.l a3,a0
    CALL    GetMsg
    move.l  d0,RESULTS+\slot+4
    .endm

    .text
    .globl _start
_start:
    movea.l 4.w,a6
    lea     req0,a1
    moveq   #0,d0
    bsr     open
    lea     req1,a1
    moveq   #1,d0
    bsr     open
    lea     req2,a1
    moveq   #2,d0
    bsr     open
    move.l  #buffer,RESULTS+228
    lea     req0,a2
    cmpi.l  #1,SELECT
    beq     unimplemented
    cmpi.l  #2,SELECT
    beq     not_a_drive

    | DF0, a write-protected disk.
    TDIO    CMD_READ, 1, 901119, buffer
    SAVE    8
    moveq   #0,d0
    move.b  buffer,d0
    move.l  d0,RESULTS+16
    TDIO    CMD_READ, 2, 901119, buffer
    SAVE    20
    TDIO    CMD_READ, 1, 901121, buffer
    SAVE    28
    TDIO    CMD_READ, 512, 1024, buffer
    SAVE    36
    TDIO    CMD_READ, 512, 1024, buffer     | the same load again
    TDIO    TD_MOTOR, 1
    SAVE    44
    TDIO    TD_MOTOR, 0
    SAVE    52
    TDIO    TD_PROTSTATUS
    SAVE    60
    TDIO    CMD_WRITE, 512, 0, buffer
    SAVE    68
    TDIO    TD_GETDRIVETYPE
    SAVE    76
    TDIO    TD_GETNUMTRACKS
    SAVE    84
    TDIO    TD_CHANGESTATE
    SAVE    92
    TDIO    TD_ADDCHANGEINT
    SAVE    100

    | DF1, a disk with a writable copy.
    lea     req1,a2
    TDIO    TD_PROTSTATUS
    SAVE    108
    TDIO    CMD_WRITE, 512, 2048, buffer
    SAVE    116
    TDIO    TD_FORMAT, 2, 901119, buffer
    SAVE    124

    | DF2, empty.
    lea     req2,a2
    TDIO    CMD_READ, 512, 0, buffer
    SAVE    132
    TDIO    TD_CHANGENUM
    SAVE    140
    TDIO    TD_CHANGESTATE
    SAVE    148
    TDIO    TD_MOTOR, 1
    SAVE    156

    | The swap: DF0's change count, then the host puts another disk in DF0.
    lea     req0,a2
    TDIO    CMD_READ, 16, 56320, other      | cylinder 5
    TDIO    TD_CHANGENUM
    move.l  IO_ACTUAL(a2),d6
    move.l  d6,RESULTS+164
    move.l  #1,PHASE
1:  cmpi.l  #2,PHASE
    bne.s   1b
    move.l  d6,IOTD_COUNT(a2)
    TDIO    ETD_READ, 512, 0, buffer        | with the old count
    SAVE    168
    TDIO    TD_CHANGENUM
    SAVE    176
    move.l  IO_ACTUAL(a2),IOTD_COUNT(a2)
    TDIO    ETD_READ, 512, 0, buffer        | with the new one
    SAVE    184
    move.l  buffer,RESULTS+192
    lea     req1,a2
    TDIO    CMD_UPDATE

    | BeginIO: quick requests are neither replied nor retyped, the others arrive on their port.
    CALL    CreateMsgPort
    movea.l d0,a3
    move.l  a3,MN_REPLYPORT(a2)
    move.b  #NT_MESSAGE,LN_TYPE(a2)
    move.w  #TD_GETNUMTRACKS,IO_COMMAND(a2)
    move.b  #IOF_QUICK,IO_FLAGS(a2)
    BEGINIO 200
    clr.b   IO_FLAGS(a2)
    BEGINIO 208
    move.l  a2,RESULTS+216
    moveq   #-1,d0
    DEVICE  _LVOAbortIODevice
    move.l  d0,RESULTS+220
    FINISH

unimplemented:
    TDIO    CMD_RESET
    FINISH

not_a_drive:
    move.l  #0x1234,IO_UNIT(a2)
    TDIO    CMD_READ, 512, 0, buffer
    FINISH

| open: OpenDevice("trackdisk.device", unit D0, request A1); D0 to RESULTS when it fails.
open:
    moveq   #0,d1
    lea     td_name,a0
    CALL    OpenDevice
    or.l    d0,RESULTS+0
    rts

td_name:
    .asciz  "trackdisk.device"
    .even
req0:
    .space  IOTD_SIZE
req1:
    .space  IOTD_SIZE
req2:
    .space  IOTD_SIZE
buffer:
    .space  512
other:
    .space  16
