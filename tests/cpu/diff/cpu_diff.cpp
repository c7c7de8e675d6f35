// cpu_diff.cpp - differential fuzzing of the interpreter against qemu-m68k's 68020.
//
//   cpu_diff --seed S --count N [--first I] [--batch B] [--show K] [--qemu PATH] [--runner PATH]
//
// Generates N random sequences (diff_gen), runs them in batches under qemu through the m68k runner
// and one by one on the interpreter from the same registers, CCR and window, and compares D0-D7,
// A0-A7, the CCR and the window. Prints the first K mismatches with their code and ends with
// "N passed, M failed". Exits 0 when all pass, 1 otherwise, 77 (skipped) without qemu or runner.
#include "child_process.h"
#include "diff_gen.h"
#include "diff_interp.h"
#include "m68k.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kStateBytes = DIFF_STATE_LONGS * 4;
// A result record has a fixed size and no header: the state longs, then the window. A full read
// therefore means one completed case.
constexpr size_t kRecordOut = kStateBytes + DIFF_WINDOW_SIZE;
constexpr int kQemuTimeout = 300;

struct Options {
    uint64_t seed = 1;
    uint64_t count = 1000;
    uint64_t first = 0;
    uint64_t batch = 256;
    int show = 3;
    const char *qemu = CPU_DIFF_QEMU;
    const char *runner = CPU_DIFF_RUNNER;
};

// While ran is false the inherited fields are unset or left from an earlier batch, so they must
// not be compared or printed.
struct Outcome : DiffOutcome {
    bool ran; // qemu produced it
};

const char *const kRegNames[DIFF_STATE_LONGS] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "a0",
                                                 "a1", "a2", "a3", "a4", "a5", "a6", "a7", "ccr"};

void put_be32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

uint32_t get_be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Runs cases[0..n) under qemu; a case that ends the runner (a signal) stays !ran and the batch
// goes on after it.
void run_qemu(const Options &opt, const DiffCase *cases, Outcome *out, size_t n)
{
    // Index of the first case without a verdict; each pass hands everything from there on to a
    // fresh runner.
    size_t done = 0;
    std::vector<uint8_t> record(4 + kStateBytes + DIFF_WINDOW_SIZE + DIFF_CODE_MAX);
    while (done < n) {
        FILE *in = std::tmpfile(), *result = std::tmpfile();
        if (!in || !result) {
            std::perror("tmpfile");
            std::exit(2);
        }
        for (size_t i = done; i < n; i++) {
            const DiffCase &c = cases[i];
            uint8_t *p = record.data();
            // Input record, all big-endian: code length in bytes, 16 registers, CCR, window, code.
            // Only the code varies in length, so it comes last and the length long is enough to
            // find the next record.
            put_be32(p, c.code_words * 2);
            for (int r = 0; r < 16; r++)
                put_be32(p + 4 + 4 * r, c.regs[r]);
            put_be32(p + 4 + 64, c.ccr);
            std::memcpy(p + 4 + kStateBytes, c.window, DIFF_WINDOW_SIZE);
            uint8_t *code = p + 4 + kStateBytes + DIFF_WINDOW_SIZE;
            for (uint32_t w = 0; w < c.code_words; w++) {
                code[2 * w] = uint8_t(c.code[w] >> 8);
                code[2 * w + 1] = uint8_t(c.code[w]);
            }
            std::fwrite(p, 1, 4 + kStateBytes + DIFF_WINDOW_SIZE + c.code_words * 2, in);
        }
        // A code length of zero marks the end of the input.
        uint8_t end[4] = {0, 0, 0, 0};
        std::fwrite(end, 1, 4, in);
        // The child shares the descriptor and its file offset but not this stdio buffer, so the
        // data must be flushed and the offset moved back to the start before it runs.
        std::fflush(in);
        std::rewind(in);
        // One instruction per translation block: qemu carries lazily computed flags wrongly across
        // instructions of one block in places (a BTST after CAS2 kept a stale Z).
        const char *argv[] = {opt.qemu, "-singlestep", "-cpu", "m68020", opt.runner, nullptr};
        // The exit status is not needed: the number of complete records shows how far the runner
        // got, whether it finished, died or timed out.
        child_run(argv, fileno(in), fileno(result), kQemuTimeout);
        std::rewind(result);
        size_t i = done;
        std::vector<uint8_t> buffer(kRecordOut);
        while (i < n && std::fread(buffer.data(), 1, kRecordOut, result) == kRecordOut) {
            for (size_t r = 0; r < DIFF_STATE_LONGS; r++)
                out[i].state[r] = get_be32(buffer.data() + 4 * r);
            // Keeps the five condition codes X, N, Z, V and C.
            out[i].state[16] &= 0x1F;
            std::memcpy(out[i].window, buffer.data() + kStateBytes, DIFF_WINDOW_SIZE);
            // No exception, which same() requires of the interpreter's run as well.
            out[i].exception = -1;
            out[i].ran = true;
            i++;
        }
        std::fclose(in);
        std::fclose(result);
        // If case 10 of 256 kills the runner, records 0 to 9 are read, i stops at 10 and the next
        // pass starts at 11, leaving case 10 with ran false. When every record arrives, i is n and
        // the loop ends. Even a pass without any record moves on by one case, so the loop
        // terminates.
        done = i + 1; // a short result means case i killed the runner
    }
}

bool same(const DiffOutcome &a, const DiffOutcome &b)
{
    return a.exception == b.exception && std::memcmp(a.state, b.state, sizeof a.state) == 0 &&
           std::memcmp(a.window, b.window, DIFF_WINDOW_SIZE) == 0;
}

void print_code(const DiffCase &c)
{
    // The disassembler reads emulated memory, so the case's code has to be loaded again before it
    // can be listed.
    diff_load_case(c);
    for (uint32_t i = 0; i < c.insn_count; i++) {
        // An instruction ends where the next one starts, the last one at the end of the code.
        // These are word indexes, hence the doubling for addresses.
        uint32_t first = c.insn_start[i], last = i + 1 < c.insn_count ? c.insn_start[i + 1] : c.code_words;
        char text[128], words[64] = "";
        m68k_disassemble(text, sizeof text, DIFF_CODE_BASE + first * 2);
        // At most eight words are listed, five characters each, so 40 characters fit in the
        // 64-byte buffer.
        for (uint32_t w = first; w < last && w < first + 8; w++)
            std::snprintf(words + std::strlen(words), sizeof words - std::strlen(words), "%04x ", c.code[w]);
        std::printf("    %06x  %-36s %s\n", DIFF_CODE_BASE + first * 2, words, text);
    }
}

void report(const Options &opt, uint64_t index, const DiffCase &c, const Outcome &expected, const DiffOutcome &got)
{
    std::printf("mismatch in case %llu (reproduce: --seed %llu --first %llu --count 1)\n",
                (unsigned long long)index, (unsigned long long)opt.seed, (unsigned long long)index);
    std::printf("  initial:");
    for (int r = 0; r < 16; r++)
        std::printf("%s %s=%08x", r % 8 ? "" : "\n   ", kRegNames[r], c.regs[r]);
    std::printf("\n    ccr=%02x\n  code:\n", c.ccr);
    print_code(c);
    // Must come before the comparison below, because expected holds no result for this case.
    if (!expected.ran) {
        std::printf("  qemu's runner died on this case (the generator made a trapping sequence)\n");
        return;
    }
    if (got.exception >= 0)
        std::printf("  the interpreter took exception vector %d\n", got.exception);
    std::printf("  qemu vs interpreter:\n");
    for (int r = 0; r < DIFF_STATE_LONGS; r++)
        if (expected.state[r] != got.state[r])
            std::printf("    %-3s %08x %08x\n", kRegNames[r], expected.state[r], got.state[r]);
    int shown = 0;
    // The counter advances only on differing bytes, so this prints the first eight differences
    // rather than scanning only eight bytes.
    for (uint32_t a = 0; a < DIFF_WINDOW_SIZE; a++)
        if (expected.window[a] != got.window[a] && shown++ < 8)
            std::printf("    mem %06x %02x %02x\n", DIFF_WINDOW_BASE + a, expected.window[a], got.window[a]);
}

bool parse(int argc, char **argv, Options &opt)
{
    // Takes options as name and value pairs; a name left without a value ends the loop unread and
    // is caught by the parity check below.
    for (int i = 1; i + 1 < argc; i += 2) {
        const char *k = argv[i], *v = argv[i + 1];
        if (!std::strcmp(k, "--seed"))
            opt.seed = std::strtoull(v, nullptr, 0);
        else if (!std::strcmp(k, "--count"))
            opt.count = std::strtoull(v, nullptr, 0);
        else if (!std::strcmp(k, "--first"))
            opt.first = std::strtoull(v, nullptr, 0);
        else if (!std::strcmp(k, "--batch"))
            opt.batch = std::strtoull(v, nullptr, 0);
        else if (!std::strcmp(k, "--show"))
            opt.show = std::atoi(v);
        else if (!std::strcmp(k, "--qemu"))
            opt.qemu = v;
        else if (!std::strcmp(k, "--runner"))
            opt.runner = v;
        else
            return false;
    }
    // With argv[0] counted, complete pairs make argc odd: "--seed 5 --count" gives 4 and is
    // rejected. A batch of 0 would keep the loop in main from ever advancing.
    return argc % 2 == 1 && opt.batch > 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options opt;
    if (!parse(argc, argv, opt)) {
        std::fprintf(stderr, "usage: cpu_diff --seed S --count N [--first I] [--batch B] [--show K] [--qemu PATH] [--runner PATH]\n");
        return 2;
    }
    // The runner only has to be readable, since qemu loads it and the host never executes it
    // directly.
    if (!child_executable(opt.qemu) || access(opt.runner, R_OK) != 0) {
        std::printf("skipped: qemu-m68k or the m68k runner is missing\n");
        return 77;
    }
    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68EC020);
    std::unique_ptr<DiffCase[]> cases(new DiffCase[opt.batch]);
    std::unique_ptr<Outcome[]> expected(new Outcome[opt.batch]);
    std::unique_ptr<DiffOutcome> got(new DiffOutcome);
    uint64_t passed = 0, failed = 0;
    for (uint64_t base = opt.first; base < opt.first + opt.count; base += opt.batch) {
        // The last batch may be short: 1000 cases in batches of 256 run as 256, 256, 256 and 232.
        size_t n = size_t(opt.first + opt.count - base < opt.batch ? opt.first + opt.count - base : opt.batch);
        for (size_t i = 0; i < n; i++) {
            diff_generate(&cases[i], opt.seed, base + i);
            // The arrays are reused by every batch and run_qemu only ever sets this flag, so it is
            // cleared here.
            expected[i].ran = false;
        }
        run_qemu(opt, cases.get(), expected.get(), n);
        for (size_t i = 0; i < n; i++) {
            diff_run_interpreter(cases[i], *got);
            // A case that qemu did not complete counts as failed, whatever the interpreter made of
            // it.
            if (expected[i].ran && same(expected[i], *got)) {
                passed++;
                continue;
            }
            // Every failure is counted, but only the first opt.show are printed. A negative value
            // converts to a huge unsigned number and so prints them all.
            if (failed++ < uint64_t(opt.show))
                report(opt, base + i, cases[i], expected[i], *got);
        }
    }
    std::printf("%llu passed, %llu failed\n", (unsigned long long)passed, (unsigned long long)failed);
    return failed ? 1 : 0;
}
