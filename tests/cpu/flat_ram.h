// flat_ram.h - the conformance tests' memory behind the interpreter's callbacks: 16 MB of flat RAM
// on the 68EC020's 24-bit bus, and the output convention of programs run on it.
//
// A program prints by writing a byte to FLAT_RAM_PUTCHAR and ends by writing a long to
// FLAT_RAM_EXIT (its exit code or result); neither write reaches RAM.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t FLAT_RAM_SIZE = 1u << 24;
constexpr uint32_t FLAT_RAM_EXIT = 0xF00000;
constexpr uint32_t FLAT_RAM_PUTCHAR = 0xF00004;
constexpr size_t FLAT_RAM_OUTPUT_MAX = 1 << 16;

struct FlatRamOutput {
    bool exited;
    uint32_t exit_value;
    size_t length;
    char text[FLAT_RAM_OUTPUT_MAX];
};

extern uint8_t flat_ram[FLAT_RAM_SIZE];
extern FlatRamOutput flat_ram_output;

uint32_t flat_ram_read32(uint32_t address);
void flat_ram_write32(uint32_t address, uint32_t value);
void flat_ram_write16(uint32_t address, uint32_t value);
