// hle_test.cpp - the HLE framework and exec.library: the system laid out in memory, and 68k
// programs that call exec through its jump table on a fresh system and run through the frame
// loop (programs/*.s; RESULTS, DONE, FAILED and SELECT as programs/exec.i places them).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hle.h"
#include "machine_fixture.h"

namespace {

constexpr uint32_t SELECT = 0x5F0, DONE = 0x5F8, FAILED = 0x5FC, RESULTS = 0x600;
constexpr uint32_t EB = HLE_EXEC_BASE;

uint32_t r32(uint32_t a) { return mem_read32(&machine, a); }
uint16_t r16(uint32_t a) { return mem_read16(&machine, a); }
uint8_t r8(uint32_t a) { return mem_read8(&machine, a); }
uint32_t result(int i) { return r32(RESULTS + 4 * uint32_t(i)); }

std::string amiga_string(uint32_t a) {
    std::string s;
    while (char c = char(r8(a++))) s += c;
    return s;
}

// A fresh system with a program at 0x1000, started the way the boot leaves the machine: user
// mode, A6 = ExecBase, the boot stack, the system's interrupt enables.
Machine *start(const char *name, uint32_t select = 0) {
    Machine *m = fresh();
    interp_init(m);
    hle_build(m);
    m->paula.intena = 0x602C;
    m->paula.dmacon = 0x02D0;
    load_program(m, name, 0x1000, 0x4000);
    mem_write32(m, SELECT, select);
    m->cpu.sr = 0;
    m->cpu.a[6] = EB;
    m->cpu.a[7] = HLE_BOOT_STACK;
    m->cpu.sp_other = HLE_SYS_STACK_UPPER;
    m->cpu.pc = 0x1000;
    return m;
}

// Runs frames until the program marks its end or the machine stops.
bool run(Machine *m, int frames = 30) {
    for (int i = 0; i < frames && !m->fatal && r32(DONE) != 0xD0E; i++) amiga_run_frame(m);
    return r32(DONE) == 0xD0E;
}

std::string format(const char *f, uint32_t value) {
    char text[256];
    std::snprintf(text, sizeof text, f, value);
    return text;
}

} // namespace

TEST(HleBuild, SystemInMemory) {
    start("smoke");
    EXPECT_EQ(r32(4), EB);
    EXPECT_EQ(r32(8), 0xF0F008u);    // vector 2
    EXPECT_EQ(r32(0x80), 0xF0F080u); // TRAP #0
    EXPECT_EQ(r32(0xFC), 0xF0F0FCu);
    // Jump tables: exec's Supervisor, graphics' WaitTOF.
    EXPECT_EQ(r16(EB - 30), 0x4EF9);
    EXPECT_EQ(r32(EB - 28), 0xF0001Eu);
    EXPECT_EQ(r32(HLE_GFX_BASE - 268), 0xF0110Eu);
    EXPECT_EQ(r32(HLE_DISK_BASE - 34), 0xF16024u); // LVO -36
    // ExecBase.
    EXPECT_EQ(amiga_string(r32(EB + LN_NAME)), "exec.library");
    EXPECT_EQ(r8(EB + LN_TYPE), NT_LIBRARY);
    EXPECT_EQ(r16(EB + LIB_NEGSIZE), 810);
    EXPECT_EQ(r16(EB + LIB_VERSION), 39);
    EXPECT_EQ(r16(EB + LIB_REVISION), 47);
    EXPECT_EQ(r16(EB + LIB_OPENCNT), 2);
    EXPECT_EQ(r32(EB + EB_CHKBASE), ~EB);
    uint16_t sum = 0;
    for (uint32_t a = EB + 34; a <= EB + EB_CHKSUM; a += 2) sum = uint16_t(sum + r16(a));
    EXPECT_EQ(sum, 0xFFFF);
    EXPECT_EQ(r32(EB + EB_THISTASK), HLE_THIS_TASK);
    EXPECT_EQ(r8(EB + EB_IDNESTCNT), 0xFF);
    EXPECT_EQ(r16(EB + EB_ATTNFLAGS), 3);
    EXPECT_EQ(r32(EB + EB_SYSSTKUPPER), 0xC80000u);
    EXPECT_EQ(r8(HLE_THIS_TASK + LN_TYPE), NT_TASK);
    EXPECT_EQ(r32(HLE_THIS_TASK + TC_SIGALLOC), 0xFFFFu);
    // The libraries in LibList, the devices and resources in theirs, named.
    std::vector<std::string> libs;
    for (uint32_t n = r32(EB + EB_LIBLIST); r32(n); n = r32(n)) libs.push_back(amiga_string(r32(n + LN_NAME)));
    EXPECT_EQ(libs, (std::vector<std::string>{"exec.library", "graphics.library", "intuition.library",
                                               "layers.library", "expansion.library", "utility.library"}));
    std::vector<std::string> resources;
    for (uint32_t n = r32(EB + EB_RESOURCELIST); r32(n); n = r32(n)) resources.push_back(amiga_string(r32(n + LN_NAME)));
    EXPECT_EQ(resources, (std::vector<std::string>{"potgo.resource", "ciaa.resource", "ciab.resource",
                                                    "disk.resource"}));
    // Interrupts: VERTB is a server list holding graphics' server; BLIT has data and no code.
    uint32_t vertb = EB + EB_INTVECTS + 5 * 12;
    EXPECT_EQ(r32(vertb + IV_CODE), HLE_SERVER_CHAIN);
    EXPECT_EQ(r32(vertb + IV_DATA), 0xC02B20u);
    uint32_t server = r32(0xC02B20);
    EXPECT_EQ(server, HLE_GFX_BASE + 74);
    EXPECT_EQ(r32(server + IS_CODE), HLE_VBLANK_SERVER);
    EXPECT_EQ(int8_t(r8(server + LN_PRI)), 10);
    EXPECT_EQ(r32(EB + EB_INTVECTS + 6 * 12 + IV_DATA), HLE_GFX_BASE);
    EXPECT_EQ(r32(EB + EB_INTVECTS + 6 * 12 + IV_CODE), 0u);
    EXPECT_EQ(r32(r32(0xC02B00) + IS_CODE), HLE_CIAA_SERVER);
    // Display: the copper initialisation list, the null sprite, graphics' fields.
    EXPECT_EQ(machine.copper.cop1lc, 0x420u);
    EXPECT_EQ(r32(0x420 + 12), 0x01220C80u); // SPR0PTL
    EXPECT_EQ(r32(0x420 + 72), 0x0C01FFFEu); // wait for line 12
    EXPECT_EQ(r32(0x420 + 76), 0x008A0000u); // COPJMP2
    EXPECT_EQ(r32(0x478), 0xFE00FF00u);
    EXPECT_EQ(r32(HLE_GFX_BASE + 38), 0x420u);
    EXPECT_EQ(r16(HLE_GFX_BASE + 206), 0x0014);
    // The chip MemHeader with its one chunk.
    EXPECT_EQ(r32(EB + EB_MEMLIST), 0x400u);
    EXPECT_EQ(r16(0x400 + 14), 0x0703);
    EXPECT_EQ(r32(0x400 + 16), 0x59E8u);
    EXPECT_EQ(r32(0x59E8 + 4), 2074136u);
    EXPECT_EQ(r32(0x400 + 28), 2074136u);
}

TEST(Exec, AllocMemAndFreeMem) {
    Machine *m = start("alloc");
    ASSERT_TRUE(run(m)) << m->fatal_text;
    const uint32_t expected[] = {
        0x59E8, 0x59F0, 0, 0, 0, 0x59F8, 0x5A08,  // AllocMem: 1, 8, FAST, 0, -1, 16, 24
        0x59E8, 32, 0x5A20,                       // a, c and then b freed: one chunk
        0x59E8, 2074136, 0, 2074136,              // all freed: the whole free area again
        0x59E8, 0, 0x5A30, 0x5A48,                // x, AllocAbs overlapping x, inside, unaligned
        2074024, 2074040, 0,                      // AvailMem: largest, total, FAST
        0x5A28, 0x5A40, 0, 0,                     // first fit; MEMF_CLEAR over dirty memory
        0, 0x5A5C, 16, 2074024,                   // AllocVec(-1), AllocVec(12) and its size
    };
    for (int i = 0; i < int(std::size(expected)); i++) EXPECT_EQ(result(i), expected[i]) << "result " << i;
    EXPECT_EQ(m->hle.lvo_calls[0][198 / 6], 11u);
}

TEST(Exec, WaitSignalAndWaitPort) {
    Machine *m = start("wait");
    ASSERT_TRUE(run(m)) << m->fatal_text;
    EXPECT_EQ(result(0), 31u);          // AllocSignal(-1)
    EXPECT_EQ(result(1), 0x80000000u);  // Wait on a signal already set returns it
    EXPECT_EQ(result(2), 0u);           // and cleared it
    EXPECT_EQ(result(3), 30u);          // CreateMsgPort's signal
    EXPECT_EQ(result(4), result(11));   // WaitPort on a queued message
    EXPECT_EQ(result(5), result(12));   // the message the server put
    EXPECT_EQ(result(6), 3u);           // at the third vertical blank
    EXPECT_EQ(result(7), 29u);
    EXPECT_EQ(result(8), 0x20000000u);  // the server's Signal
    EXPECT_EQ(result(9), 6u);
    EXPECT_EQ(result(10), 0u);          // no signal left over
}

TEST(Exec, CauseQueuedOnceAndSoftIntPorts) {
    Machine *m = start("cause");
    ASSERT_TRUE(run(m)) << m->fatal_text;
    EXPECT_EQ(result(0), NT_SOFTINT);   // pending while disabled
    EXPECT_EQ(result(1), 0u);
    EXPECT_EQ(result(2), 1u);           // caused twice, run once
    EXPECT_EQ(result(3), NT_INTERRUPT);
    EXPECT_EQ(result(4), result(8));    // FindPort
    EXPECT_EQ(result(5), 1u);           // the PA_SOFTINT port caused its interrupt
    EXPECT_EQ(result(6), result(7));    // which took the message
}

TEST(Interrupts, VerticalBlankServerChain) {
    Machine *m = start("servers");
    ASSERT_TRUE(run(m)) << m->fatal_text;
    const uint32_t registers[] = {0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555, 0x66666666};
    for (int i = 0; i < 6; i++) EXPECT_EQ(result(i), registers[i]) << "D0 D1 A0 A1 A5 A6"[3 * i];
    EXPECT_EQ(result(6), 3u); // graphics' server let the chain go on to priority 5 ...
    EXPECT_EQ(result(7), 3u); // ... and 0
    EXPECT_EQ(result(8), 0u); // a server returning Z clear ends the chain
    EXPECT_EQ(result(9), 6u);
    EXPECT_EQ(m->hle.frame_depth, 0u);
}

TEST(Interrupts, SpuriousEmptyAndForeignFrames) {
    Machine *m = start("smoke");
    Cpu &c = m->cpu;
    auto interrupt_frame = [&](uint16_t format_word) {
        c.sr = 0x2300;
        c.sp_other = 0x8000;
        c.a[7] = HLE_SYS_STACK_UPPER - 8;
        mem_write16(m, c.a[7], 0x0000);
        mem_write32(m, c.a[7] + 2, 0x1234);
        mem_write16(m, c.a[7] + 6, format_word);
        c.pc = HLE_ENTRY_BLOCK + 27 * 4; // level 3
    };
    // Nothing pending any more: straight back to the interrupted user code.
    m->paula.intreq = 0;
    interrupt_frame(0x006C);
    EXPECT_EQ(hle_dispatch(m), 0);
    EXPECT_EQ(c.pc, 0x1234u);
    EXPECT_EQ(c.sr, 0);
    EXPECT_EQ(c.a[7], 0x8000u);
    EXPECT_EQ(c.sp_other, HLE_SYS_STACK_UPPER);
    // COPER pending with an empty server list: the request is cleared and the interrupt ends.
    m->paula.intena = 0x4010;
    m->paula.intreq = 0x0010;
    interrupt_frame(0x006C);
    hle_dispatch(m);
    EXPECT_EQ(m->paula.intreq, 0);
    EXPECT_EQ(c.pc, 0x1234u);
    // Only format-0 frames are returned from.
    m->paula.intreq = 0;
    interrupt_frame(0x206C);
    hle_dispatch(m);
    EXPECT_STREQ(m->fatal_text, "RTE from a format 2 stack frame is not implemented");
}

TEST(Exec, RawDoFmtPaddingThroughTheCharacterProcedure) {
    Machine *m = start("fmt");
    ASSERT_TRUE(run(m)) << m->fatal_text;
    const std::string text = "[   42][ab ][-007][ff][BEEF01][A%][xy][hi][abcdef][65535]";
    EXPECT_EQ(amiga_string(result(3)), text);
    EXPECT_EQ(result(2), text.size() + 1); // every character and the NUL, one call each
    EXPECT_EQ(result(0), result(4));       // D0: the data stream after the arguments
    EXPECT_EQ(result(1), result(3));       // A3 as it was before the call
    EXPECT_EQ(r32(0x400 + 28), 2074136u);  // the text block was given back
}

TEST(Continuations, NineNestedCallbacksStopTheMachine) {
    Machine *m = start("nest");
    EXPECT_FALSE(run(m));
    EXPECT_STREQ(m->fatal_text, "HLE continuation stack overflow");
    EXPECT_EQ(result(0), 8u); // eight procedures ran; the ninth call was refused
}

TEST(Exec, RefusedRequestsStopTheMachine) {
    // The message, with %06X standing for RESULTS+0 where the program puts an address there.
    const char *messages[] = {
        "unhandled exception 32, stacked SR 0x0000 PC 0x%06X",
        "missing.library LVO -30 (0x01E) is not implemented, called from 0x%06X",
        "I/O on device 0x123456, which this runtime does not provide",
        "OpenDevice(\"serial.device\", unit 0) is not implemented",
        "FreeMem(0x300000, 16) outside every MemHeader",
        "Wait(0x00010000) on signals that are not allocated",
        "Wait(0x00000100) with interrupts disabled",
        "exec SetFunction: library 0x000800 offset -6 is not a JMP slot",
        "exec RawDoFmt: format type 'q' is not implemented",
        "exec Alert(0x8100000C)",
        "AddIntServer on interrupt 6, which has no server list",
        "FindTask by name is not implemented",
        "more than 16 software interrupts pending",
        "exec RawDoFmt with no putChProc is not implemented",
        "WaitIO(0x%06X) on a request with no reply port",
        "exec OpenResource(\"nothing.resource\"): the HLE has no such resource",
        "trackdisk: IORequest 0x%06X names unit 0x000000, which is not a drive",
        "HLE continuation reached with nothing to continue",
        "jump to internal HLE entry 0x500",
        "exec.library LVO -42 (0x02A) is not implemented, called from 0x%06X",
        "graphics.library LVO -36 (0x024) is not implemented, called from 0x%06X",
        "Wait(0x00000100) with interrupts disabled",
        "exec RawDoFmt: the format at 0x%06X ends inside a directive",
        "the exec list at 0x%06X never ends: its links run in a circle",
        "ExecBase's MemList at 0xC0046C never ends: its links run in a circle",
    };
    for (uint32_t i = 0; i < std::size(messages); i++) {
        Machine *m = start("fatal", i);
        EXPECT_FALSE(run(m, 5));
        EXPECT_EQ(m->fatal_text, format(messages[i], result(0))) << "case " << i;
    }
}

TEST(Exec, MisusesAWorkingProgramCouldMakeGoOn) {
    Machine *m = start("goes_on");
    ASSERT_TRUE(run(m)) << m->fatal_text;
    EXPECT_EQ(result(0), 0x59E8u);
    EXPECT_EQ(result(1), 0x59F8u);
    EXPECT_EQ(result(2), 2074136u - 16) << "mh_Free counts each block once";
    EXPECT_EQ(result(3), 0x59E8u);
    EXPECT_EQ(result(4), 0x5A08u) << "b was never handed out twice";
    EXPECT_EQ(result(5), 0xFFFFFFFEu) << "ss_NestCount -1, ss_QueueCount -2";
    EXPECT_EQ(result(6), 0u);
    EXPECT_EQ(log_count("FreeMem(0x0059E8, 16) of memory that is already free; ignored"), 1);
    EXPECT_EQ(log_count("FreeMem(0x1FFFF8, 16) runs past the end of MemHeader 0x000400; ignored"), 1);
    EXPECT_EQ(log_count(format("exec ReleaseSemaphore(0x%06X) of a semaphore that is not held; counted down",
                               result(7)).c_str()),
              1);
}

TEST(HleEntries, NothingWaitingStopsTheMachine) {
    const char *messages[] = {
        "CLI: the command return entry (0xF0F420) reached with no command running",
        "exec: the Wait entry (0xF0F428) reached with no Wait pending",
        "console: the read entry (0xF0F43C) reached with no Read waiting",
        "intuition: the requester entry (0xF0F440) reached with no EasyRequestArgs open",
        "exec: the Wait entry (0xF0F428) reached with no Wait pending", // the Wait had ended
    };
    for (uint32_t i = 0; i < std::size(messages); i++) {
        Machine *m = start("entries", i);
        EXPECT_FALSE(run(m, 2));
        mem_write32(m, HLE_THIS_TASK + TC_SIGRECVD, 0x80000000); // wakes case 4's Wait
        EXPECT_FALSE(run(m, 5));
        EXPECT_STREQ(m->fatal_text, messages[i]) << "case " << i;
    }
    EXPECT_EQ(result(0), 0x80000000u) << "case 4's Wait woke first";
}

TEST(Exec, BrokenFreeListStopsTheAllocator) {
    Machine *m = start("smoke");
    mem_write32(m, 0x59E8, 0x1000); // the first chunk now points backwards
    mem_write32(m, 0x59EC, 8);
    EXPECT_EQ(hle_alloc(m, 16, 0, 0), 0u);
    EXPECT_STREQ(m->fatal_text, "exec: the free memory list of MemHeader 0x000400 is broken at 0x001000");
}

TEST(Exec, MissingLibraryBecomesAStub) {
    Machine *m = start("fatal", 1);
    run(m, 5);
    uint32_t stub = result(2);
    EXPECT_EQ(result(3), stub); // opened again: the same stub
    EXPECT_TRUE(logged("OpenLibrary(\"missing.library\"): not emulated; stub library 9, every call is fatal"));
    EXPECT_EQ(amiga_string(r32(stub + LN_NAME)), "missing.library");
    EXPECT_EQ(r16(stub + LIB_NEGSIZE), 4092);
    EXPECT_EQ(r32(stub - 28), 0xF0901Eu);
    EXPECT_EQ(r32(stub - 4090), 0xF09FFCu);
    EXPECT_EQ(r16(stub + LIB_OPENCNT), 2);
    EXPECT_EQ(m->hle.stub_count, 2u);
}

TEST(Exec, OpenLibraryBuiltInAndFromLibList) {
    Machine *m = start("libs");
    ASSERT_TRUE(run(m)) << m->fatal_text;
    EXPECT_EQ(result(0), 0u);            // graphics 40: too new
    EXPECT_EQ(result(1), HLE_GFX_BASE);  // graphics 39
    EXPECT_EQ(result(2), EB);            // OldOpenLibrary
    EXPECT_EQ(result(3), result(9));     // fake.library's own Open answered
    EXPECT_EQ(result(4), EB);            // with A6 given back
    EXPECT_EQ(result(5), 0u);            // version 4 of a version 3 library
    EXPECT_EQ(result(6), 1u);            // Open ran once
    EXPECT_EQ(result(7), 2u);            // with D0 = the version
    EXPECT_EQ(result(8), result(9));     // and A6 = the library
    EXPECT_EQ(r16(HLE_GFX_BASE + LIB_OPENCNT), 0); // opened and closed
    EXPECT_EQ(r16(result(9) + LIB_OPENCNT), 1);
}

TEST(Exec, SetFunctionOnAllocMem) {
    Machine *m = start("setfunc");
    ASSERT_TRUE(run(m)) << m->fatal_text;
    EXPECT_EQ(result(0), 0xF000C6u);
    EXPECT_EQ(result(1), 0x1234u);      // the patched vector reaches the program's function
    EXPECT_EQ(result(2), 6u);           // LIBF_CHANGED joins LIBF_SUMUSED
    EXPECT_EQ(result(3), result(4));    // putting the old vector back returns the new one
    EXPECT_EQ(result(5), 0x59E8u);      // AllocMem again
    EXPECT_EQ(result(6), 0x59F0u);      // through a copy of the vector
}

TEST(Exec, ProgramCallingOnlyExecRunsToItsEnd) {
    Machine *m = start("smoke");
    ASSERT_TRUE(run(m)) << m->fatal_text;
    EXPECT_EQ(r32(FAILED), 0u) << "first failed check";
    EXPECT_EQ(m->hle.frame_depth, 0u);
}

TEST(Exec, LibraryFromASegmentWithAutoInit) {
    Machine *m = start("libseg");
    hle_push32(m, 0x1000); // OpenLibrary's caller
    m->cpu.d[0] = 6;       // what the register held is not the version asked for
    EXPECT_EQ(hle_exec_make_library(m, "test.library", 0x1104 >> 2, 3), 1);
    ASSERT_TRUE(run(m)) << m->fatal_text;
    uint32_t base = result(0);
    EXPECT_EQ(result(1), EB);           // A6 given back
    EXPECT_EQ(result(2), 0x1104u >> 2); // the init routine got the segment list
    EXPECT_EQ(result(3), EB);           // and ExecBase
    EXPECT_EQ(result(4), 3u);           // Open got the version asked for
    EXPECT_TRUE(logged("OpenLibrary(\"test.library\"): loaded from LIBS:, version 5"));
    EXPECT_EQ(r16(base + LIB_NEGSIZE), 30);
    EXPECT_EQ(r16(base + LIB_POSSIZE), 48);
    for (uint32_t k = 6; k <= 30; k += 6) EXPECT_EQ(r16(base - k), 0x4EF9) << k;
    EXPECT_EQ(r8(base + LN_TYPE), NT_LIBRARY);
    EXPECT_EQ(amiga_string(r32(base + LN_NAME)), "test.library");
    EXPECT_EQ(amiga_string(r32(base + LIB_IDSTRING)), "test 5.1");
    EXPECT_EQ(r16(base + LIB_VERSION), 5);
    EXPECT_EQ(r16(base + LIB_OPENCNT), 1);
    EXPECT_EQ(r8(base + LIB_FLAGS), 6); // InitStruct: byte offset
    EXPECT_EQ(r16(base + 34), 0x1234);  // 24-bit offset word
    EXPECT_EQ(r32(base + 36), 0xDEADBEEFu); // copies on from there
    EXPECT_EQ(r32(base + 40), 0xCAFEF00Du);
    EXPECT_EQ(r32(base + 44), 0x55555555u); // a repeated word
    bool linked = false;
    for (uint32_t n = r32(EB + EB_LIBLIST); r32(n); n = r32(n)) linked |= n == base;
    EXPECT_TRUE(linked);

    m = start("libseg");
    hle_push32(m, 0x1000);
    EXPECT_EQ(hle_exec_make_library(m, "test.library", 0x1204 >> 2, 3), 0);
    EXPECT_STREQ(m->fatal_text, "OpenLibrary(\"test.library\"): LIBS:test.library has no ROMTag in its first hunk");
}
