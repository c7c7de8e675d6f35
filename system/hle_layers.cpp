// hle_layers.cpp - layers.library: InstallClipRegion, the one function in use.
#include "hle.h"

int hle_layers_call(Machine *m, uint32_t offset) {
    if (offset != 174) return -1;
    // InstallClipRegion (A0 layer, A1 region): the previous region back, the new one kept.
    Cpu &c = m->cpu;
    uint32_t layer = c.a[0];
    c.d[0] = hle_r32(m, layer + LAYER_CLIPREGION);
    hle_w32(m, layer + LAYER_CLIPREGION, c.a[1]);
    return 0;
}
