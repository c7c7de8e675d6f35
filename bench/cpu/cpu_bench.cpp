// cpu_bench.cpp - the interpreter's speed in millions of instructions per second on four flat-RAM
// workloads: a register ALU loop, an addressing-mode loop, our C workload and, when ../shared is
// present, the shared C workload (whose result and instruction count are checked too).
//
//   cpu_bench [--repeat N]     best of N timings for each workload and mode (default 3)
//
// Each workload ends by writing its result to 0xF00000 and branching to itself; it is timed stepping
// one instruction per m68k_execute(1), as the machine does, counting the instructions before that
// branch, and in bulk with a large cycle budget until the result is written. The memory callbacks live in this file so that link-time
// optimisation inlines them into the interpreter the way the machine's will be.
#include "flat_image.h"
#include "m68k.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRamSize = 1u << 24; // the 68EC020's 24-bit bus
constexpr uint32_t kLoadAddress = 0x1000;
constexpr uint32_t kStack = 0x00E00000;
constexpr uint32_t kResultAddress = 0x00F00000; // workloads end by writing their result here
constexpr int kBulkBudget = 1 << 20;

uint8_t ram[kRamSize];
bool finished;
uint32_t result;

uint32_t bus(uint32_t address) { return address & (kRamSize - 1); }

struct Workload {
    const char *name;
    const char *image; // flat image loaded at 0x1000; its .elf beside it gives the entry point
    bool checked;      // the shared workload: its result and instruction count are known
};

constexpr uint32_t kSharedResult = 0xD35821E1;
constexpr uint64_t kSharedInstructions = 49891170;

const Workload kWorkloads[] = {
    {"register ALU mix", CPU_BENCH_DIR "/bench_alu", false},
    {"memory and addressing modes", CPU_BENCH_DIR "/bench_mem", false},
    {"C workload (ours)", CPU_BENCH_DIR "/bench_workload", false},
    {"C workload (shared work.c)", CPU_BENCH_DIR "/bench_work", true},
};

void put32(uint32_t address, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        ram[bus(address + uint32_t(i))] = uint8_t(v >> (24 - 8 * i));
}

// Fresh RAM with the image loaded, reset into it in supervisor mode.
void start(const std::vector<uint8_t> &image, uint32_t entry)
{
    std::memset(ram, 0, sizeof ram);
    std::memcpy(ram + kLoadAddress, image.data(), image.size());
    put32(0, kStack);
    put32(4, entry);
    finished = false;
    m68k_pulse_reset();
    m68k_clear_reset_cycles();
}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

unsigned m68k_read_memory_8(unsigned address) { return ram[bus(address)]; }
unsigned m68k_read_memory_16(unsigned address) { return unsigned(ram[bus(address)]) << 8 | ram[bus(address + 1)]; }
unsigned m68k_read_memory_32(unsigned address)
{
    return unsigned(ram[bus(address)]) << 24 | unsigned(ram[bus(address + 1)]) << 16 |
           unsigned(ram[bus(address + 2)]) << 8 | ram[bus(address + 3)];
}
unsigned m68k_read_disassembler_8(unsigned address) { return m68k_read_memory_8(address); }
unsigned m68k_read_disassembler_16(unsigned address) { return m68k_read_memory_16(address); }
unsigned m68k_read_disassembler_32(unsigned address) { return m68k_read_memory_32(address); }
void m68k_write_memory_8(unsigned address, unsigned value) { ram[bus(address)] = uint8_t(value); }
void m68k_write_memory_16(unsigned address, unsigned value)
{
    ram[bus(address)] = uint8_t(value >> 8);
    ram[bus(address + 1)] = uint8_t(value);
}
void m68k_write_memory_32(unsigned address, unsigned value)
{
    if (bus(address) == kResultAddress) {
        finished = true;
        result = value;
        return;
    }
    put32(address, value);
}

int main(int argc, char **argv)
{
    int repeat = 3;
    if (argc == 3 && !std::strcmp(argv[1], "--repeat"))
        repeat = std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 1;
    else if (argc != 1) {
        std::fprintf(stderr, "usage: cpu_bench [--repeat N]\n");
        return 2;
    }
    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68EC020);
    std::printf("%-30s %12s %10s %10s %10s\n", "workload", "instructions", "result", "step MIPS", "bulk MIPS");
    int status = 0;
    for (const Workload &w : kWorkloads) {
        std::vector<uint8_t> image;
        uint32_t entry = 0;
        if (!flat_image_load(std::string(w.image) + ".bin", std::string(w.image) + ".elf", image, entry)) {
            std::printf("%-30s skipped: %s.bin is missing\n", w.name, w.image);
            continue;
        }
        double best_step = 1e30, best_bulk = 1e30;
        uint64_t instructions = 0;
        for (int r = 0; r < repeat; r++) {
            start(image, entry);
            instructions = 0;
            auto t0 = std::chrono::steady_clock::now();
            for (;;) {
                uint32_t pc = m68k_get_reg(M68K_REG_PC);
                m68k_execute(1);
                if (finished && m68k_get_reg(M68K_REG_PC) == pc)
                    break;
                instructions++;
            }
            double step = seconds_since(t0);
            start(image, entry);
            t0 = std::chrono::steady_clock::now();
            while (!finished)
                m68k_execute(kBulkBudget);
            double bulk = seconds_since(t0);
            best_step = step < best_step ? step : best_step;
            best_bulk = bulk < best_bulk ? bulk : best_bulk;
        }
        std::printf("%-30s %12llu 0x%08x %10.1f %10.1f\n", w.name, (unsigned long long)instructions, result,
                    double(instructions) / best_step / 1e6, double(instructions) / best_bulk / 1e6);
        if (w.checked && (result != kSharedResult || instructions != kSharedInstructions)) {
            std::printf("  MISMATCH: expected 0x%08x after %llu instructions\n", kSharedResult,
                        (unsigned long long)kSharedInstructions);
            status = 1;
        }
    }
    std::printf("(bulk: m68k_execute(%d) until the result is written; its MIPS count the stepped instructions)\n",
                kBulkBudget);
    return status;
}
