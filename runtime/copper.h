// copper.h - the copper: its state block and entry points.
#pragma once

#include <cstdint>

struct Machine;

struct Copper {
    uint32_t cop1lc, cop2lc; // list addresses (21-bit, even)
    uint32_t pc;             // address of the next instruction
    uint16_t danger;         // COPCON bit 1
    uint16_t hpos;           // horizontal position on the current line, in colour clocks
};

void copper_restart(Machine *m, int which);
void copper_run(Machine *m, uint32_t line, uint32_t until);
