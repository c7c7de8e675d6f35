// blitter.cpp - the blitter. Blits are not performed yet.
#include "amiga.h"

void blit_start(Machine *, uint16_t, int, int) {}
