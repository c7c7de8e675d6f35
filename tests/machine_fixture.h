// machine_fixture.h - the machine that machine-level tests drive: one record with a log collector,
// 68k programs assembled at build time and loaded at 0x1000 (the test target defines
// PROGRAM_PREFIX, the folder and name prefix of its programs), frames, and host-side register
// writes and clock moves.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "amiga.h"

inline Machine machine;
inline std::vector<std::string> log_lines;

inline void fixture_collect(const char *text) { log_lines.emplace_back(text); }

// A cleared machine whose log lines are collected.
inline Machine *fresh() {
    amiga_init(&machine);
    machine.log_fn = fixture_collect;
    log_lines.clear();
    return &machine;
}

// Copies the program <name> into memory at `address`; false (and a test failure) when missing.
inline bool load_program(Machine *m, const char *name, uint32_t address = 0x1000, size_t max = 0x10000) {
    std::string path = std::string(PROGRAM_PREFIX) + name + ".bin";
    FILE *f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    if (!f) return false;
    size_t n = std::fread(mem_ram_span(m, address, uint32_t(max)), 1, max, f);
    std::fclose(f);
    EXPECT_GT(n, 0u) << path;
    return n > 0;
}

// A fresh machine running the program <name> at 0x1000 in supervisor mode, interrupts masked.
inline Machine *boot_program(const char *name) {
    Machine *m = fresh();
    load_program(m, name);
    interp_init(m);
    m->cpu.pc = 0x1000;
    m->cpu.sr = 0x2700;
    m->cpu.a[7] = 0x80000; // supervisor stack
    m->cpu.sp_other = 0x70000;
    return m;
}

inline void run_frames(Machine *m, int frames) {
    for (int i = 0; i < frames; i++)
        if (amiga_run_frame(m)) break;
}

// Runs the chipset alone (no CPU) `ticks` past the present.
inline void advance(Machine *m, uint64_t ticks) {
    m->cycles += ticks;
    sched_catch_up(m, m->cycles);
}

inline int log_count(const char *text) {
    int n = 0;
    for (const std::string &line : log_lines) n += line == text;
    return n;
}
inline bool logged(const char *text) { return log_count(text) > 0; }

// A custom register write as the CPU makes it, and a chip pointer pair (high word first).
inline void reg(Machine *m, uint32_t offset, uint16_t value) { custom_write(m, offset, value, 0); }
inline void reg_ptr(Machine *m, uint32_t offset, uint32_t address) {
    reg(m, offset, uint16_t(address >> 16));
    reg(m, offset + 2, uint16_t(address));
}
inline uint16_t peek(const Machine *m, uint32_t a) { return mem_chip16(m, a); }
inline void poke(Machine *m, uint32_t a, uint16_t v) { mem_chip_write16(m, a, v); }
