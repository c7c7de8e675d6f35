// state_test.cpp - save states of a booted machine: a machine saved and loaded continues exactly
// as it would have, the call counts stay with the process, and every malformed or foreign state
// is refused with its text and leaves the machine untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "system_fixture.h"

namespace {

// What a run must reproduce: the picture, both RAMs and the CPU registers.
struct Snapshot {
    Bytes frame, chip, slow;
    Cpu cpu;
};

Snapshot snapshot(const Machine *m) {
    auto bytes = [](const void *p, size_t n) {
        const auto *b = static_cast<const uint8_t *>(p);
        return Bytes(b, b + n);
    };
    return {bytes(m->frame, sizeof m->frame), bytes(m->chip, sizeof m->chip), bytes(m->slow, sizeof m->slow), m->cpu};
}

// The same keys and clicks at the same frames after the save point, so that both runs do work.
void run_with_input(Machine *m) {
    for (int i = 0; i < 40 && !m->fatal; i++) {
        if (i % 10 == 3) amiga_key(m, 0x20 + i / 10, 0);
        if (i % 10 == 4) amiga_key(m, 0x20 + i / 10, 1);
        if (i % 10 == 6) amiga_mouse(m, 7, -3, i % 20 == 6, 0);
        amiga_run_frame(m);
    }
}

Bytes save(const Machine *m) {
    Bytes state(state_size());
    EXPECT_EQ(state_save(m, state.data()), state.size());
    return state;
}

Machine *booted_window() {
    Machine *m = boot_disk(DISK, "screen window\n");
    EXPECT_TRUE(run_until(m, [] { return printed("ready"); })) << m->fatal_text << log_text();
    run_frames(m, 7); // an odd moment, mid-way between inputs
    return m;
}

} // namespace

TEST(State, ALoadedMachineContinuesExactlyAsTheSavedOneDid) {
    Machine *m = booted_window();
    Bytes state = save(m);
    run_with_input(m);
    Snapshot first = snapshot(m);
    std::vector<std::string> first_lines = console_lines();

    uint32_t calls = m->hle.lvo_calls[4][198 / 6]; // intuition's OpenScreen, made before the save
    ASSERT_EQ(state_load(m, state.data(), state.size()), nullptr);
    EXPECT_EQ(m->hle.lvo_calls[4][198 / 6], calls) << "the call counts stay with the process";
    size_t before = console_lines().size();
    run_with_input(m);
    Snapshot second = snapshot(m);

    EXPECT_FALSE(m->fatal) << m->fatal_text;
    EXPECT_TRUE(first.frame == second.frame) << "frame buffers differ";
    EXPECT_TRUE(first.chip == second.chip) << "chip RAM differs";
    EXPECT_TRUE(first.slow == second.slow) << "slow RAM differs";
    EXPECT_EQ(std::memcmp(&first.cpu, &second.cpu, sizeof first.cpu), 0) << "CPU registers differ";
    // The program printed the same messages after the load as after the save.
    const std::vector<std::string> lines = console_lines();
    std::vector<std::string> after(lines.begin() + long(before), lines.end());
    std::vector<std::string> first_after(first_lines.end() - long(after.size()), first_lines.end());
    EXPECT_FALSE(after.empty());
    EXPECT_EQ(after, first_after);
}

TEST(State, MalformedAndForeignStatesAreRefusedAndChangeNothing) {
    Machine *m = booted_window();
    const Bytes good = save(m);
    auto edited = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    // Offsets: the header is 44 bytes, then 12-byte names and 4-byte lengths before each section.
    const size_t chip = 44, slow = chip + 16 + AMIGA_CHIP_SIZE, cpu = slow + 16 + AMIGA_SLOW_SIZE;
    size_t hle = 44;
    for (const char *name : {"chip", "slow", "cpu", "cycles", "insns", "done", "frame_count", "copper", "denise",
                             "blit", "paula", "cia_a", "cia_b", "floppy"}) {
        ASSERT_EQ(std::string(reinterpret_cast<const char *>(good.data() + hle)), name);
        hle += 16 + (good[hle + 12] | good[hle + 13] << 8 | good[hle + 14] << 16 | size_t(good[hle + 15]) << 24);
    }
    const struct {
        const char *what;
        Bytes state;
        const char *text;
    } cases[] = {
        {"43 bytes", Bytes(good.begin(), good.begin() + 43), "not an Orvandexis state"},
        {"another magic", edited([](Bytes &b) { b[6] = 'X'; }), "not an Orvandexis state"},
        {"version 2", edited([](Bytes &b) { b[8] = 2; }), "written in another state format"},
        {"another disk in role 0", edited([](Bytes &b) { b[12] ^= 1; }), "state was saved with different disk images"},
        {"a disk in role 1", edited([](Bytes &b) { b[16] = 1; }), "state was saved with different disk images"},
        {"one byte more", edited([](Bytes &b) { b.push_back(0); }), "truncated or oversized"},
        {"one byte less", Bytes(good.begin(), good.end() - 1), "truncated or oversized"},
        {"cut inside a section head", Bytes(good.begin(), good.begin() + long(slow) + 10), "truncated or oversized"},
        {"slow renamed", edited([&](Bytes &b) { b[slow] = 'S'; }), "the slow section does not match this build"},
        {"cpu longer", edited([&](Bytes &b) { b[cpu + 12]++; }), "the cpu section does not match this build"},
        {"hle shorter", edited([&](Bytes &b) { b[hle + 12]--; }), "the hle section does not match this build"},
    };
    Snapshot before = snapshot(m);
    for (const auto &c : cases) {
        const char *text = state_load(m, c.state.data(), c.state.size());
        EXPECT_STREQ(text ? text : "(loaded)", c.text) << c.what;
    }
    Snapshot after = snapshot(m);
    EXPECT_TRUE(before.chip == after.chip && before.frame == after.frame) << "a refused state changed the machine";
}
