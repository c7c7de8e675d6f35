/* dos.h - dos.library calls through DOSBase (opened by the startup code). */
#ifndef AMIGA_DOS_H
#define AMIGA_DOS_H

#include <amiga/calls.h>
#include <amiga/lvo_dos.h>

/* Gives C code typed calls to dos.library, each stub naming its result type, the library base and
   the register that carries each argument. DOSBase has to hold the opened library before a stub is
   used, and the startup code sees to that before main. Every argument here travels in a data
   register, pointers included. Handles, locks and segment lists are BPTRs, so they pass from one
   call to the next unchanged and need BADDR before C code can follow them. */
extern struct Library *DOSBase;

/* These are for Open's accessMode: the first opens a file that must already exist, while
   MODE_NEWFILE discards the contents of an existing one. */
#define MODE_OLDFILE 1005
#define MODE_NEWFILE 1006
#define MODE_READWRITE 1004
/* Seek returns the position held before the move, so Seek(file, 0, OFFSET_END) followed by
   Seek(file, 0, OFFSET_BEGINNING) returns the file's size from the second call. */
#define OFFSET_BEGINNING -1
#define OFFSET_CURRENT 0
#define OFFSET_END 1
#define SHARED_LOCK -2
#define EXCLUSIVE_LOCK -1

/* A zero BPTR means failure, and IoErr should be read before another dos call replaces the reason.
   Examine must fill the FileInfoBlock before ExNext continues from it. */
AMIGA_FN(BPTR, Open, DOSBase, (CONST_STRPTR, name, d1), (LONG, accessMode, d2))
AMIGA_FN(LONG, Close, DOSBase, (BPTR, file, d1))
AMIGA_FN(LONG, Read, DOSBase, (BPTR, file, d1), (APTR, buffer, d2), (LONG, length, d3))
AMIGA_FN(LONG, Write, DOSBase, (BPTR, file, d1), (const void *, buffer, d2), (LONG, length, d3))
AMIGA_FN0(BPTR, Input, DOSBase)
AMIGA_FN0(BPTR, Output, DOSBase)
AMIGA_FN(LONG, Seek, DOSBase, (BPTR, file, d1), (LONG, position, d2), (LONG, offset, d3))
AMIGA_FN(BPTR, Lock, DOSBase, (CONST_STRPTR, name, d1), (LONG, type, d2))
AMIGA_FN(void, UnLock, DOSBase, (BPTR, lock, d1))
AMIGA_FN(BPTR, DupLock, DOSBase, (BPTR, lock, d1))
AMIGA_FN(LONG, Examine, DOSBase, (BPTR, lock, d1), (struct FileInfoBlock *, fib, d2))
AMIGA_FN(LONG, ExNext, DOSBase, (BPTR, lock, d1), (struct FileInfoBlock *, fib, d2))
AMIGA_FN(LONG, Info, DOSBase, (BPTR, lock, d1), (struct InfoData *, parameterBlock, d2))
AMIGA_FN(BPTR, CurrentDir, DOSBase, (BPTR, lock, d1))
AMIGA_FN0(LONG, IoErr, DOSBase)
AMIGA_FN(BPTR, LoadSeg, DOSBase, (CONST_STRPTR, name, d1))
AMIGA_FN(void, UnLoadSeg, DOSBase, (BPTR, seglist, d1))
AMIGA_FN(struct MsgPort *, DeviceProc, DOSBase, (CONST_STRPTR, name, d1))
AMIGA_FN(struct DateStamp *, DateStamp, DOSBase, (struct DateStamp *, date, d1))
AMIGA_FN(void, Delay, DOSBase, (LONG, timeout, d1))
AMIGA_FN(LONG, IsInteractive, DOSBase, (BPTR, file, d1))
AMIGA_FN(LONG, FGetC, DOSBase, (BPTR, fh, d1))
AMIGA_FN(LONG, FPutC, DOSBase, (BPTR, fh, d1), (LONG, ch, d2))
AMIGA_FN(LONG, UnGetC, DOSBase, (BPTR, fh, d1), (LONG, character, d2))
AMIGA_FN(LONG, FWrite, DOSBase, (BPTR, fh, d1), (const void *, block, d2), (ULONG, blocklen, d3), (ULONG, number, d4))
AMIGA_FN(STRPTR, FGets, DOSBase, (BPTR, fh, d1), (STRPTR, buf, d2), (ULONG, buflen, d3))
AMIGA_FN(LONG, FPuts, DOSBase, (BPTR, fh, d1), (CONST_STRPTR, str, d2))
AMIGA_FN(LONG, Flush, DOSBase, (BPTR, fh, d1))
AMIGA_FN(LONG, ExamineFH, DOSBase, (BPTR, fh, d1), (struct FileInfoBlock *, fib, d2))
AMIGA_FN(LONG, RunCommand, DOSBase, (BPTR, seg, d1), (LONG, stack, d2), (CONST_STRPTR, paramptr, d3),
         (LONG, paramlen, d4))
AMIGA_FN0(STRPTR, GetArgStr, DOSBase)
AMIGA_FN0(BPTR, GetProgramDir, DOSBase)
AMIGA_FN(ULONG, CheckSignal, DOSBase, (ULONG, mask, d1))
AMIGA_FN(struct RDArgs *, ReadArgs, DOSBase, (CONST_STRPTR, arg_template, d1), (LONG *, array, d2),
         (struct RDArgs *, args, d3))
AMIGA_FN(LONG, MatchFirst, DOSBase, (CONST_STRPTR, pat, d1), (struct AnchorPath *, anchor, d2))
AMIGA_FN(LONG, MatchNext, DOSBase, (struct AnchorPath *, anchor, d1))
AMIGA_FN(void, MatchEnd, DOSBase, (struct AnchorPath *, anchor, d1))
AMIGA_FN(void, FreeArgs, DOSBase, (struct RDArgs *, args, d1))
AMIGA_FN(LONG, WriteChars, DOSBase, (CONST_STRPTR, buf, d1), (ULONG, buflen, d2))
AMIGA_FN(LONG, PutStr, DOSBase, (CONST_STRPTR, str, d1))
AMIGA_FN(LONG, VPrintf, DOSBase, (CONST_STRPTR, format, d1), (const void *, argarray, d2))

#endif
