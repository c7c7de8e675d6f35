// blitter.h - the blitter: registers and entry points.
#pragma once

#include <cstdint>

struct Machine;

struct Blit {
    uint16_t bltcon0, bltcon1, bltafwm, bltalwm;
    uint32_t bltcpt, bltbpt, bltapt, bltdpt;
    int16_t bltcmod, bltbmod, bltamod, bltdmod;
    uint16_t bltcdat, bltbdat, bltadat;
    uint8_t bzero; // the last blit's result was all zero
};

void blit_start(Machine *m, uint16_t value, int line_mode, int from_copper);
