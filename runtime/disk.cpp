// disk.cpp - the floppy disk controller. Registers are not served yet.
#include "amiga.h"

void disk_write_reg(Machine *, uint32_t, uint16_t, int) {}
void disk_line(Machine *) {}
