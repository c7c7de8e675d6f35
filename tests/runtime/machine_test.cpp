// machine_test.cpp - the machine spine: memory map, custom registers and interrupts, the beam
// scheduler, the interpreter binding and the frame loop, mostly through real 68k programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m68k.h"
#include "machine_fixture.h"

namespace {

uint32_t peek32(uint32_t a) { return mem_read32(&machine, a); }

} // namespace

TEST(MemoryMap, RamAndUnmappedSpace) {
    Machine *m = fresh();
    m->chip[0x10] = 0xAB;
    EXPECT_EQ(mem_read8(m, 0x01000010), 0xAB); // bits 31-24 are dropped
    mem_write32(m, 0xC00000, 0x01020304);
    EXPECT_EQ(m->slow[0], 1);
    EXPECT_EQ(mem_read32(m, 0xC00000), 0x01020304u);
    EXPECT_EQ(mem_read8(m, 0x200000), 0); // no chip mirror
    EXPECT_EQ(mem_read8(m, 0x300000), 0);
    EXPECT_EQ(mem_read8(m, 0x300FFF), 0); // same page: logged once
    EXPECT_EQ(mem_read8(m, 0x301000), 0);
    EXPECT_EQ(log_lines, (std::vector<std::string>{"read from unmapped 0x200000", "read from unmapped 0x300000",
                                                    "read from unmapped 0x301000"}));
    log_lines.clear();
    EXPECT_EQ(mem_read32(m, 0xF00000), 0u); // the HLE window reads silently
    EXPECT_TRUE(log_lines.empty());
    mem_write8(m, 0xF00010, 1);
    EXPECT_TRUE(logged("write to unmapped 0xF00010"));
    EXPECT_EQ(mem_ram(m, 0xC7FFFF), m->slow + AMIGA_SLOW_SIZE - 1);
    EXPECT_EQ(mem_ram(m, 0xC80000), nullptr);
}

TEST(MemoryMap, OddWordStraddlingChipEnd) {
    Machine *m = fresh();
    m->chip[0x1FFFFF] = 0x77;
    EXPECT_EQ(mem_read16(m, 0x1FFFFF), 0x7700);
    EXPECT_EQ(log_lines, (std::vector<std::string>{"word access at odd address 0x1FFFFF",
                                                    "read from unmapped 0x200000"}));
    mem_write32(m, 0x101, 0xA1B2C3D4); // later odd accesses are not logged again
    EXPECT_EQ(m->chip[0x101], 0xA1);
    EXPECT_EQ(m->chip[0x104], 0xD4);
    EXPECT_EQ(log_lines.size(), 2u);
}

TEST(MemoryMap, CustomWindowByteAndLongAccess) {
    Machine *m = fresh();
    mem_write16(m, 0xDFF09C, 0x8025);
    EXPECT_EQ(mem_read8(m, 0xDFF01F), 0x25); // INTREQR low byte
    EXPECT_EQ(mem_read8(m, 0xDFF01E), 0x00);
    mem_write8(m, 0xDFF09B, 0x80); // INTENA written as 0x8080
    EXPECT_EQ(m->paula.intena, 0x0080);
    mem_write8(m, 0xDFF09D, 0x20); // INTREQ 0x2020: a clear of bits 13 and 5
    EXPECT_EQ(m->paula.intreq, 0x0005);
    mem_write32(m, 0xDFF080, 0x00012345); // COP1LCH then COP1LCL
    EXPECT_EQ(m->copper.cop1lc, 0x012344u);
    mem_write16(m, 0xDFF288, 0); // the window repeats every 512 bytes: COPJMP1
    EXPECT_EQ(m->copper.pc, 0x012344u);
}

TEST(MemoryMap, CiaLanes) {
    Machine *m = fresh();
    mem_write8(m, 0xBFE201, 0x5A); // CIA-A register 2 (DDRA)
    mem_write8(m, 0xBFD200, 0x3C); // CIA-B register 2
    EXPECT_EQ(mem_read16(m, 0xBFE200), 0xFF5A); // the even lane's CIA-B is not selected (A13)
    EXPECT_EQ(mem_read8(m, 0xBFD200), 0x3C);
    mem_write8(m, 0xBFF201, 0x11); // A12 set: CIA-A not selected
    EXPECT_EQ(mem_read8(m, 0xBFE201), 0x5A);
    EXPECT_EQ(mem_read8(m, 0xBFF201), 0xFF);
}

TEST(MemoryMap, DmaLoadStopsAtNonRam) {
    Machine *m = fresh();
    uint8_t bytes[4] = {1, 2, 3, 4};
    mem_dma_load(m, 0x1FFFFE, bytes, 4);
    EXPECT_EQ(m->chip[0x1FFFFF], 2);
    EXPECT_TRUE(m->fatal);
    EXPECT_STREQ(m->fatal_text, "disk transfer to non-RAM address 0x200000");
    EXPECT_EQ(mem_chip16(m, 0x3FFFFF), 0x0102); // DMA pointers wrap inside 2 MB
}

TEST(Machine, HostInputsLogAndCrc) {
    Machine *m = fresh();
    for (int i = 0; i < 64; i++) amiga_key(m, i, 0);
    EXPECT_EQ(m->key_tail, 63u);
    EXPECT_EQ(m->keys[62], 62);
    amiga_key(m, 0x45, 1);
    EXPECT_EQ(m->key_tail, 63u);
    amiga_joystick(m, 1, 0x0F);
    EXPECT_EQ(m->paula.joy[1], 0);
    amiga_joystick(m, 0, 0x15);
    EXPECT_EQ(m->paula.joy[0], 0x15);
    amiga_mouse(m, 300, -1, 1, 0);
    EXPECT_EQ(m->paula.mouse_x, 44);
    EXPECT_EQ(m->paula.mouse_y, 255);
    EXPECT_EQ(m->paula.mouse_left, 1);
    amiga_fatal(m, "first %d", 1);
    amiga_fatal(m, "second");
    EXPECT_STREQ(m->fatal_text, "first 1");
    EXPECT_EQ(amiga_crc32("abc", 3), 0x352441C2u);
    EXPECT_EQ(amiga_crc32("", 0), 0u);
    log_lines.clear();
    for (uint32_t k = 0; k < 128; k++) amiga_log_once(m, 0x01000000 | k, "key %u", k);
    EXPECT_EQ(log_lines.size(), 128u);
    log_lines.clear();
    // Beyond 128 keys one notice, then nothing: a guest sweeping unmapped pages
    // must not print a line per access.
    for (uint32_t k = 128; k < 4096; k++) amiga_log_once(m, 0x01000000 | k, "key %u", k);
    amiga_log_once(m, 0x01000000 | 5, "key %u", 5u);
    EXPECT_EQ(log_lines, std::vector<std::string>{
                             "128 kinds of message logged; further new kinds are not shown"});
}

// The escaping at its edges: the first and last byte of each class, and a text cut to fit only
// at a whole escape, so that a cut never leaves half of one for the next text to complete.
TEST(Log, TextIsEscapedWholeForTheTerminal) {
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"\x1f \x20~\x7f\x80\x9f", "\\x1f  ~\\x7f\\x80\\x9f"},
        {"\xa0\xbf\xc0\xff", "\u00a0\u00bf\u00c0\u00ff"},
        {"\\x1b", "\\\\x1b"},
        {"a\\\\x", "a\\\\\\\\x"},
        {"DOS\\0 C:\\", "DOS\\0 C:\\"},
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto &c : cases) {
        char out[64];
        EXPECT_EQ(amiga_escape(out, sizeof out, c.bytes.data(), c.bytes.size()), c.text.size());
        EXPECT_EQ(out, c.text);
    }
    char out[8];
    EXPECT_EQ(amiga_escape(out, sizeof out, "ab\x1b\x1b", 4), 6u);
    EXPECT_STREQ(out, "ab\\x1b");
    EXPECT_EQ(amiga_escape(out, 1, "a", 1), 0u);
    EXPECT_STREQ(out, "");

    Machine *m = fresh();
    amiga_fatal(m, "Open(\"%s\")", std::string(200, '\n').c_str());
    const std::string fatal = m->fatal_text;
    EXPECT_EQ(fatal.size(), 6 + 126 * 4u);
    EXPECT_TRUE(fatal.ends_with("\\x0a")) << fatal;
}

TEST(Custom, InterruptLevels) {
    Machine *m = fresh();
    custom_write(m, 0x09A, 0xC020, 0);
    custom_write(m, 0x09C, 0x8020, 0);
    EXPECT_EQ(custom_ipl(m), 3);
    custom_write(m, 0x09A, 0x4000, 0);
    EXPECT_EQ(custom_ipl(m), 0);
    EXPECT_EQ(m->paula.intreq, 0x0020);
    struct Level {
        uint16_t requests;
        int level;
    } levels[] = {{0x0001, 1}, {0x0004, 1}, {0x0008, 2}, {0x0010, 3}, {0x0040, 3}, {0x0080, 4},
                  {0x0400, 4}, {0x0800, 5}, {0x1000, 5}, {0x2000, 6}, {0x2020, 6}, {0x4000, 0}};
    custom_write(m, 0x09A, 0xFFFF, 0);
    for (const Level &l : levels) {
        custom_write(m, 0x09C, 0x7FFF, 0);
        custom_write(m, 0x09C, uint16_t(0x8000 | l.requests), 0);
        EXPECT_EQ(custom_ipl(m), l.level) << std::hex << l.requests;
    }
}

TEST(Custom, RegisterRules) {
    Machine *m = fresh();
    custom_write(m, 0x096, 0x8000 | 0x7800, 0); // bits 11-14 are not storable
    EXPECT_EQ(m->paula.dmacon, 0);
    custom_write(m, 0x096, 0x87FF, 0);
    EXPECT_EQ(custom_read(m, 0x002), 0x07FF); // never BBUSY
    m->blit.bzero = 1;
    EXPECT_EQ(custom_read(m, 0x002), 0x27FF);
    m->cycles = m->done = 300 * SCHED_LINE_TICKS;
    EXPECT_EQ(custom_read(m, 0x004), 0xA301);
    m->cycles = m->done = 20 * SCHED_LINE_TICKS + 100;
    EXPECT_EQ(custom_read(m, 0x006), 20 << 8 | 50);
    amiga_joystick(m, 1, 0x05); // up and left
    EXPECT_EQ(custom_read(m, 0x00C), 0x0200);
    amiga_joystick(m, 1, 0x0A); // down and right
    EXPECT_EQ(custom_read(m, 0x00C), 0x0002);
    amiga_mouse(m, 10, 20, 0, 1);
    EXPECT_EQ(custom_read(m, 0x00A), 20 << 8 | 10);
    EXPECT_EQ(custom_read(m, 0x016), 0x5100);
    m->copper.cop1lc = 0x1234;
    EXPECT_EQ(custom_read(m, 0x088), 0);
    EXPECT_EQ(m->copper.pc, 0x1234u);
    custom_write(m, 0x02A, 1, 0);
    custom_write(m, 0x02A, 2, 0);
    custom_read(m, 0x100);
    EXPECT_EQ(log_lines, (std::vector<std::string>{"beam position write 0x02A ignored",
                                                    "read of write-only custom register 0x100"}));
}

TEST(Scheduler, LinesAndFrames) {
    Machine *m = fresh();
    EXPECT_EQ(sched_line(m, SCHED_FRAME_TICKS - 1), 312u);
    EXPECT_EQ(sched_hpos(m, SCHED_FRAME_TICKS - 1), 226u);
    EXPECT_EQ(sched_line(m, SCHED_FRAME_TICKS), 0u);
    EXPECT_EQ(sched_hpos(m, SCHED_FRAME_TICKS), 0u);
    sched_catch_up(m, 1);
    EXPECT_EQ(m->frame_count, 1u); // tick 0 of line 0 passed: a frame begins with VERTB
    EXPECT_EQ(m->paula.intreq, INT_VERTB);
    m->paula.intreq = 0;
    sched_catch_up(m, SCHED_FRAME_TICKS); // the end of line 312 does not begin the next frame
    EXPECT_EQ(m->frame_count, 1u);
    EXPECT_EQ(m->done, SCHED_FRAME_TICKS);
    sched_catch_up(m, SCHED_FRAME_TICKS + 1);
    EXPECT_EQ(m->frame_count, 2u);
    EXPECT_EQ(m->paula.intreq, INT_VERTB);
    m->paula.intreq = 0;
    m->fatal = 1; // a fatal machine does not advance
    sched_catch_up(m, 3 * SCHED_FRAME_TICKS);
    EXPECT_EQ(m->done, SCHED_FRAME_TICKS + 1);
}

TEST(FrameLoop, Level3InterruptHandlerReturns) {
    Machine *m = boot_program("irq3");
    run_frames(m, 6);
    ASSERT_FALSE(m->fatal) << m->fatal_text;
    // VERTB of frames 2 to 6 is raised a few instructions before each call ends; the one raised
    // in the last call is still pending.
    EXPECT_EQ(peek32(0x104), 4u);
    EXPECT_GT(peek32(0x100), 1000u);
    EXPECT_EQ(m->frame_count, 6u);
    EXPECT_EQ(m->cpu.sr & 0x2700, 0x2000); // back in the main loop after RTE
    EXPECT_EQ(m->cpu.a[7], 0x80000u);
}

TEST(FrameLoop, StopIdlesToTheInterrupt) {
    Machine *m = boot_program("stop");
    run_frames(m, 6);
    ASSERT_FALSE(m->fatal) << m->fatal_text;
    EXPECT_EQ(peek32(0x104), 5u); // a stopped CPU takes the request at once
    EXPECT_EQ(peek32(0x100), 6u);
    EXPECT_TRUE(m->cpu.stopped);
    EXPECT_LT(m->insns, 60u); // idling costs no instructions
    EXPECT_GE(m->cycles, 5ull * SCHED_FRAME_TICKS); // frame 1 began at tick 0
}

TEST(FrameLoop, InterruptWaitsOneBoundary) {
    Machine *m = boot_program("boundary");
    run_frames(m, 2);
    ASSERT_FALSE(m->fatal) << m->fatal_text;
    EXPECT_EQ(peek32(0x100), 1u); // the instruction after the INTENA write ran
    EXPECT_EQ(peek32(0x104), 0u); // the one after it did not
}

TEST(FrameLoop, OddAndCiaAccessesFromCode) {
    Machine *m = boot_program("lanes");
    run_frames(m, 1);
    ASSERT_FALSE(m->fatal) << m->fatal_text;
    EXPECT_EQ(peek32(0x200), 0x11223344u);
    EXPECT_EQ(m->chip[0x204], 0x11);
    EXPECT_EQ(m->chip[0x205], 0x44);
    EXPECT_EQ(mem_read16(m, 0x210), 0xFF5A);
    EXPECT_EQ(m->chip[0x212], 0x3C);
    EXPECT_TRUE(logged("word access at odd address 0x003001"));
}

TEST(FrameLoop, CallIntoHleWindowStopsBeforeFetch) {
    Machine *m = boot_program("hle");
    run_frames(m, 2); // the first frame ends two instructions in
    ASSERT_TRUE(m->fatal); // no system is built: the call cannot be served
    EXPECT_EQ(m->cpu.pc, 0xF0501Eu);
    EXPECT_EQ(m->cpu.d[0], 7u);
    EXPECT_EQ(m->cpu.a[7], 0x80000u - 4);
    EXPECT_EQ(peek32(0x80000 - 4), 0x1008u); // the JSR's return address
}

TEST(FrameLoop, InterruptBeforeHleCall) {
    Machine *m = boot_program("hle_irq");
    run_frames(m, 2);
    ASSERT_TRUE(m->fatal);
    EXPECT_EQ(peek32(0x104), 1u); // the handler ran and returned to the entry
    EXPECT_EQ(m->cpu.pc, 0xF0501Eu);
}

TEST(Interp, SliceStopsAndStackPointers) {
    Machine *m = boot_program("irq3");
    m->cycles = 100;
    EXPECT_EQ(interp_run(m, 10, 100), 0); // no time: nothing runs
    EXPECT_EQ(m->insns, 0u);
    m->cpu.pc = 0x01F00000; // upper byte set, low 24 bits in the window
    interp_run(m, 10, 1000);
    EXPECT_EQ(m->insns, 0u);
    m->cpu.pc = 0x1000;
    interp_run(m, 5, 100000); // ends with move.w #$2000,sr: mask 0, still supervisor
    EXPECT_EQ(m->insns, 5u);
    EXPECT_EQ(m->cpu.sr, 0x2000);
    EXPECT_EQ(m->cpu.a[7], 0x80000u);
    EXPECT_EQ(m->cpu.sp_other, 0x70000u);
    m->cpu.sr = 0x0000; // user mode: A7 is the user stack pointer
    m->cpu.a[7] = 0x60000;
    m->cpu.sp_other = 0x80000;
    interp_run(m, 1, 100000);
    EXPECT_EQ(m->cpu.a[7], 0x60000u);
    EXPECT_EQ(m->cpu.sp_other, 0x80000u);
}

TEST(Interp, CyclesBecomeTicksWithCarry) {
    Machine *m = boot_program("cycles");
    uint32_t total = 0;
    bool odd_seen = false;
    for (int i = 0; i < 5; i++) {
        interp_run(m, 1, ~0ull);
        uint32_t cycles = uint32_t(m68k_cycles_base()); // register operands: the base is the whole cost
        odd_seen |= cycles & 1;
        total += cycles;
        EXPECT_EQ(m->cycles, total / 2) << "after instruction " << i;
        EXPECT_EQ(m->cycle_carry, total & 1);
    }
    EXPECT_TRUE(odd_seen); // the carry was exercised
    EXPECT_EQ(m->insns, 5u);
}

TEST(Interp, HookStopsBeforeItsPcButNotFirst) {
    Machine *m = boot_program("cycles");
    m->hooks_armed = 1;
    m->hook_bitmap[0x1002 >> 4] |= uint8_t(1 << ((0x1002 >> 1) & 7)); // the second instruction
    interp_run(m, 10, ~0ull);
    EXPECT_EQ(m->insns, 1u);
    EXPECT_EQ(m->cpu.pc, 0x1002u);
    interp_run(m, 1, ~0ull); // a slice that starts on the hooked PC executes it
    EXPECT_EQ(m->insns, 2u);
}
