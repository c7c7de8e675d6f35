// cpu_program.cpp - runs a freestanding m68k program on the interpreter and checks it.
//
//   cpu_program IMAGE.bin IMAGE.elf [--qemu QEMU LINUX.elf] [--expect RESULT INSTRUCTIONS]
//
// Loads IMAGE.bin at 0x1000 in flat RAM, enters it in supervisor mode at the ELF's entry point
// with the stack below 0xF00000, and steps it one instruction per m68k_execute(1) until it has
// written its exit long (flat_ram.h) and reached the branch to itself it then stops on: the count
// covers the instructions before that branch. Without --expect the exit value must be 0 (the program's self-checks
// passed); with --expect it must equal RESULT after exactly INSTRUCTIONS instructions. With --qemu
// the same program built for Linux runs under qemu-m68k: its output and exit code must match the
// interpreter's byte for byte. Exits 77 (skipped) when qemu is asked for but missing.
#include "child_process.h"
#include "flat_image.h"
#include "flat_ram.h"
#include "m68k.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kLoadAddress = 0x1000;
constexpr uint32_t kStack = 0x00E00000;
constexpr uint32_t kSink = 0x00FFF000; // every other exception vector points here
constexpr uint64_t kInstructionLimit = 2000000000ull;
constexpr int kQemuTimeout = 600;

struct Run {
    uint64_t instructions;
    bool finished;
    int exception; // vector number, or -1
};

Run run_interpreter(uint32_t entry)
{
    for (uint32_t v = 2; v < 256; v++)
        flat_ram_write32(v * 4, kSink);
    flat_ram_write32(0, kStack);
    flat_ram_write32(4, entry);
    flat_ram_write16(kSink, 0x60FE); // bra.s *
    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68EC020);
    m68k_pulse_reset();
    m68k_clear_reset_cycles();
    Run run{0, false, -1};
    while (run.instructions < kInstructionLimit) {
        uint32_t pc = m68k_get_reg(M68K_REG_PC);
        if (pc == kSink) {
            run.exception = int((flat_ram_read32(m68k_get_reg(M68K_REG_SP) + 6) >> 16 & 0xFFF) / 4);
            break;
        }
        m68k_execute(1);
        if (flat_ram_output.exited && m68k_get_reg(M68K_REG_PC) == pc) {
            run.finished = true;
            break;
        }
        run.instructions++;
    }
    return run;
}

// Runs the Linux build under qemu; false when qemu is missing or fails to run.
bool run_qemu(const char *qemu, const char *program, std::vector<uint8_t> &output, int &status)
{
    FILE *out = std::tmpfile();
    if (!out)
        return false;
    const char *argv[] = {qemu, "-cpu", "m68020", program, nullptr};
    status = child_run(argv, -1, fileno(out), kQemuTimeout);
    std::rewind(out);
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, out)) > 0)
        output.insert(output.end(), chunk, chunk + n);
    std::fclose(out);
    return status >= 0;
}

} // namespace

int main(int argc, char **argv)
{
    const char *qemu = nullptr, *linux_program = nullptr;
    bool expect = false;
    uint32_t expected_result = 0;
    uint64_t expected_instructions = 0;
    bool usage_ok = argc >= 3;
    for (int i = 3; i < argc && usage_ok; i += 3) {
        if (i + 2 < argc && !std::strcmp(argv[i], "--qemu")) {
            qemu = argv[i + 1];
            linux_program = argv[i + 2];
        } else if (i + 2 < argc && !std::strcmp(argv[i], "--expect")) {
            expect = true;
            expected_result = uint32_t(std::strtoul(argv[i + 1], nullptr, 0));
            expected_instructions = std::strtoull(argv[i + 2], nullptr, 0);
        } else {
            usage_ok = false;
        }
    }
    std::vector<uint8_t> image;
    uint32_t entry = 0;
    if (!usage_ok) {
        std::fprintf(stderr, "usage: cpu_program IMAGE.bin IMAGE.elf [--qemu QEMU LINUX.elf] [--expect RESULT INSTRUCTIONS]\n");
        return 2;
    }
    if (!flat_image_load(argv[1], argv[2], image, entry) || kLoadAddress + image.size() > kStack - 0x10000) {
        std::fprintf(stderr, "cpu_program: cannot load %s with the entry point of %s\n", argv[1], argv[2]);
        return 2;
    }
    std::memcpy(flat_ram + kLoadAddress, image.data(), image.size());

    Run run = run_interpreter(entry);
    std::fwrite(flat_ram_output.text, 1, flat_ram_output.length, stdout);
    std::printf("-- interpreter: %llu instructions, exit value 0x%08x\n", (unsigned long long)run.instructions,
                flat_ram_output.exit_value);
    if (run.exception >= 0 || !run.finished) {
        std::printf("FAIL: the program %s (PC %08x)\n",
                    run.exception >= 0 ? "took an exception" : "did not finish", m68k_get_reg(M68K_REG_PPC));
        if (run.exception >= 0)
            std::printf("      exception vector %d\n", run.exception);
        return 1;
    }
    if (expect && (flat_ram_output.exit_value != expected_result || run.instructions != expected_instructions)) {
        std::printf("FAIL: expected 0x%08x after %llu instructions\n", expected_result,
                    (unsigned long long)expected_instructions);
        return 1;
    }
    if (!expect && flat_ram_output.exit_value != 0) {
        std::printf("FAIL: the program's self-checks failed\n");
        return 1;
    }
    if (!qemu)
        return 0;
    std::vector<uint8_t> output;
    int status = 0;
    if (!child_executable(qemu)) {
        std::printf("skipped: qemu-m68k is missing (the self-checks passed)\n");
        return 77;
    }
    if (!run_qemu(qemu, linux_program, output, status)) {
        std::printf("FAIL: qemu did not run %s\n", linux_program);
        return 1;
    }
    bool same_output = output.size() == flat_ram_output.length &&
                       std::memcmp(output.data(), flat_ram_output.text, output.size()) == 0;
    if (!same_output || uint32_t(status) != (flat_ram_output.exit_value & 0xFF)) {
        std::printf("FAIL: qemu printed %zu bytes and exited %d:\n", output.size(), status);
        std::fwrite(output.data(), 1, output.size(), stdout);
        return 1;
    }
    std::printf("-- qemu: the same output and exit code\n");
    return 0;
}
