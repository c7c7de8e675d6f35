// cia.h - the two 8520 CIAs: state block and entry points.
#pragma once

#include <cstdint>

struct Machine;

struct Cia {
    uint8_t regs[16]; // register file as written; timers, TOD and ICR arrive with the CIA model
};

enum { CIA_A = 0, CIA_B = 1 };
uint8_t cia_read(Machine *m, int cia, uint32_t reg);
void cia_write(Machine *m, int cia, uint32_t reg, uint8_t value);
void cia_run(Machine *m, uint32_t ticks);
void cia_tod_tick(Machine *m, int cia);
void cia_frame(Machine *m);
void cia_reassert(Machine *m);
