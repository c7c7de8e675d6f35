// blitpaula_bench.cpp - the blitter's and Paula's speed on the machine record:
//   - blitter: millions of words per second for the common area blits (copy, cookie-cut, clear,
//     fill, a minterm evaluated at run time) and millions of pixels per second for lines;
//   - Paula: emulated seconds of audio per host second, idle and with four channels playing,
//     stepped one scan line (227 colour clocks) at a time as the scheduler does.
//
//   blitpaula_bench [--repeat N]     best of N timings for each load (default 3)
#include "amiga.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

Machine machine;

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void reg(Machine *m, uint32_t offset, uint16_t value) { custom_write(m, offset, value, 0); }

void reg_ptr(Machine *m, uint32_t offset, uint32_t address) {
    reg(m, offset, uint16_t(address >> 16));
    reg(m, offset + 2, uint16_t(address));
}

struct BlitLoad {
    const char *name;
    uint16_t con0, con1;
    unsigned rows, words; // one blit; a line uses rows as its pixel count
};

// Bitplanes of 40 bytes a row: sources at 0x40000 and 0x60000, background 0x80000, target 0xA0000.
const BlitLoad blitpaula_loads[] = {
    {"copy A->D shifted, 320x200 plane", 0x49F0, 0, 200, 20},
    {"cookie-cut ABCD shifted, 64x32 bob", 0x4FCA, 0x4000, 32, 5},
    {"clear D, 320x256 plane", 0x0100, 0, 256, 20},
    {"fill descending A->D, 320x200", 0x09F0, BLT_DESC | BLT_IFE, 200, 20},
    {"ABCD minterm 0x6C at run time, 320x200", 0x4F6C, 0x4000, 200, 20},
    {"line, 320 pixels x-major", 0x0BCA, BLT_LINE | BLT_SUD | BLT_SIGN, 320, 2},
};

void setup_blit(Machine *m, const BlitLoad &l) {
    bool desc = l.con1 & BLT_DESC;
    uint32_t last = (l.rows - 1) * 40 + (l.words - 1) * 2;
    uint32_t offset = desc ? last : 0;
    uint16_t mod = uint16_t(40 - 2 * l.words);
    reg(m, 0x040, l.con0);
    reg(m, 0x042, l.con1);
    reg(m, 0x044, 0xFFFF);
    reg(m, 0x046, 0xFFF0);
    if (l.con1 & BLT_LINE) { // 319 across and 100 down
        reg(m, 0x074, 0x8000);
        reg(m, 0x072, 0xFFFF);
        reg(m, 0x064, uint16_t(4 * (100 - 319)));
        reg(m, 0x062, 4 * 100);
        reg(m, 0x060, 40);
        reg(m, 0x066, 40);
        reg_ptr(m, 0x050, uint16_t(4 * 100 - 2 * 319));
        reg_ptr(m, 0x048, 0xA0000);
        reg_ptr(m, 0x054, 0xA0000);
        return;
    }
    reg_ptr(m, 0x050, 0x40000 + offset);
    reg_ptr(m, 0x04C, 0x60000 + offset);
    reg_ptr(m, 0x048, 0x80000 + offset);
    reg_ptr(m, 0x054, 0xA0000 + offset);
    for (uint32_t r = 0x060; r <= 0x066; r += 2) reg(m, r, mod);
}

void bench_blits(int repeat) {
    Machine *m = amiga_init(&machine);
    for (uint32_t a = 0x40000; a < 0xA0000; a += 2) mem_chip_write16(m, a, uint16_t(a * 2654435761u >> 13));
    reg(m, 0x096, 0x8240);
    for (const BlitLoad &l : blitpaula_loads) {
        bool line = l.con1 & BLT_LINE;
        uint16_t size = uint16_t((l.rows & 1023) << 6 | (l.words & 63));
        double best = 0;
        for (int r = 0; r < repeat; r++) {
            double start = now_seconds(), elapsed = 0;
            unsigned n = 0;
            while (elapsed < 0.2) {
                for (int i = 0; i < 64; i++, n++) {
                    setup_blit(m, l);
                    reg(m, 0x058, size);
                }
                elapsed = now_seconds() - start;
            }
            double rate = n / elapsed;
            if (rate > best) best = rate;
        }
        double units = best * (line ? l.rows : l.rows * l.words) / 1e6;
        std::printf("blitter  %-42s %8.1f M%s/s  (%.0f blits/s)\n", l.name, units,
                    line ? "pixels" : "words", best);
    }
}

void bench_audio(int repeat) {
    const double emulated = 20; // seconds of emulated time per timing
    const uint32_t line_clocks = SCHED_LINE_TICKS / 2;
    for (int playing = 0; playing <= 1; playing++) {
        double best = 0;
        for (int r = 0; r < repeat; r++) {
            Machine *m = amiga_init(&machine);
            for (uint32_t a = 0x30000; a < 0x38000; a += 2) mem_chip_write16(m, a, uint16_t(a * 40503u));
            const uint16_t periods[4] = {124, 214, 320, 428};
            for (uint32_t c = 0; c < 4; c++) {
                uint32_t base = 0x0A0 + 16 * c;
                reg_ptr(m, base, 0x30000 + 0x2000 * c);
                reg(m, base + 4, 0x1000);
                reg(m, base + 6, periods[c]);
                reg(m, base + 8, 64);
            }
            if (playing) reg(m, 0x096, 0x820F);
            uint64_t lines = uint64_t(emulated * PAULA_COLOUR_CLOCKS / line_clocks);
            double start = now_seconds();
            for (uint64_t i = 0; i < lines; i++) paula_audio_run(m, line_clocks);
            double elapsed = now_seconds() - start;
            double rate = emulated / elapsed;
            if (rate > best) best = rate;
        }
        std::printf("paula    %-42s %8.1f emulated s/s  (%.2f ns per colour clock)\n",
                    playing ? "four channels playing" : "no channel playing", best,
                    1e9 / (best * PAULA_COLOUR_CLOCKS));
    }
}

} // namespace

int main(int argc, char **argv) {
    int repeat = 3;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
            repeat = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: blitpaula_bench [--repeat N]\n");
            return 2;
        }
    }
    if (repeat < 1) repeat = 1;
    bench_blits(repeat);
    bench_audio(repeat);
    return 0;
}
