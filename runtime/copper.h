// copper.h - the copper: its state block and entry points.
#pragma once

#include <cstdint>

struct Machine;

// Copper states; the values are what the state block stores.
enum : uint32_t {
    COPPER_FETCH1 = 0,  // the next free slot reads the first instruction word
    COPPER_WAIT = 1,    // every slot compares the beam with the WAIT's position
    COPPER_STOPPED = 2, // idle until the next restart
    COPPER_FETCH2 = 3,  // the next free slot reads the second word and executes
    COPPER_WAKE = 4,    // a WAIT was just read: one more free slot before comparing
};

struct Copper {
    uint32_t cop1lc, cop2lc; // list addresses (21-bit, even)
    uint32_t pc;             // address of the next instruction
    uint16_t ir1, ir2;       // the instruction being executed
    int32_t hpos;            // horizontal position on the current line, in colour clocks
    uint32_t state;          // COPPER_FETCH1 ... COPPER_WAKE
    uint8_t danger;          // COPCON bit 1: MOVEs to 0x040-0x07E allowed
};

// Starts list 1 (COP1LC) or 2 (COP2LC) at once; hpos is kept.
void copper_restart(Machine *m, int which);
// Runs the copper on `line` from its hpos up to colour clock `until` (exclusive).
void copper_run(Machine *m, uint32_t line, uint32_t until);
// The colour clock of the copper's next slot on `line` that may read chip RAM or execute (its next
// slot while it runs, else the one after its WAIT is reached); -1 when none comes before the line
// ends.
int32_t copper_next_slot(const Machine *m, uint32_t line);
