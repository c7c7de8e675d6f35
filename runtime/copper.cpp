// copper.cpp - the copper. Lists are not executed yet: restarts only set the list pointer.
#include "amiga.h"

void copper_restart(Machine *m, int which) { m->copper.pc = which == 1 ? m->copper.cop1lc : m->copper.cop2lc; }
void copper_run(Machine *, uint32_t, uint32_t) {}
