// denise_bench.cpp - frames per second of the display chips on a typical game screen: five
// low-resolution planes, eight 32-row sprites and a copper list that loads the display registers,
// the sprite pointers and the palette every frame and changes COLOR00 on 64 lines. The frame is
// run with the CPU stopped (the chipset advances a whole line at a time), with the CPU in a busy
// loop (the chipset is caught up before every instruction, in stretches of a few pixels), and with
// the same busy loop over a blank display, which isolates the interpreter's share.
#include <chrono>
#include <cstdio>
#include <vector>

#include "amiga.h"

namespace {

Machine machine;

constexpr uint32_t LIST = 0x10000, PLANES = 0x20000, SPRITES = 0x40000, CODE = 0x1000;
constexpr uint32_t PLANE_SIZE = 40 * 256;

void poke(Machine *m, uint32_t a, uint16_t v) { mem_chip_write16(m, a, v); }

// Builds the screen, its copper list and the sprites, and starts the CPU on `code`.
void set_up(Machine *m, const std::vector<uint16_t> &code, bool display) {
    amiga_init(m);
    uint32_t seed = 12345;
    for (uint32_t a = PLANES; a < PLANES + 5 * PLANE_SIZE; a += 2) {
        seed = seed * 1103515245 + 12345;
        poke(m, a, uint16_t(seed >> 16));
    }
    for (uint32_t n = 0; n < 8; n++) {
        uint32_t a = SPRITES + n * 0x100;
        uint16_t vstart = uint16_t(0x40 + 20 * n);
        poke(m, a, uint16_t(vstart << 8 | (0x50 + 16 * n)));
        poke(m, a + 2, uint16_t((vstart + 32) << 8));
        for (uint32_t row = 0; row < 32; row++) {
            poke(m, a + 4 + 4 * row, uint16_t(0xF00F ^ (row * 0x1111)));
            poke(m, a + 6 + 4 * row, uint16_t(0x0FF0 | row));
        }
        poke(m, a + 4 + 4 * 32, 0);
        poke(m, a + 6 + 4 * 32, 0);
    }

    std::vector<uint16_t> list = {0x08E, 0x2C81, 0x090, 0x2CC1, 0x092, 0x0038, 0x094, 0x00D0,
                                  0x100, 0x5200, 0x102, 0x0000, 0x104, 0x0024, 0x108, 0x0000,
                                  0x10A, 0x0000, 0x10C, 0x0011};
    for (uint32_t k = 0; k < 5; k++) {
        uint32_t pt = PLANES + k * PLANE_SIZE;
        list.insert(list.end(), {uint16_t(0x0E0 + 4 * k), uint16_t(pt >> 16), uint16_t(0x0E2 + 4 * k), uint16_t(pt)});
    }
    for (uint32_t n = 0; n < 8; n++) {
        uint32_t pt = SPRITES + n * 0x100;
        list.insert(list.end(), {uint16_t(0x120 + 4 * n), uint16_t(pt >> 16), uint16_t(0x122 + 4 * n), uint16_t(pt)});
    }
    for (uint16_t c = 0; c < 32; c++) list.insert(list.end(), {uint16_t(0x180 + 2 * c), uint16_t(c * 0x0421 & 0xFFF)});
    for (uint16_t line = 0x60; line < 0xA0; line++) list.insert(list.end(), {uint16_t(line << 8 | 0x07), 0xFFFE, 0x180, line});
    list.insert(list.end(), {0xFFFF, 0xFFFE});
    for (size_t i = 0; i < list.size(); i++) poke(m, LIST + 2 * uint32_t(i), list[i]);

    custom_write(m, 0x080, LIST >> 16, 0);
    custom_write(m, 0x082, LIST & 0xFFFF, 0);
    if (display) custom_write(m, 0x096, 0x8000 | 0x0200 | 0x0100 | 0x0080 | 0x0020, 0);

    for (size_t i = 0; i < code.size(); i++) poke(m, CODE + 2 * uint32_t(i), code[i]);
    interp_init(m);
    m->cpu.pc = CODE;
    m->cpu.sr = 0x2700;
    m->cpu.a[7] = 0x80000;
}

void measure(const char *name, const std::vector<uint16_t> &code, bool display) {
    Machine *m = &machine;
    set_up(m, code, display);
    for (int i = 0; i < 10; i++) amiga_run_frame(m); // warm up
    const int frames = 500;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; i++) amiga_run_frame(m);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-34s %8.1f frames/s  %6.3f ms/frame\n", name, frames / seconds, 1000 * seconds / frames);
}

} // namespace

int main() {
    const std::vector<uint16_t> stopped = {0x4E72, 0x2700, 0x60FA}; // stop #$2700; bra.s stop
    const std::vector<uint16_t> busy = {0x5280, 0x60FC};            // addq.l #1,d0; bra.s
    std::printf("denise_bench: 5 lores planes, 8 sprites, copper list of %d lines of colour changes\n", 64);
    measure("CPU stopped, display on", stopped, true);
    measure("CPU busy loop, display on", busy, true);
    measure("CPU busy loop, display off", busy, false);
    return machine.fatal ? 1 : 0;
}
