// machine_bench.cpp - the whole machine's speed, headless: frames per second of the A1200 running
// guests of its own, as multiples of real time (49.92 frames/s), with the instructions the machine
// executes per second beside the bare interpreter's on the same register loop.
//
//   machine_bench [--repeat N] [--guest G]     best of N timings (default 3) of each guest, or
//                                              of guest G (1-5) alone
//
// Guests 1-3 (flat images loaded at 0x1000, see their sources): a register loop with DMA and
// interrupts off; a game screen (five planes, a copper gradient, eight sprites, a blit per frame,
// four audio channels) under the same register loop; and the same screen with the CPU parked in
// STOP between vertical blanks. Guests 4 and 5 are the demo disk set booted through the system
// as the front end boots it: a fixed number of frames on its title, then on its first table with
// the ball launched and the flippers kept busy. The bare figure steps the interpreter one
// instruction per call on the register loop, through the machine's own memory map but without
// the frame loop. Times are the process's CPU time, which other work on the host disturbs less
// than the wall clock.
//
// The rewind history is timed on the two demo guests: the same frames with a capture after each,
// the capture's own time per frame on the monotonic clock (cheaper to read around each call than
// the CPU time; the best of the runs, also as a share of a frame's emulation without it), the
// history's bytes per second of play, and what 60 seconds of it take with the copy of the last
// frame.
#include "ahead.h"
#include "amiga.h"
#include "flat_image.h"
#include "m68k.h"
#include "rewind.h"

#include <sys/resource.h>

#include <chrono>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

Machine machine;
Rewind history;

constexpr double REAL_FRAMES_PER_SECOND = 7093790.0 / SCHED_FRAME_TICKS;
constexpr int WARM_UP_FRAMES = 25; // the guests set their screens up in the first few
constexpr double MIN_SECONDS = 0.5;
constexpr uint64_t BARE_INSTRUCTIONS = 30000000;

struct Guest {
    const char *name;
    const char *image;
};

const Guest machine_guests[] = {
    {"register loop, no display", MACHINE_BENCH_DIR "/machine_regloop"},
    {"screen, copper, sprites, blit, audio", MACHINE_BENCH_DIR "/machine_display"},
    {"CPU parked in STOP, screen on", MACHINE_BENCH_DIR "/machine_parked"},
};

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A fresh machine with the guest at 0x1000, entered in supervisor mode with interrupts masked.
Machine *start(const std::vector<uint8_t> &image, uint32_t entry) {
    Machine *m = amiga_init(&machine);
    std::memcpy(mem_ram_span(m, 0x1000, uint32_t(image.size())), image.data(), image.size());
    interp_init(m);
    m->cpu.pc = entry;
    m->cpu.sr = 0x2700;
    m->cpu.a[7] = 0x80000;
    m->cpu.sp_other = 0x70000;
    return m;
}

struct Timing {
    double frames_per_second, mips;
    double capture_us, bytes_per_second, copy_bytes; // with the rewind history
};

Timing time_frames(const std::vector<uint8_t> &image, uint32_t entry) {
    Machine *m = start(image, entry);
    for (int i = 0; i < WARM_UP_FRAMES; i++) amiga_run_frame(m);
    uint64_t insns = m->insns;
    int frames = 0;
    double t0 = cpu_seconds(), elapsed = 0;
    while (elapsed < MIN_SECONDS && !m->fatal) {
        for (int i = 0; i < 50; i++, frames++) amiga_run_frame(m);
        elapsed = cpu_seconds() - t0;
    }
    return {frames / elapsed, double(m->insns - insns) / elapsed / 1e6, 0, 0, 0};
}

// ---- The demo disk set.

constexpr uint32_t DEMO_TITLE_FRAME = 150, DEMO_TABLE_FRAME = 200, DEMO_FRAMES = 1000;
constexpr int KEY_RETURN = 0x44, KEY_F1 = 0x50, KEY_LEFT_SHIFT = 0x60, KEY_RIGHT_SHIFT = 0x61;

std::vector<uint8_t> demo_disks[5], demo_disk1_copy;

bool demo_read_disks() {
    for (int role = 0; role < 5; role++) {
        demo_disks[role].clear();
        std::string path = std::string(DEMO_DISKS) + "/bolt" + std::to_string(role + 1) + ".adf";
        if (!flat_image_read_file(path, demo_disks[role]) || demo_disks[role].size() != AMIGA_DISK_SIZE) return false;
    }
    return true;
}

void demo_run_to(Machine *m, uint32_t frame) {
    while (m->frame_count < frame && !m->fatal) amiga_run_frame(m);
}

// Disk 1 through a writable copy in DF0, Disks 2-4 in DF1-DF3, booted and run to the title; with
// `table`, F1 starts the first table.
Machine *demo_start(bool table) {
    Machine *m = amiga_init(&machine);
    demo_disk1_copy = demo_disks[0];
    amiga_attach(m, 0, demo_disks[0].data(), demo_disk1_copy.data());
    for (int role = 1; role < 5; role++) amiga_attach(m, role, demo_disks[role].data(), nullptr);
    for (int drive = 0; drive < 4; drive++) amiga_insert(m, drive, drive);
    if (amiga_boot(m)) return m;
    demo_run_to(m, DEMO_TITLE_FRAME);
    if (table) {
        amiga_key(m, KEY_F1, 0);
        amiga_run_frame(m);
        amiga_key(m, KEY_F1, 1);
        demo_run_to(m, DEMO_TABLE_FRAME);
    }
    return m;
}

Ahead ahead;

// DEMO_FRAMES frames; in play, Return every 100 frames (a ball served is launched) and a flipper
// every 9, alternating, each key held for one frame. With `rewind`, the history captures every
// frame, its first capture (the whole state) made before the timing; with `frames_ahead`, the
// picture is run that far ahead after each frame (the frames counted are the true ones).
Timing time_demo(bool play, bool rewind, int frames_ahead = 0) {
    Machine *m = demo_start(play);
    if (rewind) rewind_capture(&history, m);
    const size_t copy_bytes = rewind_bytes(&history);
    uint64_t insns = m->insns;
    double t0 = cpu_seconds(), capturing = 0;
    for (uint32_t i = 0; i < DEMO_FRAMES && !m->fatal; i++) {
        const int flipper = i / 9 % 2 ? KEY_RIGHT_SHIFT : KEY_LEFT_SHIFT;
        const int key = !play ? 0 : i % 100 == 0 ? KEY_RETURN : i % 9 == 0 ? flipper : 0;
        if (key) amiga_key(m, key, 0);
        amiga_run_frame(m);
        if (frames_ahead) ahead_run(&ahead, m, frames_ahead);
        if (key) amiga_key(m, key, 1);
        if (rewind) {
            const auto c0 = std::chrono::steady_clock::now();
            rewind_capture(&history, m);
            capturing += std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
        }
    }
    double elapsed = cpu_seconds() - t0;
    Timing t{DEMO_FRAMES / elapsed, double(m->insns - insns) / elapsed / 1e6, 0, 0, 0};
    if (rewind) {
        const double held = rewind_frames(&history) / REAL_FRAMES_PER_SECOND;
        t.capture_us = capturing / DEMO_FRAMES * 1e6;
        t.bytes_per_second = double(rewind_bytes(&history) - copy_bytes) / held;
        t.copy_bytes = double(copy_bytes);
        rewind_clear(&history);
    }
    return t;
}

// Run-ahead's copy of the machine out and back in, on the table in play: microseconds for each.
double time_state_copy() {
    Machine *m = demo_start(true);
    constexpr int COPIES = 500;
    double t0 = cpu_seconds();
    for (int i = 0; i < COPIES; i++) {
        state_copy_out(m, ahead.snapshot);
        state_copy_in(m, ahead.snapshot);
    }
    return (cpu_seconds() - t0) / (2 * COPIES) * 1e6;
}

// The bare interpreter: one m68k_execute(1) per instruction, nothing else.
double time_bare(const std::vector<uint8_t> &image, uint32_t entry) {
    start(image, entry);
    m68k_set_reg(M68K_REG_SR, 0x2700);
    m68k_set_reg(M68K_REG_ISP, 0x80000);
    m68k_set_reg(M68K_REG_PC, entry);
    double t0 = cpu_seconds();
    for (uint64_t i = 0; i < BARE_INSTRUCTIONS; i++) m68k_execute(1);
    return double(BARE_INSTRUCTIONS) / (cpu_seconds() - t0) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    int repeat = 3, only = 0;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
            repeat = std::atoi(argv[++i]) > 0 ? std::atoi(argv[i]) : 1;
        } else if (!std::strcmp(argv[i], "--guest") && i + 1 < argc && std::atoi(argv[i + 1]) >= 1 &&
                   std::atoi(argv[i + 1]) <= 5) {
            only = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: machine_bench [--repeat N] [--guest G]\n");
            return 2;
        }
    }
    std::printf("%-38s %10s %8s %13s %10s\n", "machine, headless", "frames/s", "x real", "machine MIPS",
                "bare MIPS");
    for (const Guest &g : machine_guests) {
        if (only && only != &g - machine_guests + 1) continue;
        std::vector<uint8_t> image;
        uint32_t entry = 0;
        if (!flat_image_load(std::string(g.image) + ".bin", std::string(g.image) + ".elf", image, entry)) {
            std::printf("%-38s skipped: %s.bin is missing\n", g.name, g.image);
            continue;
        }
        Timing best{};
        double bare = 0;
        bool register_loop = &g == &machine_guests[0];
        for (int r = 0; r < repeat; r++) {
            Timing t = time_frames(image, entry);
            if (machine.fatal) {
                std::printf("%-38s stopped: %s\n", g.name, machine.fatal_text);
                return 1;
            }
            if (t.frames_per_second > best.frames_per_second) best = t;
            if (register_loop) {
                double b = time_bare(image, entry);
                bare = b > bare ? b : bare;
            }
        }
        std::printf("%-38s %10.1f %8.1f %13.1f", g.name, best.frames_per_second,
                    best.frames_per_second / REAL_FRAMES_PER_SECOND, best.mips);
        if (register_loop)
            std::printf(" %10.1f  (machine at %.0f%% of bare)", bare, 100 * best.mips / bare);
        std::printf("\n");
    }
    const char *const demo_rows[2] = {"demo: title screen", "demo: table in play"};
    bool have_disks = demo_read_disks();
    if (rewind_init(&history, 60) < 0) {
        std::printf("no memory for the rewind history\n");
        return 1;
    }
    Timing demo_best[2][2] = {}; // [play][rewind]
    for (int play = 0; play < 2; play++) {
        if (only && only != 4 + play) continue;
        if (!have_disks) {
            std::printf("%-38s skipped: %s/bolt1.adf to bolt5.adf are missing\n", demo_rows[play], DEMO_DISKS);
            continue;
        }
        for (int rewind = 0; rewind < 2; rewind++)
            for (int r = 0; r < repeat; r++) {
                Timing t = time_demo(play, rewind);
                if (machine.fatal) {
                    std::printf("%-38s stopped: %s\n", demo_rows[play], machine.fatal_text);
                    return 1;
                }
                Timing &best = demo_best[play][rewind];
                if (t.frames_per_second > best.frames_per_second) {
                    best.frames_per_second = t.frames_per_second;
                    best.mips = t.mips;
                }
                if (rewind && (best.capture_us == 0 || t.capture_us < best.capture_us)) {
                    best.capture_us = t.capture_us;
                    best.bytes_per_second = t.bytes_per_second;
                    best.copy_bytes = t.copy_bytes;
                }
            }
        const Timing &best = demo_best[play][0];
        std::printf("%-38s %10.1f %8.1f %13.1f\n", demo_rows[play], best.frames_per_second,
                    best.frames_per_second / REAL_FRAMES_PER_SECOND, best.mips);
    }
    if (have_disks && (!only || only >= 4)) {
        std::printf("\n%-38s %10s %8s %13s %10s\n", "rewind history captured every frame", "frames/s", "x real",
                    "capture us/f", "KB/s");
        for (int play = 0; play < 2; play++) {
            if (only && only != 4 + play) continue;
            const Timing &t = demo_best[play][1];
            std::printf("%-38s %10.1f %8.1f %13.2f %10.1f  (%.0f%% of a frame's emulation; %.0f s use %.1f MB)\n",
                        demo_rows[play], t.frames_per_second, t.frames_per_second / REAL_FRAMES_PER_SECOND,
                        t.capture_us, t.bytes_per_second / 1024, t.capture_us * demo_best[play][0].frames_per_second / 1e4,
                        60.0, (60 * t.bytes_per_second + t.copy_bytes) / (1 << 20));
        }
    }
    if (have_disks && (!only || only == 5) && ahead_init(&ahead) == 0) {
        std::printf("\n%-38s %10s %8s %13s\n", "run-ahead after every frame", "frames/s", "x real", "machine MIPS");
        for (int frames_ahead = 1; frames_ahead <= 3; frames_ahead++) {
            Timing best{};
            for (int r = 0; r < repeat; r++) {
                const Timing t = time_demo(true, false, frames_ahead);
                if (t.frames_per_second > best.frames_per_second) best = t;
            }
            char row[64];
            std::snprintf(row, sizeof row, "demo: table, run-ahead %d", frames_ahead);
            std::printf("%-38s %10.1f %8.1f %13.1f\n", row, best.frames_per_second,
                        best.frames_per_second / REAL_FRAMES_PER_SECOND, best.mips);
        }
        double best = 1e9;
        for (int r = 0; r < repeat; r++) best = std::min(best, time_state_copy());
        std::printf("%-38s %10.1f us each way (%zu bytes)\n", "demo: run-ahead's state copy", best, state_copy_size());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("(peak RSS of this harness: %.1f MB; real time is %.2f frames/s)\n", usage.ru_maxrss / 1024.0,
                REAL_FRAMES_PER_SECOND);
    return 0;
}
