// fuzz_guest.cpp - guest containment: code the user did not write runs on a machine booted from a
// test disk (the probe program waits for input under the dos boot; C:overlay, an overlaid
// command, and LIBS:test.library are there to be loaded), and the input throws at it
// random 68k code and random custom-chip and CIA writes: copper lists, blits, bitplane, sprite,
// audio and disk DMA pointers, DSKLEN, interrupts, with frames run in between. Every access must
// stay inside the machine record (the sanitizers watch the host) and anything the machine cannot
// honour must end in its fatal report. The number of frames run is printed at exit. The same
// harness runs without libFuzzer as guest_soak, on plain random inputs, for long runs.
//
// Input: operations, each a byte and its operands:
//   0 custom register word write    [offset u16][value u16]
//   1 CIA register write            [register u8: bit 4 CIA-B, bits 0-3 the register][value u8]
//   2 chip RAM bytes                [address u32][length u8][bytes]
//   3 68k code, then run from it    [address u32][length u16][bytes][D0-D7, A0-A7 u32 each]
//   4 run a frame
//   5 every DMA channel and interrupt enabled
//   6 host input                    [key u8][mouse dx u8, dy u8][buttons u8][joystick u8]
//   7 a long written anywhere       [address u32][value u32]
//   8 a system call with any values [library index u8][LVO u16][D0-D7, A0-A6 u32 each], returning
//                                   to the interrupted code
//   9 the vector base moved, as MOVEC would [VBR u32]
//  10 a system entry with any values [entry u16][D0-D7, A0-A6 u32 each], returning to the
//                                   interrupted code; the entry is one of all the window serves
//                                   (entry % their number): every LVO of every library, device
//                                   and resource, the stub libraries' first, the exception
//                                   vectors, the system entry block's entries and the resident
//                                   tag's init, as the system in memory gives them
#include "fuzz_support.h"

#include <algorithm>
#include <vector>

#include "hle.h"

uint64_t frames_run; // read by guest_soak

namespace {

Machine machine, booted;
Bytes disk;
constexpr int FRAMES_PER_INPUT = 24;
std::vector<uint32_t> entries; // every address of the HLE window that serves something

// The entries: each library's jump table up to its negative size, the first vector of each stub
// library index, the exception vectors, the system entry block (with the first address past it)
// and the init that dos's resident tag in memory names.
void collect_entries(Machine *m) {
    constexpr uint32_t RT_INIT = 22;
    for (uint32_t index = 0; index < HLE_INDICES; index++) {
        if (index == HLE_SYSTEM_INDEX) continue;
        uint32_t neg_size = hle_names[index].name ? hle_names[index].neg_size : 6;
        for (uint32_t lvo = 6; lvo <= neg_size; lvo += 6) entries.push_back(AMIGA_HLE_BASE + (index << 12) + lvo);
    }
    for (uint32_t vector = 2; vector < 64; vector++) entries.push_back(HLE_ENTRY_BLOCK + 4 * vector);
    for (uint32_t entry = HLE_BOOT_RETURN; entry <= HLE_RESUME + 4; entry += 4) entries.push_back(entry);
    entries.push_back(hle_r32(m, HLE_DOS_RESIDENT + RT_INIT) & 0xFFFFFF);
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
}

void run_frame(int &frames) {
    if (machine.fatal || frames >= FRAMES_PER_INPUT) return;
    amiga_run_frame(&machine);
    frames++;
    frames_run++;
}

// A JSR from the interrupted code to `address` with the input's D0-D7 and A0-A6.
void call(Machine *m, FuzzInput &in, uint32_t address, int &frames) {
    for (uint32_t &d : m->cpu.d) d = in.u32();
    for (int i = 0; i < 7; i++) m->cpu.a[i] = in.u32();
    m->cpu.a[7] -= 4;
    mem_write32(m, m->cpu.a[7], m->cpu.pc);
    m->cpu.pc = address;
    run_frame(frames);
}

void report() { std::fprintf(stderr, "fuzz_guest: %llu frames run\n", static_cast<unsigned long long>(frames_run)); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_boot(&booted, disk, FUZZ_DISK, 100);
    collect_entries(&booted);
    std::atexit(report);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Machine *m = &machine;
    std::memcpy(m, &booted, sizeof machine);
    FuzzInput in{data, size};
    int frames = 0;
    while (in.left() && !m->fatal && frames < FRAMES_PER_INPUT) {
        switch (in.u8() % 11) {
        case 0: {
            uint32_t offset = in.u16() & 0x1FE;
            mem_write16(m, 0xDFF000 + offset, in.u16());
            break;
        }
        case 1: {
            uint8_t reg = in.u8();
            uint32_t address = reg & 0x10 ? 0xBFD000 + (reg & 15) * 0x100u : 0xBFE001 + (reg & 15) * 0x100u;
            mem_write8(m, address, in.u8());
            break;
        }
        case 2: {
            uint32_t address = in.u32() & 0x1FFFFF, length = in.u8();
            for (uint32_t i = 0; i < length; i++) mem_write8(m, address + i, in.u8());
            break;
        }
        case 3: {
            uint32_t address = (in.u32() % (AMIGA_CHIP_SIZE - 0x1000) + 0x1000) & ~1u, length = in.u16() % 4096;
            for (uint32_t i = 0; i < length; i++) mem_write8(m, address + i, in.u8());
            for (uint32_t &d : m->cpu.d) d = in.u32();
            for (uint32_t &a : m->cpu.a) a = in.u32();
            m->cpu.pc = address;
            m->cpu.stopped = 0;
            run_frame(frames);
            break;
        }
        case 4: run_frame(frames); break;
        case 5:
            mem_write16(m, 0xDFF096, 0x87FF); // DMACON: set every channel and the master bit
            mem_write16(m, 0xDFF09A, 0xFFFF); // INTENA: every interrupt
            break;
        case 6: {
            uint8_t key = in.u8();
            amiga_key(m, key & 0x7F, key >> 7);
            amiga_mouse(m, int8_t(in.u8()), int8_t(in.u8()), 0, 0);
            uint8_t buttons = in.u8();
            amiga_mouse(m, 0, 0, buttons & 1, buttons >> 1 & 1);
            amiga_joystick(m, 1, in.u8());
            break;
        }
        case 7: {
            uint32_t address = in.u32();
            mem_write32(m, address, in.u32());
            break;
        }
        case 8: {
            // A JSR through a library vector lands at 0xF00000 + index << 12 + LVO.
            uint32_t index = in.u8() % 32, offset = in.u16() % 0x1000;
            call(m, in, AMIGA_HLE_BASE + (index << 12) + offset, frames);
            break;
        }
        case 9: m->cpu_control.vbr = in.u32(); break;
        default: call(m, in, entries[in.u16() % entries.size()], frames);
        }
    }
    for (int i = 0; i < 2; i++) run_frame(frames);
    return 0;
}
