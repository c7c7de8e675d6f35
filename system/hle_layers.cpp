// hle_layers.cpp - layers.library: InstallClipRegion, the one function in use.
#include "hle.h"

int hle_layers_call(Machine *, uint32_t) { return -1; }
void hle_layers_build(Machine *) {}
