| exec.i - what the exec test programs share: exec's LVOs, a few structure offsets and
| constants, and the result area the host reads (RESULTS, and DONE set when a program ends).
    .set ExecBase, 0xC0032A
    .set ThisTask, 0xC01570
    .set SELECT, 0x5F0          | set by the host: which case a program runs
    .set DONE, 0x5F8            | 0xD0E when the program ended
    .set FAILED, 0x5FC          | number of the first failed check, 0 for none
    .set RESULTS, 0x600         | values for the host to compare

    .set _LVOSupervisor, -30
    .set _LVOFindResident, -96
    .set _LVOAlert, -108
    .set _LVODisable, -120
    .set _LVOEnable, -126
    .set _LVOForbid, -132
    .set _LVOPermit, -138
    .set _LVOSuperState, -150
    .set _LVOUserState, -156
    .set _LVOSetIntVector, -162
    .set _LVOAddIntServer, -168
    .set _LVORemIntServer, -174
    .set _LVOCause, -180
    .set _LVOAllocMem, -198
    .set _LVOAllocAbs, -204
    .set _LVOFreeMem, -210
    .set _LVOAvailMem, -216
    .set _LVOFreeEntry, -228
    .set _LVOInsert, -234
    .set _LVOAddHead, -240
    .set _LVOAddTail, -246
    .set _LVORemove, -252
    .set _LVORemHead, -258
    .set _LVORemTail, -264
    .set _LVOEnqueue, -270
    .set _LVOFindName, -276
    .set _LVOFindTask, -294
    .set _LVOSetTaskPri, -300
    .set _LVOSetSignal, -306
    .set _LVOWait, -318
    .set _LVOSignal, -324
    .set _LVOAllocSignal, -330
    .set _LVOFreeSignal, -336
    .set _LVOAddPort, -354
    .set _LVORemPort, -360
    .set _LVOPutMsg, -366
    .set _LVOGetMsg, -372
    .set _LVOReplyMsg, -378
    .set _LVOWaitPort, -384
    .set _LVOFindPort, -390
    .set _LVOOldOpenLibrary, -408
    .set _LVOCloseLibrary, -414
    .set _LVOSetFunction, -420
    .set _LVOOpenDevice, -444
    .set _LVOCloseDevice, -450
    .set _LVODoIO, -456
    .set _LVOSendIO, -462
    .set _LVOCheckIO, -468
    .set _LVOWaitIO, -474
    .set _LVOAbortIO, -480
    .set _LVOOpenResource, -498
    .set _LVORawDoFmt, -522
    .set _LVOOpenLibrary, -552
    .set _LVOInitSemaphore, -558
    .set _LVOObtainSemaphore, -564
    .set _LVOReleaseSemaphore, -570
    .set _LVOAttemptSemaphore, -576
    .set _LVOFindSemaphore, -594
    .set _LVOAddSemaphore, -600
    .set _LVORemSemaphore, -606
    .set _LVOCopyMem, -624
    .set _LVOCopyMemQuick, -630
    .set _LVOCacheClearU, -636
    .set _LVOCacheControl, -648
    .set _LVOCreateIORequest, -654
    .set _LVOCreateMsgPort, -666
    .set _LVOObtainSemaphoreShared, -678
    .set _LVOAllocVec, -684
    .set _LVOFreeVec, -690

    .set MEMF_PUBLIC, 1
    .set MEMF_CHIP, 2
    .set MEMF_FAST, 4
    .set MEMF_CLEAR, 0x10000
    .set MEMF_LARGEST, 0x20000
    .set NT_INTERRUPT, 2
    .set NT_MSGPORT, 4
    .set NT_MESSAGE, 5
    .set NT_REPLYMSG, 7
    .set NT_SOFTINT, 11
    .set LN_TYPE, 8
    .set LN_PRI, 9
    .set LN_NAME, 10
    .set IS_DATA, 14
    .set IS_CODE, 18
    .set MP_FLAGS, 14
    .set MP_SIGBIT, 15
    .set MP_SIGTASK, 16
    .set MP_MSGLIST, 20
    .set MN_REPLYPORT, 14
    .set IO_DEVICE, 20
    .set IO_FLAGS, 30
    .set IO_ERROR, 31
    .set TC_SIGALLOC, 18
    .set TC_SIGRECVD, 26
    .set INTB_VERTB, 5

| CALL Name: jsr to exec's vector through A6.
    .macro CALL name
    jsr     _LVO\name(a6)
    .endm

| CHECK n, expected: the first failing check's number goes to FAILED.
    .macro CHECK n, expected
    cmp.l   #\expected,d0
    beq.s   1f
    tst.l   FAILED
    bne.s   1f
    move.l  #\n,FAILED
1:
    .endm

| FINISH: marks the end and parks.
    .macro FINISH
    move.l  #0xD0E,DONE
9:  bra.s   9b
    .endm
