// flat_ram.cpp - the conformance tests' flat RAM and the interpreter's memory callbacks over it.
#include "flat_ram.h"

#include "m68k.h"

// Backs the interpreter's memory callbacks with one big-endian byte array, shared with host code
// that loads programs and inspects results. Interpreter writes are first offered to the output
// registers, which collect text and an exit value, and reach the array only if not claimed. Reads
// and the flat_ram_write functions go straight to the array, so host writes never trigger output.
uint8_t flat_ram[FLAT_RAM_SIZE];
FlatRamOutput flat_ram_output;

namespace {

// Wraps an address into the array; the mask needs FLAT_RAM_SIZE to be a power of two. Callers wrap
// each byte separately, so an access crossing the top continues at 0.
uint32_t bus(uint32_t address) { return address & (FLAT_RAM_SIZE - 1); }

// Writes to the output registers are taken by the convention; true if `address` was one.
bool output_write(uint32_t address, uint32_t value, int size)
{
    address = bus(address);
    if (address == FLAT_RAM_PUTCHAR && size == 1) {
        // Characters past the limit are dropped, but the write still counts as taken.
        if (flat_ram_output.length < FLAT_RAM_OUTPUT_MAX)
            flat_ram_output.text[flat_ram_output.length++] = char(value);
        return true;
    }
    if (address == FLAT_RAM_EXIT && size == 4) {
        // Only records the exit; execution continues until the caller checks the flag.
        flat_ram_output.exited = true;
        flat_ram_output.exit_value = value;
        return true;
    }
    // A register address written with another size falls through to RAM.
    return false;
}

} // namespace

uint32_t flat_ram_read32(uint32_t address)
{
    return uint32_t(flat_ram[bus(address)]) << 24 | uint32_t(flat_ram[bus(address + 1)]) << 16 |
           uint32_t(flat_ram[bus(address + 2)]) << 8 | flat_ram[bus(address + 3)];
}

void flat_ram_write16(uint32_t address, uint32_t value)
{
    flat_ram[bus(address)] = uint8_t(value >> 8);
    flat_ram[bus(address + 1)] = uint8_t(value);
}

void flat_ram_write32(uint32_t address, uint32_t value)
{
    flat_ram_write16(address, value >> 16);
    // The 16-bit write keeps only the low half: 0x12345678 is stored as 12 34, then 56 78.
    flat_ram_write16(address + 2, value);
}

unsigned m68k_read_memory_8(unsigned address) { return flat_ram[bus(address)]; }
unsigned m68k_read_memory_16(unsigned address) { return unsigned(flat_ram[bus(address)]) << 8 | flat_ram[bus(address + 1)]; }
unsigned m68k_read_memory_32(unsigned address) { return flat_ram_read32(address); }
unsigned m68k_read_disassembler_8(unsigned address) { return m68k_read_memory_8(address); }
unsigned m68k_read_disassembler_16(unsigned address) { return m68k_read_memory_16(address); }
unsigned m68k_read_disassembler_32(unsigned address) { return m68k_read_memory_32(address); }

void m68k_write_memory_8(unsigned address, unsigned value)
{
    if (!output_write(address, value, 1))
        flat_ram[bus(address)] = uint8_t(value);
}

void m68k_write_memory_16(unsigned address, unsigned value)
{
    if (!output_write(address, value, 2))
        flat_ram_write16(address, value);
}

void m68k_write_memory_32(unsigned address, unsigned value)
{
    if (!output_write(address, value, 4))
        flat_ram_write32(address, value);
}
