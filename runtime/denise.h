// denise.h - Denise: display and sprite state and entry points.
#pragma once

#include <cstdint>

struct Machine;

struct Denise {
    uint8_t short_frame; // the frame being shown is a short field (interlace)
};

void denise_begin_frame(Machine *m);
void denise_begin_line(Machine *m, uint32_t line);
void denise_render_to(Machine *m, uint32_t hpos);
void denise_end_line(Machine *m);
void denise_write(Machine *m, uint32_t offset, uint16_t value);
