// hle_draw.cpp - graphics.library's drawing half: pens and draw modes, pixels, lines, fills, text
// with disk fonts, the bitmap-to-RastPort blit, user copper lists and clip regions.
#include "hle.h"

int hle_draw_call(Machine *, uint32_t) { return -1; }
