// blitter.h - the blitter: its registers and the entry point that runs a whole blit at once.
#pragma once

#include <cstdint>

struct Machine;

// BLTCON0 channel enables and BLTCON1 mode bits.
inline constexpr uint16_t BLT_USEA = 1u << 11;
inline constexpr uint16_t BLT_USEB = 1u << 10;
inline constexpr uint16_t BLT_USEC = 1u << 9;
inline constexpr uint16_t BLT_USED = 1u << 8;
inline constexpr uint16_t BLT_LINE = 1u << 0;
inline constexpr uint16_t BLT_DESC = 1u << 1; // area mode
inline constexpr uint16_t BLT_FCI = 1u << 2;
inline constexpr uint16_t BLT_IFE = 1u << 3;
inline constexpr uint16_t BLT_EFE = 1u << 4;
inline constexpr uint16_t BLT_SING = 1u << 1; // line mode
inline constexpr uint16_t BLT_AUL = 1u << 2;
inline constexpr uint16_t BLT_SUL = 1u << 3;
inline constexpr uint16_t BLT_SUD = 1u << 4;
inline constexpr uint16_t BLT_SIGN = 1u << 6;

struct Blit {
    uint16_t bltcon0, bltcon1, bltafwm, bltalwm;
    uint32_t bltcpt, bltbpt, bltapt, bltdpt; // 21-bit and even; bltapt is the line error term
    int16_t bltcmod, bltbmod, bltamod, bltdmod;
    uint16_t bltcdat, bltbdat, bltadat;
    uint16_t a_old, b_old; // previous A (masked) and B words fed to the shifters
    uint32_t bzero;        // every result word of the last blit was zero (DMACONR BZERO)
};

// A write of `value` to BLTSIZE: runs the blit to its end and requests the BLIT interrupt. The
// mode comes from BLTCON1 and a blit takes no time, so `line_mode` and `from_copper` change
// nothing.
void blit_start(Machine *m, uint16_t value, int line_mode, int from_copper);
