// hle_audio.cpp - audio.device: channel allocation, queued writes played through Paula, and the
// audio interrupts that reply them.
#include "hle.h"

int hle_audio_call(Machine *, uint32_t) { return -1; }
void hle_audio_build(Machine *) {}
int hle_audio_io(Machine *m, uint32_t) {
    amiga_fatal(m, "audio.device: I/O is not implemented");
    return -1;
}
uint32_t hle_audio_open(Machine *m, uint32_t) {
    amiga_fatal(m, "audio.device: opening the device is not implemented");
    return 0;
}
void hle_audio_abort(Machine *m, uint32_t) { amiga_fatal(m, "audio.device: AbortIO is not implemented"); }
void hle_audio_interrupt(Machine *m, int) { amiga_fatal(m, "audio.device: the audio interrupt is not implemented"); }
