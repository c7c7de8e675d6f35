// diff_interp.h - runs one fuzzer case (diff_gen.h) on the interpreter from its registers, CCR and
// window, in user mode, until it reaches the end of its code or takes an exception.
#pragma once

#include "diff_gen.h"

struct DiffOutcome {
    uint32_t state[DIFF_STATE_LONGS]; // d0-d7, a0-a7, ccr
    uint8_t window[DIFF_WINDOW_SIZE];
    int exception;                    // vector number taken, or -1
};

void diff_run_interpreter(const DiffCase &c, DiffOutcome &o);

// Loads the case's window and code into the flat RAM (also what the disassembler reads).
void diff_load_case(const DiffCase &c);
