/* devtest.h - what the device and resource test programs share: the exec structures they read,
 * the words of the argument line, the E-clock as a clock, and pauses in which the host looks at
 * the machine. */
#ifndef DEVTEST_H
#define DEVTEST_H

#include <kit.h>
#include <amiga/devices.h>

#define NT_INTERRUPT 2
#define MEMF_CHIP 2UL
#define MEMF_CLEAR 0x10000UL
#define IOF_QUICK 1

struct Node {
    struct Node *ln_Succ, *ln_Pred;
    UBYTE ln_Type;
    BYTE ln_Pri;
    char *ln_Name;
};

struct List {
    struct Node *lh_Head, *lh_Tail, *lh_TailPred;
    UBYTE lh_Type, l_pad;
};

struct Message {
    struct Node mn_Node;
    struct MsgPort *mn_ReplyPort;
    UWORD mn_Length;
};

struct IORequest {
    struct Message io_Message;
    struct Device *io_Device;
    APTR io_Unit;
    UWORD io_Command;
    UBYTE io_Flags;
    BYTE io_Error;
};

struct Interrupt {
    struct Node is_Node;
    APTR is_Data;
    void (*is_Code)(void);
};

struct timeval {
    ULONG tv_secs, tv_micro;
};

struct EClockVal {
    ULONG ev_hi, ev_lo;
};

/* The low half of the E-clock (709,379 ticks a second) through timer.device's ReadEClock: the
 * program sets TimerBase first. */
static inline ULONG eclock(void)
{
    struct EClockVal ev;
    ReadEClock(&ev);
    return ev.ev_lo;
}

/* Prints "pause <what> <address>" and sleeps a frame at a time until the host writes a non-zero
 * long at that address. */
static inline void pause_for_host(const char *what)
{
    static volatile ULONG go;
    go = 0;
    printf("pause %s %lx\n", what, (ULONG)&go);
    while (!go) Delay(1);
}

#endif
