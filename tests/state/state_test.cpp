// state_test.cpp - save states of a booted machine: a machine saved and loaded continues exactly
// as it would have, the call counts stay with the process, every malformed, foreign or damaged
// state is refused with its text and leaves the machine untouched, and a state of the format
// before this one still loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "state_file.h"
#include "system_fixture.h"

#include <zlib.h>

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

// The state's sections as the machine holds them, for "untouched" and "exactly as saved".
Bytes sections(const Machine *m) {
    Bytes b(state_copy_size());
    state_copy_out(m, b.data());
    return b;
}

TEST(State, MalformedAndForeignStatesAreRefusedAndChangeNothing) {
    Machine *m = booted_window();
    const Bytes good = save(m);
    // A change behind the checksum, made to fit again: what another build or a careful edit gives.
    auto edited = [&](auto change) {
        Bytes b = good;
        change(b);
        state_reseal(b);
        return b;
    };
    const size_t slow = state_section(good, "slow") - 16, cpu = state_section(good, "cpu") - 16,
                 hle = state_section(good, "hle") - 16;
    const Bytes as_format3 = edited([](Bytes &b) { b[8] = 3; }); // as another build of format 3 would be
    const Bytes format3(as_format3.begin(), as_format3.end() - 4);
    const struct {
        const char *what;
        Bytes state;
        const char *text;
    } cases[] = {
        {"43 bytes", Bytes(good.begin(), good.begin() + 43), "not an Orvandexis state"},
        {"another magic", edited([](Bytes &b) { b[6] = 'X'; }), "not an Orvandexis state"},
        {"version 2", edited([](Bytes &b) { b[8] = 2; }), "written in another state format"},
        {"version 5", edited([](Bytes &b) { b[8] = 5; }), "written by a newer version of the program"},
        {"another disk in role 0", edited([](Bytes &b) { b[12] ^= 1; }), "state was saved with different disk images"},
        {"a disk in role 1", edited([](Bytes &b) { b[16] = 1; }), "state was saved with different disk images"},
        {"one byte more, sealed", edited([](Bytes &b) { b.push_back(0); }), "truncated or oversized"},
        {"slow renamed", edited([&](Bytes &b) { b[slow] = 'S'; }), "the slow section does not match this build"},
        {"cpu longer", edited([&](Bytes &b) { b[cpu + 12]++; }), "the cpu section does not match this build"},
        {"hle shorter", edited([&](Bytes &b) { b[hle + 12]--; }), "the hle section does not match this build"},
        {"format 3 with the sections of format 4", format3, "the cycles section does not match this build"},
    };
    const Bytes before = sections(m);
    for (const auto &c : cases) {
        const char *text = state_load(m, c.state.data(), c.state.size());
        EXPECT_STREQ(text ? text : "(loaded)", c.text) << c.what;
    }
    EXPECT_TRUE(before == sections(m)) << "a refused state changed the machine";
}

// Copies damaged on the way: a byte changed at the start, middle and end of every section and of
// its name and length, in the header and in the checksum; cut short anywhere; lengthened. Each is
// refused by its checksum before anything is looked at, and the machine plays on untouched.
TEST(State, DamagedCopiesAreRefusedByTheirChecksum) {
    Machine *m = booted_window();
    const Bytes good = save(m);
    struct Copy {
        std::string what;
        Bytes state;
        const char *text;
    };
    std::vector<Copy> copies;
    auto flipped = [&](size_t at, const std::string &what) {
        Bytes b = good;
        b[at] ^= 0x10;
        copies.push_back({what, b, "damaged (checksum mismatch)"});
    };
    for (size_t at : {size_t(8), size_t(10), size_t(12), size_t(43), good.size() - 1})
        flipped(at, "header or checksum byte " + std::to_string(at));
    for (const StateField &f : state_fields) {
        const size_t data = state_section(good, f.name);
        ASSERT_NE(data, 0u) << f.name;
        flipped(data - 16, std::string(f.name) + "'s name");
        flipped(data - 4, std::string(f.name) + "'s length");
        for (size_t at : {size_t(0), f.size / 2, f.size - 1})
            flipped(data + at, std::string(f.name) + " byte " + std::to_string(at));
    }
    for (size_t keep : {size_t(44), state_section(good, "hle") + 5, good.size() / 2, good.size() - 4, good.size() - 1})
        copies.push_back({"cut to " + std::to_string(keep), Bytes(good.begin(), good.begin() + long(keep)),
                          "truncated (the file is cut short)"});
    for (size_t extra : {size_t(1), size_t(4096)}) {
        Bytes b = good;
        b.resize(b.size() + extra, 0);
        copies.push_back({std::to_string(extra) + " bytes more", b, "oversized (extra bytes after the state)"});
    }
    run_frames(m, 3); // the machine has moved on since the save, so that a load would show
    const Bytes before = sections(m);
    for (const Copy &c : copies) {
        const char *text = state_load(m, c.state.data(), c.state.size());
        EXPECT_STREQ(text ? text : "(loaded)", c.text) << c.what;
    }
    EXPECT_TRUE(before == sections(m)) << "a refused state changed the machine";
    run_frames(m, 5);
    EXPECT_FALSE(m->fatal) << m->fatal_text;
}

// A state of format 3, written by the build before format 4 (fixtures/format3.sav.gz): the
// machine of tests/blitpaula/programs/audio.s after 25 frames, no disks, channel 0 playing a
// full-volume square wave and the program counting its AUD0 interrupts at 0x104. It loads with
// the sections it has as it has them and the newer ones at their start values, whatever the
// machine loading it held: so it plays on the same on a machine that was playing loudly with
// its vector base moved as on a fresh one.
TEST(State, AStateOfFormat3Loads) {
    Bytes old;
    gzFile file = gzopen(FORMAT3, "rb");
    ASSERT_TRUE(file) << FORMAT3;
    for (uint8_t chunk[65536];;) {
        const int n = gzread(file, chunk, sizeof chunk);
        if (n <= 0) break;
        old.insert(old.end(), chunk, chunk + n);
    }
    gzclose(file);
    ASSERT_EQ(old[8], 3);

    static Machine fresh_one, busy_one;
    auto load = [&](Machine *m) {
        EXPECT_STREQ(state_load(m, old.data(), old.size()), nullptr);
        const auto *record = reinterpret_cast<const uint8_t *>(m);
        for (const StateField &f : state_fields) {
            const size_t at = state_section(old, f.name);
            const bool held = f.since <= 3;
            EXPECT_EQ(at != 0, held) << f.name;
            if (held)
                EXPECT_EQ(std::memcmp(record + f.offset, old.data() + at, f.size), 0) << f.name << " as saved";
            else
                EXPECT_TRUE(std::all_of(record + f.offset, record + f.offset + f.size, [](uint8_t b) { return !b; }))
                    << f.name << " at its start";
        }
    };
    Machine *fresh = amiga_init(&fresh_one), *busy = amiga_init(&busy_one);
    interp_init(fresh);
    load(fresh);
    load(busy);
    run_frames(busy, 30);
    ASSERT_FALSE(busy->fatal) << busy->fatal_text;
    const uint32_t interrupts = mem_read32(busy, 0x104);
    EXPECT_GT(interrupts, 4264u + 30 * 170) << "the program counts on";
    EXPECT_NE(busy->audio_out.stage2[0], 0) << "it plays";
    busy->cpu_control.vbr = 0x40000;
    load(busy);

    run_frames(fresh, 10);
    run_frames(busy, 10);
    EXPECT_TRUE(sections(fresh) == sections(busy)) << "what the loading machine held showed through";
    EXPECT_FALSE(fresh->fatal) << fresh->fatal_text;
}
