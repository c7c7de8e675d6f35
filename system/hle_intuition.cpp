// hle_intuition.cpp - intuition.library: custom screens, borderless windows, IDCMP messages, the
// pointer, the display rethink and Remember lists.
#include "hle.h"

int hle_int_call(Machine *, uint32_t) { return -1; }
void hle_int_build(Machine *) {}
void hle_int_vblank(Machine *) {}
void hle_int_input(Machine *) {}
