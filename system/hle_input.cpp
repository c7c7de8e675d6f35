// hle_input.cpp - input.device: keys and mouse turned into InputEvents and handed to the chain of
// input handlers.
#include "hle.h"

int hle_in_call(Machine *, uint32_t) { return -1; }
int hle_input_io(Machine *m, uint32_t) {
    amiga_fatal(m, "input.device: I/O is not implemented");
    return -1;
}
void hle_input_open(Machine *) {}
void hle_input_vblank(Machine *) {}
void hle_input_key(Machine *, uint8_t) {}
void hle_input_event(Machine *, uint8_t, uint16_t, int16_t, int16_t) {}
bool hle_input_pending(Machine *) { return false; }
void hle_input_take(Machine *) {}
