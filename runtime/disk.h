// disk.h - the floppy disk controller and the four drives' mechanics: select, motor, step, side,
// the status lines, the index pulse and disk DMA reads of whole MFM tracks.
#pragma once

#include <cstdint>

struct Machine;

struct Floppy {
    uint32_t dskpt;       // 21-bit chip address, even
    uint16_t dsklen;      // as last stored
    uint16_t dsksync;
    uint8_t cylinder[4];  // head position of each drive, 0-79
    uint8_t motor[4];     // motor latched on
    uint8_t changed[4];   // disk-change latch: /CHNG reads low while set
    uint64_t revolution;  // last disk revolution seen by disk_line
};

// One revolution at 300 rpm, in ticks of the 7.09 MHz clock, carries this many MFM words.
inline constexpr uint32_t DISK_REVOLUTION_TICKS = 1418750;
inline constexpr uint32_t DISK_WORD_TICKS = 227;
inline constexpr uint32_t DISK_TRACK_WORDS = 6250;

void disk_write_reg(Machine *m, uint32_t offset, uint16_t value, int from_copper);
void disk_prb_changed(Machine *m, uint8_t old_levels, uint8_t new_levels);
uint8_t disk_status(const Machine *m); // /RDY, /TK0, /WPRO, /CHNG as bits 5-2, active low
void disk_line(Machine *m);
