/* intuition.h - intuition.library calls through IntuitionBase (the program opens the library). */
#ifndef AMIGA_INTUITION_H
#define AMIGA_INTUITION_H

#include <amiga/calls.h>
#include <amiga/lvo_intuition.h>

/* Gives C code typed calls to intuition.library for screens, windows, pointers and requesters.
   IntuitionBase must be set by opening the library first. OpenScreen and OpenWindow return the
   pointers that the other calls take, or null on failure, and windows have to be closed before the
   screen they are on. */
extern struct Library *IntuitionBase;

/* UnlockIBase takes the number LockIBase returned, in a0 although it is no pointer. AllocRemember
   and FreeRemember take the address of the key because they update it; the key starts as null, and
   a true reallyForget frees the memory as well as the list. */
AMIGA_FN(void, ClearPointer, IntuitionBase, (struct Window *, window, a0))
AMIGA_FN(BOOL, CloseScreen, IntuitionBase, (struct Screen *, screen, a0))
AMIGA_FN(void, CloseWindow, IntuitionBase, (struct Window *, window, a0))
AMIGA_FN0(LONG, CloseWorkBench, IntuitionBase)
AMIGA_FN(void, CurrentTime, IntuitionBase, (ULONG *, seconds, a0), (ULONG *, micros, a1))
AMIGA_FN(BOOL, ModifyIDCMP, IntuitionBase, (struct Window *, window, a0), (ULONG, flags, d0))
AMIGA_FN(struct Screen *, OpenScreen, IntuitionBase, (const struct NewScreen *, newScreen, a0))
AMIGA_FN(struct Window *, OpenWindow, IntuitionBase, (const struct NewWindow *, newWindow, a0))
AMIGA_FN0(ULONG, OpenWorkBench, IntuitionBase)
AMIGA_FN(void, SetPointer, IntuitionBase, (struct Window *, window, a0), (UWORD *, pointer, a1), (LONG, height, d0),
         (LONG, width, d1), (LONG, xOffset, d2), (LONG, yOffset, d3))
AMIGA_FN(void, ShowTitle, IntuitionBase, (struct Screen *, screen, a0), (LONG, showIt, d0))
AMIGA_FN0(struct View *, ViewAddress, IntuitionBase)
AMIGA_FN(LONG, MakeScreen, IntuitionBase, (struct Screen *, screen, a0))
AMIGA_FN0(LONG, RemakeDisplay, IntuitionBase)
AMIGA_FN0(LONG, RethinkDisplay, IntuitionBase)
AMIGA_FN(APTR, AllocRemember, IntuitionBase, (struct Remember **, rememberKey, a0), (ULONG, size, d0), (ULONG, flags, d1))
AMIGA_FN(void, FreeRemember, IntuitionBase, (struct Remember **, rememberKey, a0), (LONG, reallyForget, d0))
AMIGA_FN(ULONG, LockIBase, IntuitionBase, (ULONG, dontknow, d0))
AMIGA_FN(void, UnlockIBase, IntuitionBase, (ULONG, ibLock, a0))
AMIGA_FN(LONG, EasyRequestArgs, IntuitionBase, (struct Window *, window, a0), (const struct EasyStruct *, easyStruct, a1),
         (ULONG *, idcmpPtr, a2), (const void *, args, a3))

#endif
