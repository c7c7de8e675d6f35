/* devices.h - calls into devices: BeginIO for any device (audio.device, ...) through the base
 * in the request's io_Device, and timer.device's functions through TimerBase, which a program
 * sets from io_Device after opening the timer. */
#ifndef AMIGA_DEVICES_H
#define AMIGA_DEVICES_H

#include <amiga/calls.h>
#include <amiga/lvo_devices.h>

#define IO_DEVICE_OFFSET 20 /* io_Device in struct IORequest */

extern struct Device *TimerBase;

static inline void BeginIO(struct IORequest *ioRequest)
{
    struct Device *device = *(struct Device **)((char *)ioRequest + IO_DEVICE_OFFSET);
    register long amiga_ioRequest __asm("a1") = (long)ioRequest;
    AMIGA_CALL(device, DEV_BEGINIO, , "r"(amiga_ioRequest));
}

AMIGA_FN(void, AddTime, TimerBase, (struct timeval *, dest, a0), (const struct timeval *, src, a1))
AMIGA_FN(void, SubTime, TimerBase, (struct timeval *, dest, a0), (const struct timeval *, src, a1))
AMIGA_FN(LONG, CmpTime, TimerBase, (const struct timeval *, dest, a0), (const struct timeval *, src, a1))
AMIGA_FN(ULONG, ReadEClock, TimerBase, (struct EClockVal *, dest, a0))
AMIGA_FN(void, GetSysTime, TimerBase, (struct timeval *, dest, a0))

#endif
