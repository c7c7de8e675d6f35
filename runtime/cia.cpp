// cia.cpp - the two 8520 CIAs. For now each is a plain register file: reads give what was
// written; timers, time of day, interrupts and the keyboard arrive with the CIA model.
#include "amiga.h"

uint8_t cia_read(Machine *m, int cia, uint32_t reg) { return (cia == CIA_A ? m->cia_a : m->cia_b).regs[reg & 15]; }
void cia_write(Machine *m, int cia, uint32_t reg, uint8_t value) { (cia == CIA_A ? m->cia_a : m->cia_b).regs[reg & 15] = value; }
void cia_run(Machine *, uint32_t) {}
void cia_tod_tick(Machine *, int) {}
void cia_frame(Machine *) {}
void cia_reassert(Machine *) {}
