// hle_timer.cpp - timer.device: time requests replied at the vertical blank, and its library
// functions.
#include "hle.h"

int hle_timer_io(Machine *m, uint32_t) {
    amiga_fatal(m, "timer.device: I/O is not implemented");
    return -1;
}
bool hle_timer_open(Machine *m, uint32_t) {
    amiga_fatal(m, "timer.device: opening the device is not implemented");
    return false;
}
void hle_timer_abort(Machine *m, uint32_t) { amiga_fatal(m, "timer.device: AbortIO is not implemented"); }
void hle_timer_vblank(Machine *) {}
