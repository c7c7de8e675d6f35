// disk.h - the floppy disk controller and the drives' mechanics.
#pragma once

#include <cstdint>

struct Machine;

struct Floppy {
    uint32_t dskpt;
    uint16_t dsklen, dsksync;
};

void disk_write_reg(Machine *m, uint32_t offset, uint16_t value, int from_copper);
void disk_line(Machine *m);
