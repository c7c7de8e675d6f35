// m68k.h - our 68EC020 interpreter: one global register file, single-instruction execution with
// 68020 cycle counts, and fixed memory callbacks that the program linking it provides.
//
// The interpreter never calls back into the program except through the m68k_read_* and
// m68k_write_* functions below; it takes no interrupt input (the machine enters interrupts itself
// by writing the registers and an exception frame) and has no hooks.
#pragma once

#include <cstddef>
#include <cstdint>

// Register numbers for m68k_get_reg / m68k_set_reg.
enum m68k_register_t {
    M68K_REG_D0 = 0, M68K_REG_D1, M68K_REG_D2, M68K_REG_D3,
    M68K_REG_D4, M68K_REG_D5, M68K_REG_D6, M68K_REG_D7,
    M68K_REG_A0 = 8, M68K_REG_A1, M68K_REG_A2, M68K_REG_A3,
    M68K_REG_A4, M68K_REG_A5, M68K_REG_A6, M68K_REG_A7,
    M68K_REG_PC = 16,  // program counter
    M68K_REG_SR = 17,  // full status register; writing it may switch the active stack pointer
    M68K_REG_SP = 18,  // the active stack pointer (same as A7)
    M68K_REG_USP = 19, // user stack pointer
    M68K_REG_ISP = 20, // interrupt (supervisor) stack pointer
    M68K_REG_MSP = 21, // master stack pointer
    M68K_REG_SFC = 22, // source function code
    M68K_REG_DFC = 23, // destination function code
    M68K_REG_VBR = 24, // vector base register
    M68K_REG_CACR = 25,
    M68K_REG_CAAR = 26,
    M68K_REG_PPC = 27, // address of the instruction executed last
    M68K_REG_IR = 28,  // first word of the instruction executed last
};

enum { M68K_CPU_TYPE_68EC020 = 3 };

// Builds the dispatch table (once) and clears the register file.
void m68k_init();
// Selects the CPU model. Only M68K_CPU_TYPE_68EC020 is accepted: returns 0, else -1.
int m68k_set_cpu_type(unsigned type);
// Reset: supervisor mode, interrupt mask 7, trace off, VBR 0, SSP from address 0, PC from
// address 4; leaves a reset cycle charge that the next m68k_execute bills unless cleared.
void m68k_pulse_reset();
// Drops the pending reset cycle charge so the first instruction is billed alone.
void m68k_clear_reset_cycles();
// Executes instructions until at least `budget` cycles are used; a budget of 1 executes exactly
// one instruction. While stopped, executes nothing and returns 0. Returns the cycles used.
int m68k_execute(int budget);

unsigned m68k_get_reg(m68k_register_t reg);
void m68k_set_reg(m68k_register_t reg, unsigned value);

// 1 after STOP until an exception is taken (or the program clears it).
int m68k_get_stopped();
void m68k_set_stopped(int stopped);

// Base cycle count of the instruction currently executing (valid inside a memory callback).
int m68k_cycles_base();

// Writes the instruction at `pc` as text (at most size - 1 characters) and returns its length in
// bytes. Reads memory only through m68k_read_disassembler_*.
unsigned m68k_disassemble(char *text, size_t size, uint32_t pc);

// Provided by the program. Addresses are passed as the CPU forms them (32 bits); the 68EC020's
// 24-bit bus is the program's to apply. Word and long accesses may be at odd addresses.
unsigned m68k_read_memory_8(unsigned address);
unsigned m68k_read_memory_16(unsigned address);
unsigned m68k_read_memory_32(unsigned address);
void m68k_write_memory_8(unsigned address, unsigned value);
void m68k_write_memory_16(unsigned address, unsigned value);
void m68k_write_memory_32(unsigned address, unsigned value);
// Side-effect-free reads for the disassembler.
unsigned m68k_read_disassembler_8(unsigned address);
unsigned m68k_read_disassembler_16(unsigned address);
unsigned m68k_read_disassembler_32(unsigned address);
