// paula.h - Paula: interrupt and DMA words, port inputs, audio channels and output.
#pragma once

#include <cstdint>

struct Machine;

struct Paula {
    uint16_t intena, intreq, dmacon, adkcon, potgo;
    uint16_t mouse_x, mouse_y; // 8-bit counters
    uint8_t mouse_left, mouse_right;
    uint8_t joy[2];            // per port: bit 0 up, 1 down, 2 left, 3 right, 4 fire, 5 second fire
    uint8_t audio_tick_carry;  // the odd tick not yet turned into a colour clock
};

void paula_audio_run(Machine *m, uint32_t colour_clocks);
void paula_dmacon_changed(Machine *m, uint16_t old_dmacon);
void paula_audio_write(Machine *m, int channel, uint32_t reg, uint16_t value);
