/* lvo_devices.h - the vectors every device has (audio.device, trackdisk.device, ...), negative
 * from the device base found in io_Device, and timer.device's own functions after them. */
#ifndef AMIGA_LVO_DEVICES_H
#define AMIGA_LVO_DEVICES_H

#define DEV_BEGINIO -30
#define DEV_ABORTIO -36

#define LVO_AddTime -42
#define LVO_SubTime -48
#define LVO_CmpTime -54
#define LVO_ReadEClock -60
#define LVO_GetSysTime -66

#endif
