// diff_gen.h - random 68020 user-mode instruction sequences for the differential fuzzer, with the
// registers, CCR and memory window they start from.
#pragma once

#include "diff_layout.h"

#include <cstdint>

struct DiffCase {
    uint32_t regs[16]; // d0-d7, a0-a7
    uint32_t ccr;
    uint8_t window[DIFF_WINDOW_SIZE];
    uint16_t code[DIFF_CODE_MAX / 2];
    uint32_t code_words;
    uint16_t insn_start[DIFF_CODE_MAX / 2]; // word offset of each instruction, in order
    uint32_t insn_count;
};

// Fills `out` with the sequence numbered `index` of the run seeded with `seed`. Every memory access
// the sequence makes stays inside the window (writes inside its data area), it never traps, and it
// ends by falling through (or branching) to code + code_words.
void diff_generate(DiffCase *out, uint64_t seed, uint64_t index);
