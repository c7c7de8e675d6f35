| smoke.s - a program that only calls exec, checking each answer itself: lists, signals, ports,
| semaphores, interrupt nesting, supervisor mode, vectors, memory lists and I/O state. FAILED
| holds the number of the first check that went wrong.
    .include "exec.i"
    .text
    .globl _start
_start:
    movea.l 4.w,a6

    | Lists: AddTail b, AddHead a, Enqueue d (priority 5) goes first, Insert c after b.
    lea     list,a0
    move.l  a0,(a0)
    addq.l  #4,(a0)
    clr.l   4(a0)
    move.l  a0,8(a0)
    lea     list,a0
    lea     node_b,a1
    CALL    AddTail
    lea     list,a0
    lea     node_a,a1
    CALL    AddHead
    lea     list,a0
    lea     node_d,a1
    CALL    Enqueue
    lea     list,a0
    lea     node_c,a1
    lea     node_b,a2
    CALL    Insert
    lea     list,a0
    lea     name_c,a1
    CALL    FindName
    CHECK   1, node_c
    lea     list,a0
    CALL    RemHead
    CHECK   2, node_d
    lea     list,a0
    CALL    RemTail
    CHECK   3, node_c
    lea     node_a,a1
    CALL    Remove
    lea     list,a0
    CALL    RemHead
    CHECK   4, node_b
    lea     list,a0
    CALL    RemHead
    CHECK   5, 0
    lea     list,a0                 | Insert with no predecessor puts the node first
    lea     node_a,a1
    suba.l  a2,a2
    CALL    Insert
    lea     list,a0
    lea     node_b,a1
    lea     list+4,a2               | after the tail sentinel's place: at the end
    CALL    Insert
    lea     list,a0
    CALL    RemTail
    CHECK   6, node_b

    | Signals.
    moveq   #20,d0
    CALL    AllocSignal
    CHECK   10, 20
    moveq   #20,d0
    CALL    AllocSignal
    CHECK   11, -1
    moveq   #40,d0
    CALL    AllocSignal
    CHECK   12, -1
    lea     ThisTask,a1
    move.l  #0x100000,d0
    CALL    Signal
    moveq   #0,d0
    moveq   #0,d1
    CALL    SetSignal
    CHECK   13, 0x100000
    move.l  #0x100000,d0
    CALL    Wait
    CHECK   14, 0x100000
    moveq   #20,d0
    CALL    FreeSignal
    move.l  ThisTask+TC_SIGALLOC,d0
    CHECK   15, 0xFFFF
    suba.l  a1,a1
    CALL    FindTask
    CHECK   16, ThisTask
    lea     ThisTask,a1
    moveq   #-3,d0
    CALL    SetTaskPri
    CHECK   17, 0
    lea     ThisTask,a1
    moveq   #0,d0
    CALL    SetTaskPri
    CHECK   18, -3

    | Ports: a public port, a message there and back.
    CALL    CreateMsgPort
    movea.l d0,a3
    tst.l   d0
    sne     d0
    ext.w   d0
    ext.l   d0
    CHECK   20, -1
    lea     port_name,a0
    move.l  a0,LN_NAME(a3)
    movea.l a3,a1
    CALL    AddPort
    lea     port_name,a1
    CALL    FindPort
    cmp.l   a3,d0
    seq     d0
    ext.w   d0
    ext.l   d0
    CHECK   21, -1
    move.l  a3,message+MN_REPLYPORT
    lea     message,a1
    movea.l a3,a0
    CALL    PutMsg
    moveq   #0,d0
    move.b  message+LN_TYPE,d0
    CHECK   22, NT_MESSAGE
    movea.l a3,a0
    CALL    GetMsg
    CHECK   23, message
    lea     message,a1
    CALL    ReplyMsg
    moveq   #0,d0
    move.b  message+LN_TYPE,d0
    CHECK   24, NT_REPLYMSG
    movea.l a3,a0
    CALL    WaitPort
    CHECK   25, message
    movea.l a3,a1
    CALL    RemPort
    lea     port_name,a1
    CALL    FindPort
    CHECK   26, 0

    | Semaphores: a public one keeps its name; nesting by the one task.
    lea     semaphore,a1
    lea     sem_name,a0
    move.l  a0,LN_NAME(a1)
    CALL    AddSemaphore
    lea     sem_name,a1
    CALL    FindSemaphore
    CHECK   30, semaphore
    lea     semaphore,a0
    CALL    ObtainSemaphore
    CHECK   31, 1
    lea     semaphore,a0
    CALL    AttemptSemaphore
    CHECK   32, 1
    moveq   #0,d0
    move.w  semaphore+14,d0
    CHECK   33, 2
    lea     semaphore,a0
    CALL    ReleaseSemaphore
    lea     semaphore,a0
    CALL    ReleaseSemaphore
    move.l  semaphore+40,d0
    CHECK   34, 0
    move.w  semaphore+44,d0
    ext.l   d0
    CHECK   35, -1
    lea     semaphore,a1
    CALL    RemSemaphore
    lea     sem_name,a1
    CALL    FindSemaphore
    CHECK   36, 0

    | Disable and Enable nest; an unmatched Enable leaves the count at -2 with INTEN set.
    CALL    Disable
    CALL    Disable
    move.w  0xDFF01C,d0
    and.l   #0x4000,d0
    CHECK   40, 0
    CALL    Enable
    move.w  0xDFF01C,d0
    and.l   #0x4000,d0
    CHECK   41, 0
    CALL    Enable
    CALL    Enable
    move.b  294(a6),d0
    ext.w   d0
    ext.l   d0
    CHECK   42, -2
    move.w  0xDFF01C,d0
    and.l   #0x4000,d0
    CHECK   43, 0x4000
    CALL    Forbid
    move.b  295(a6),d0
    ext.w   d0
    ext.l   d0
    CHECK   44, 0
    CALL    Permit

    | Supervisor runs a function in supervisor mode that returns with RTE.
    lea     in_supervisor,a5
    CALL    Supervisor
    move.l  supervisor_sr,d0
    and.l   #0x2000,d0
    CHECK   50, 0x2000
    CALL    SuperState              | from user mode: D0 = the supervisor stack
    move.l  d0,d7
    move.w  sr,d0
    and.l   #0x2000,d0
    CHECK   51, 0x2000
    move.l  d7,d0
    CALL    UserState
    move.l  d7,d0
    CHECK   52, 0xC80000

    | Interrupt vectors.
    moveq   #6,d0
    lea     vector,a1
    CALL    SetIntVector
    CHECK   60, 0
    moveq   #6,d0
    suba.l  a1,a1
    CALL    SetIntVector
    CHECK   61, vector

    | Memory: CopyMem, FreeEntry, CreateIORequest, AvailMem after all of it.
    lea     source,a0
    lea     dest,a1
    moveq   #5,d0
    CALL    CopyMem
    move.l  dest,d0
    CHECK   70, 0x41424344
    moveq   #0,d1
    CALL    AvailMem
    move.l  d0,d6
    moveq   #32,d0                  | a MemList of two entries
    move.l  #MEMF_CLEAR,d1
    CALL    AllocMem
    movea.l d0,a4
    move.w  #2,14(a4)
    moveq   #40,d0
    moveq   #0,d1
    CALL    AllocMem
    move.l  d0,16(a4)
    move.l  #40,20(a4)
    moveq   #8,d0
    moveq   #0,d1
    CALL    AllocMem
    move.l  d0,24(a4)
    move.l  #8,28(a4)
    movea.l a4,a0
    CALL    FreeEntry
    moveq   #0,d1
    CALL    AvailMem
    sub.l   d6,d0
    CHECK   71, 0
    movea.l a3,a0
    moveq   #48,d0
    CALL    CreateIORequest
    movea.l d0,a2
    move.l  MN_REPLYPORT(a2),d0
    cmp.l   a3,d0
    seq     d0
    ext.w   d0
    ext.l   d0
    CHECK   72, -1
    move.w  18(a2),d0
    ext.l   d0
    CHECK   73, 48
    suba.l  a0,a0
    moveq   #48,d0
    CALL    CreateIORequest
    CHECK   74, 0
    movea.l a2,a1
    CALL    CheckIO
    CHECK   75, 0
    bset    #0,IO_FLAGS(a2)
    movea.l a2,a1
    CALL    CheckIO
    cmp.l   a2,d0
    seq     d0
    ext.w   d0
    ext.l   d0
    CHECK   76, -1
    movea.l a2,a1                   | a finished request: WaitIO returns its io_Error
    move.b  #-3,IO_ERROR(a2)
    CALL    WaitIO
    CHECK   77, -3

    | Libraries, resources, residents, caches.
    lea     dos_name,a1
    CALL    FindResident
    CHECK   80, 0xC03700
    lea     ciaa_name,a1
    CALL    OpenResource
    CHECK   81, 0xC07098
    moveq   #0,d0
    moveq   #0,d1
    CALL    CacheControl
    move.l  d0,d7
    moveq   #1,d0
    moveq   #1,d1
    CALL    CacheControl
    CHECK   82, 0
    moveq   #0,d0
    moveq   #1,d1
    CALL    CacheControl
    CHECK   83, 1
    CALL    CacheClearU
    lea     exec_name,a1
    moveq   #39,d0
    CALL    OpenLibrary
    CHECK   84, ExecBase
    movea.l d0,a1
    CALL    CloseLibrary
    FINISH

in_supervisor:
    move.w  sr,d0
    move.l  d0,supervisor_sr
    rte

    .balign 4
list:       .fill 14,1,0
node_a:     .long 0,0
            .byte 0,0
            .long name_a
node_b:     .long 0,0
            .byte 0,0
            .long name_b
node_c:     .long 0,0
            .byte 0,0
            .long name_c
node_d:     .long 0,0
            .byte 0,5
            .long name_d
message:    .fill 20,1,0
semaphore:  .fill 46,1,0
vector:     .long 0,0
            .byte NT_INTERRUPT,0
            .long 0,0,0
supervisor_sr: .long 0
source:     .ascii "ABCDE"
            .balign 4
dest:       .fill 8,1,0
name_a:     .asciz "a"
name_b:     .asciz "b"
name_c:     .asciz "c"
name_d:     .asciz "d"
port_name:  .asciz "smoke port"
sem_name:   .asciz "smoke semaphore"
dos_name:   .asciz "dos.library"
ciaa_name:  .asciz "ciaa.resource"
exec_name:  .asciz "exec.library"
