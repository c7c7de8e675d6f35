// paula.cpp - Paula's audio channels. No sound is produced yet.
#include "amiga.h"

void paula_audio_run(Machine *, uint32_t) {}
void paula_dmacon_changed(Machine *, uint16_t) {}
void paula_audio_write(Machine *, int, uint32_t, uint16_t) {}
