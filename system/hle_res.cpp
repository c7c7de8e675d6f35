// hle_res.cpp - the resources: ciaa.resource and ciab.resource (which Interrupt holds each CIA
// interrupt bit, and which handler the CIA servers run next), potgo.resource and disk.resource,
// and utility.library.
#include "hle.h"

int hle_res_call(Machine *, uint32_t, uint32_t) { return -1; }
void hle_res_build(Machine *) {}
uint32_t hle_res_icr_next(Machine *, int, uint32_t *) { return 0; }
