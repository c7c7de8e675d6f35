// hle_gfx.cpp - graphics.library's display half: View and ViewPort compiled into copper lists,
// colours, simple sprites, rasters and the software BltBitMap.
#include "hle.h"

int hle_gfx_call(Machine *, uint32_t) { return -1; }
void hle_gfx_vblank(Machine *) {}
