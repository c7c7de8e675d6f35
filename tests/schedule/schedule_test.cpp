// schedule_test.cpp - the event-driven catch-up against the reference that catches the chipset up
// before every instruction. Each case runs on two machines in step, one in each mode: the other
// folders' 68k programs (display, copper, blitter, audio, CIA timers and keyboard, a raw disk
// loader, interrupts and STOP), a dos boot running its script, and this folder's programs: one
// that races every chip and one stopped by a fatal error in the middle of a slice. After every
// frame the frame buffer, chip and slow RAM, the audio ring, the CPU registers, the clock and the
// frame's log lines must be the same, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "amiga.h"
#include "disks/disk_image.h"

namespace {

// The two machines, and what each logged during the current frame.
Machine reference, evented;
std::vector<std::string> reference_log, evented_log;
void collect_reference(const char *text) { reference_log.emplace_back(text); }
void collect_evented(const char *text) { evented_log.emplace_back(text); }

Machine *fresh(Machine *m) {
    amiga_init(m);
    m->log_fn = m == &reference ? collect_reference : collect_evented;
    return m;
}

// A flat program from another test folder, entered at 0x1000 as the machine tests enter theirs.
void flat_program(Machine *m, const char *path) {
    fresh(m);
    Bytes image = read_file(std::string(TESTS_BINARY_DIR) + path);
    ASSERT_FALSE(image.empty()) << path;
    std::memcpy(mem_ram_span(m, 0x1000, uint32_t(image.size())), image.data(), image.size());
    interp_init(m);
    m->cpu.pc = 0x1000;
    m->cpu.sr = 0x2700;
    m->cpu.a[7] = 0x80000;
    m->cpu.sp_other = 0x70000;
}

// The first difference between the two machines after a frame, or "".
std::string difference(const Machine &r, const Machine &e) {
    auto first_byte = [](const void *a, const void *b, size_t n) {
        const uint8_t *x = static_cast<const uint8_t *>(a), *y = static_cast<const uint8_t *>(b);
        size_t i = 0;
        while (i < n && x[i] == y[i]) i++;
        return i;
    };
    auto at = [](const char *what, size_t offset) {
        char text[80];
        std::snprintf(text, sizeof text, "%s differs at byte 0x%zX", what, offset);
        return std::string(text);
    };
    if (size_t i = first_byte(r.chip, e.chip, sizeof r.chip); i < sizeof r.chip) return at("chip RAM", i);
    if (size_t i = first_byte(r.slow, e.slow, sizeof r.slow); i < sizeof r.slow) return at("slow RAM", i);
    if (size_t i = first_byte(r.frame, e.frame, sizeof r.frame); i < sizeof r.frame) return at("frame buffer", i);
    if (size_t i = first_byte(r.paula.ring, e.paula.ring, sizeof r.paula.ring); i < sizeof r.paula.ring)
        return at("audio ring", i);
    if (r.paula.frames_written != e.paula.frames_written) return "audio frames written";
    const Cpu &a = r.cpu, &b = e.cpu;
    if (std::memcmp(a.d, b.d, sizeof a.d) || std::memcmp(a.a, b.a, sizeof a.a) || a.sp_other != b.sp_other ||
        a.sr != b.sr || a.x != b.x || a.n != b.n || a.z != b.z || a.v != b.v || a.c != b.c || a.pc != b.pc ||
        a.stopped != b.stopped || a.ipl_seen != b.ipl_seen)
        return "CPU registers";
    if (r.cycles != e.cycles || r.insns != e.insns || r.done != e.done || r.frame_count != e.frame_count)
        return "clock";
    if (r.fatal != e.fatal || std::strcmp(r.fatal_text, e.fatal_text)) return "fatal error";
    if (reference_log != evented_log) return "log";
    return "";
}

struct Case {
    const char *name;
    std::function<void(Machine *)> set_up;
    int frames;
    std::function<void(Machine *, int)> before_frame; // host input; may be empty
    const char *fatal = "";                           // the error the run ends with
};

// Runs a case on both machines, the reference catching up before every instruction, and compares
// them after every frame. A fatal error ends the run (both machines must agree on it).
void run_case(const Case &c) {
    SCOPED_TRACE(c.name);
    c.set_up(fresh(&reference));
    c.set_up(fresh(&evented));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    reference.catch_up_every_insn = 1;
    EXPECT_EQ(difference(reference, evented), "") << "after setting up";
    for (int f = 0; f < c.frames && !reference.fatal; f++) {
        reference_log.clear();
        evented_log.clear();
        if (c.before_frame) c.before_frame(&reference, f);
        amiga_run_frame(&reference);
        if (c.before_frame) c.before_frame(&evented, f);
        amiga_run_frame(&evented);
        std::string d = difference(reference, evented);
        ASSERT_EQ(d, "") << "frame " << f << "; the reference is at PC 0x" << std::hex << reference.cpu.pc;
    }
}

TEST(Schedule, FlatProgramsMatchTheReference) {
    const Case cases[] = {
        {"a five-plane screen and its copper list",
         [](Machine *m) { flat_program(m, "/display/display_screen.bin"); }, 10, {}},
        {"COPJMP2 strobed by a read past line 255",
         [](Machine *m) {
             flat_program(m, "/display/display_wrap.bin");
             const uint16_t end[] = {0xFFFF, 0xFFFE};
             const uint16_t list2[] = {0x2C01, 0xFFFE, 0x0180, 0x00F0, 0xFFFF, 0xFFFE};
             for (uint32_t i = 0; i < 2; i++) mem_chip_write16(m, 0x10000 + 2 * i, end[i]);
             for (uint32_t i = 0; i < 6; i++) mem_chip_write16(m, 0x11000 + 2 * i, list2[i]);
             custom_write(m, 0x080, 0x0001, 0);
             custom_write(m, 0x082, 0x0000, 0);
             custom_write(m, 0x084, 0x0001, 0);
             custom_write(m, 0x086, 0x1000, 0);
         },
         4, {}},
        {"blits with BZERO and the BLIT interrupt",
         [](Machine *m) { flat_program(m, "/blitpaula/blitpaula_blit.bin"); }, 4, {}},
        {"an audio channel interrupting every block",
         [](Machine *m) { flat_program(m, "/blitpaula/blitpaula_audio.bin"); }, 20, {}},
        {"CIA-B timer A at level 6", [](Machine *m) { flat_program(m, "/ciadisk/ciadisk_exter.bin"); }, 30, {}},
        {"keys through CIA-A at level 2", [](Machine *m) { flat_program(m, "/ciadisk/ciadisk_kbd.bin"); }, 8,
         [](Machine *m, int frame) {
             if (frame != 2) return;
             amiga_key(m, 0x20, 0);
             amiga_key(m, 0x20, 1);
             amiga_key(m, 0x45, 0);
         }},
        {"a raw track loader with disk DMA",
         [](Machine *m) {
             flat_program(m, "/ciadisk/ciadisk_loader.bin");
             static const Bytes disk = read_file(BOOT_DISK);
             ASSERT_EQ(disk.size(), DISK_BYTES);
             amiga_attach(m, 0, disk.data(), nullptr);
             m->drive_role[0] = 0;
             m->floppy.cylinder[0] = 5;
             mem_write16(m, 0x200, 3);      // cylinder
             mem_write16(m, 0x202, 1);      // head
             mem_write16(m, 0x204, 6200);   // words
             mem_write16(m, 0x206, 0x1500); // MFMPREC, WORDSYNC, FAST
         },
         8, {}},
        {"a busy loop under vertical-blank interrupts",
         [](Machine *m) { flat_program(m, "/runtime/machine_irq3.bin"); }, 6, {}},
        {"STOP woken by the vertical blank", [](Machine *m) { flat_program(m, "/runtime/machine_stop.bin"); }, 6, {}},
        {"a fatal error in the middle of a slice",
         [](Machine *m) { flat_program(m, "/schedule/schedule_fatal.bin"); }, 3, {},
         "hardware disk DMA write (DSKLEN 0xC000) is not implemented"},
    };
    for (const Case &c : cases) {
        run_case(c);
        EXPECT_STREQ(reference.fatal_text, c.fatal) << c.name;
    }
}

TEST(Schedule, RaceWithEveryChipMatchesTheReference) {
    run_case({"the CPU racing every chip", [](Machine *m) { flat_program(m, "/schedule/schedule_race.bin"); }, 120, {}});
    EXPECT_FALSE(reference.fatal) << reference.fatal_text;
    // The race is only a test if its interrupts really came: the ring of interrupt entries, by
    // level (it has wrapped by now; unused entries are 0).
    std::vector<int> by_level(8);
    for (uint32_t a = 0x8000; a + 6 <= 0xF000; a += 6) by_level[mem_read16(&evented, a) >> 8 & 7]++;
    EXPECT_GT(by_level[2], 200) << "CIA-A timers";
    EXPECT_GT(by_level[3], 100) << "vertical blank, COPER and BLIT";
    EXPECT_GT(by_level[4], 1000) << "audio blocks";
    EXPECT_GT(by_level[6], 50) << "CIA-B timer B and TOD alarm";
    EXPECT_GT(mem_read32(&evented, 0x104), 100000u) << "main loop rounds";
}

TEST(Schedule, DosBootMatchesTheReference) {
    static Bytes boot_disk = read_file(BOOT_DISK), data_disk = read_file(DATA_DISK);
    static Bytes overlays[2];
    ASSERT_EQ(boot_disk.size(), DISK_BYTES);
    ASSERT_EQ(data_disk.size(), DISK_BYTES);
    run_case({"the dos boot and its script",
              [](Machine *m) {
                  Bytes &overlay = overlays[m == &evented];
                  overlay = data_disk;
                  amiga_attach(m, 0, boot_disk.data(), nullptr);
                  amiga_attach(m, 1, data_disk.data(), overlay.data());
                  amiga_insert(m, 0, 0);
                  amiga_insert(m, 1, 1);
                  ASSERT_EQ(amiga_boot(m), 0) << m->fatal_text;
              },
              300,
              [](Machine *m, int frame) { // Cancel the request for a missing volume: Left-Amiga B
                  if (frame != 10) return;
                  amiga_key(m, 0x66, 0);
                  amiga_key(m, 0x35, 0);
                  amiga_key(m, 0x35, 1);
                  amiga_key(m, 0x66, 1);
              }});
    EXPECT_EQ(std::string(reference.fatal_text).rfind("CLI: ", 0), 0u)
        << "the script ran to its end, not to " << reference.fatal_text;
    EXPECT_EQ(overlays[0], overlays[1]) << "the data disk as written";
}

} // namespace
