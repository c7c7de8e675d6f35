// denise.cpp - Denise's display. Nothing is drawn yet; the scheduler already calls it in order.
#include "amiga.h"

void denise_begin_frame(Machine *) {}
void denise_begin_line(Machine *, uint32_t) {}
void denise_render_to(Machine *, uint32_t) {}
void denise_end_line(Machine *) {}
void denise_write(Machine *, uint32_t, uint16_t) {}
