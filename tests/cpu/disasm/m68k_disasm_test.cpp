// m68k_disasm_test.cpp - checks of the 68020 disassembler against the cross objdump, against
// expected texts, and on arbitrary words.
//
//   m68k_disasm_test cases <cases.bin> <cases.s> <objdump>  lengths and texts of assembled cases
//   m68k_disasm_test sweep <objdump> <scratch file>          every first word, several fills
//   m68k_disasm_test robust                                  arbitrary words, tiny buffers
//   m68k_disasm_test skip <reason>                           reports the test as skipped
//
// Each prints "N passed, N failed" and exits non-zero on a failure (77 when skipped).
#include "flat_image.h"
#include "m68k.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The memory the disassembler reads: `g_image` at `g_base`, zero elsewhere. Every read widens
// [g_read_lo, g_read_hi), offsets from g_base (so across the top of the address space too), so
// a test can check that an instruction's bytes are the ones it read.
std::vector<uint8_t> g_image;
uint32_t g_base;
uint64_t g_read_lo, g_read_hi;

unsigned image_byte(uint32_t address) {
    const uint32_t offset = address - g_base;
    return offset < g_image.size() ? g_image[offset] : 0;
}

void note_read(uint32_t address, unsigned bytes) {
    const uint32_t offset = address - g_base;
    if (offset < g_read_lo)
        g_read_lo = offset;
    if (uint64_t{offset} + bytes > g_read_hi)
        g_read_hi = uint64_t{offset} + bytes;
}

int g_passed, g_failed;

void check(bool ok, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

void check(bool ok, const char *fmt, ...) {
    if (ok) {
        g_passed++;
        return;
    }
    // Enough failures to show a pattern, without flooding the log.
    if (g_failed++ < 40) {
        va_list args;
        va_start(args, fmt);
        std::vfprintf(stdout, fmt, args);
        va_end(args);
        std::fputc('\n', stdout);
    }
}

int finish() {
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed ? 1 : 0;
}

// Addresses of the instructions objdump finds in a raw big-endian 68020 image loaded at 0.
// Continuation lines (further words of a long instruction) carry no mnemonic and are skipped.
std::vector<uint32_t> objdump_addresses(const char *objdump, const char *image) {
    std::vector<uint32_t> addresses;
    const std::string command =
        std::string("'") + objdump + "' -D -z -b binary -m m68k:68020 '" + image + "'";
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return addresses;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        unsigned address;
        int consumed = 0;
        if (std::sscanf(line, " %x:\t%n", &address, &consumed) != 1 || consumed == 0)
            continue;
        const char *words_end = std::strchr(line + consumed, '\t');
        if (words_end && words_end[1] != '\n' && words_end[1] != 0)
            addresses.push_back(address);
    }
    pclose(p);
    return addresses;
}

std::string disassemble(uint32_t pc, unsigned &length) {
    char text[256];
    length = m68k_disassemble(text, sizeof text, pc);
    return text;
}

std::string trim(const std::string &s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The instructions of cases.s in order, each with the text after its '|' (may be empty).
// Labels, comments and directives other than .short produce no instruction.
std::vector<std::string> case_expectations(const char *path) {
    std::vector<std::string> expected;
    FILE *f = std::fopen(path, "r");
    if (!f)
        return expected;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) {
        const std::string line = buf;
        const size_t bar = line.find('|');
        const std::string code = trim(line.substr(0, bar));
        if (code.empty() || code.back() == ':' || (code[0] == '.' && code.rfind(".short", 0) != 0))
            continue;
        expected.push_back(bar == std::string::npos ? "" : trim(line.substr(bar + 1)));
    }
    std::fclose(f);
    return expected;
}

int run_cases(const char *bin, const char *source, const char *objdump) {
    g_base = 0;
    if (!flat_image_read_file(bin, g_image) || g_image.empty()) {
        std::printf("cannot read %s\n", bin);
        return 1;
    }
    // Lengths: at each instruction objdump finds, ours must reach the next one.
    const std::vector<uint32_t> addresses = objdump_addresses(objdump, bin);
    check(!addresses.empty(), "objdump found no instructions in %s", bin);
    for (size_t i = 0; i < addresses.size(); i++) {
        const uint32_t next = i + 1 < addresses.size() ? addresses[i + 1] : g_image.size();
        unsigned length;
        const std::string text = disassemble(addresses[i], length);
        check(addresses[i] + length == next, "length at $%06x: %u, objdump %u (%s)", addresses[i], length,
              next - addresses[i], text.c_str());
    }
    // Texts: walking by our own lengths, instruction n is line n of the source.
    const std::vector<std::string> expected = case_expectations(source);
    check(!expected.empty(), "no cases in %s", source);
    uint32_t pc = 0;
    for (const std::string &want : expected) {
        unsigned length;
        const std::string text = disassemble(pc, length);
        if (!want.empty())
            check(text == want, "at $%06x: got \"%s\", expected \"%s\"", pc, text.c_str(), want.c_str());
        pc += length;
    }
    check(pc == g_image.size(), "the cases walk to $%06x, the code ends at $%06zx", pc, g_image.size());
    return finish();
}

// Every first word, followed by eleven copies of a fill word (extension words and immediates)
// and twelve NOPs on which objdump's walk resynchronises, compared for length with objdump.
// Where objdump and Motorola's 68020 manual part ways, the manual holds; excluded words:
//  - F-line: coprocessor instructions, which this disassembler shows as dc.w (objdump decodes
//    68881/68851 forms);
//  - $4afd: objdump's "swbeg" assembler pseudo-op, an illegal instruction on the 68020;
//  - MOVEC with a control register code the 68020 lacks (it takes an illegal-instruction
//    exception): objdump decodes any code, so for fills that are no valid code MOVEC is excluded.
// The fills are chosen so that, read as an index extension word, each is a valid brief or full
// format (objdump also decodes the reserved full-format combinations, which we show as dc.w).
int run_sweep(const char *objdump, const char *scratch) {
    struct sweep_fill {
        uint16_t word;
        bool movec_valid; // the low 12 bits name a 68020 control register
    };
    static const sweep_fill k_fills[] = {
        {0x0000, true},  // brief format, zero displacements, sfc
        {0x0801, true},  // brief format d0.l, vbr
        {0x0163, false}, // full: word bd, index suppressed, memory indirect long od
        {0x01a5, false}, // full: base suppressed, word bd, post-indexed null od
        {0x8f73, false}, // full: a0.l*8, long bd, index suppressed, indirect long od
        {0x6932, false}, // full: d6.l, long bd, pre-indexed word od
        {0x0117, false}, // full: null bd, post-indexed long od
    };
    constexpr unsigned k_slot = 48;
    for (const sweep_fill &fill : k_fills) {
        g_base = 0;
        g_image.assign(65536u * k_slot, 0);
        for (unsigned w = 0; w < 65536; w++) {
            uint8_t *slot = &g_image[w * k_slot];
            slot[0] = static_cast<uint8_t>(w >> 8);
            slot[1] = static_cast<uint8_t>(w);
            for (unsigned i = 2; i < 24; i += 2) {
                slot[i] = static_cast<uint8_t>(fill.word >> 8);
                slot[i + 1] = static_cast<uint8_t>(fill.word);
            }
            for (unsigned i = 24; i < k_slot; i += 2) {
                slot[i] = 0x4e;
                slot[i + 1] = 0x71;
            }
        }
        FILE *f = std::fopen(scratch, "wb");
        if (!f || std::fwrite(g_image.data(), 1, g_image.size(), f) != g_image.size()) {
            std::printf("cannot write %s\n", scratch);
            return 1;
        }
        std::fclose(f);
        const std::vector<uint32_t> addresses = objdump_addresses(objdump, scratch);
        size_t i = 0;
        for (unsigned w = 0; w < 65536; w++) {
            const uint32_t start = w * k_slot;
            while (i < addresses.size() && addresses[i] < start)
                i++;
            if (w >= 0xf000 || w == 0x4afd || ((w & 0xfffe) == 0x4e7a && !fill.movec_valid))
                continue;
            if (i + 1 >= addresses.size() || addresses[i] != start) {
                check(false, "objdump lost the slot of $%04x (fill $%04x)", w, fill.word);
                continue;
            }
            unsigned length;
            const std::string text = disassemble(start, length);
            check(length == addresses[i + 1] - start, "$%04x with fill $%04x: length %u, objdump %u (%s)", w,
                  fill.word, length, addresses[i + 1] - start, text.c_str());
        }
    }
    std::remove(scratch);
    return finish();
}

// One disassembly at g_base over the current image: the length is even and 2-22 bytes, the reads
// stay inside the instruction, the text fits every buffer size and shorter buffers hold a
// prefix of the full text.
void check_arbitrary() {
    const uint32_t pc = g_base;
    char full[256];
    g_read_lo = UINT64_MAX;
    g_read_hi = 0;
    const unsigned length = m68k_disassemble(full, sizeof full, pc);
    const size_t full_len = strnlen(full, sizeof full);
    check(length >= 2 && length <= 22 && length % 2 == 0, "$%08x: length %u", pc, length);
    // An instruction reads exactly its bytes; a rejected word may have read extension words.
    const bool rejected = std::strncmp(full, "dc.w", 4) == 0;
    check(g_read_lo == 0 && (rejected ? g_read_hi <= 22 : g_read_hi == length),
          "$%08x: read bytes %llu-%llu for length %u (%s)", pc, static_cast<unsigned long long>(g_read_lo),
          static_cast<unsigned long long>(g_read_hi), length, full);
    check(full_len > 0 && full_len < sizeof full, "$%08x: text not terminated", pc);
    static const size_t k_sizes[] = {1, 2, 3, 7, 12, 24};
    for (size_t size : k_sizes) {
        // The buffer is exactly `size` bytes so ASan reports a write past it.
        std::vector<char> small(size, '#');
        const unsigned small_length = m68k_disassemble(small.data(), size, pc);
        const size_t n = strnlen(small.data(), size);
        const size_t want = full_len < size - 1 ? full_len : size - 1;
        check(small_length == length && n == want && std::memcmp(small.data(), full, n) == 0,
              "$%08x: with %zu bytes: \"%.*s\" of \"%s\"", pc, size, static_cast<int>(n), small.data(), full);
    }
    check(m68k_disassemble(nullptr, 0, pc) == length, "$%08x: no buffer changes the length", pc);
}

// Texts for words the assembler does not produce: what objdump decodes otherwise, and the
// reserved encodings that Motorola's manual leaves undefined.
struct raw_case {
    std::vector<uint16_t> words;
    const char *text;
};

const raw_case k_raw_cases[] = {
    {{0xf200, 0x0000}, "dc.w $f200"},          // F-line: coprocessor (FPU) instruction
    {{0xf000, 0x2400}, "dc.w $f000"},          // F-line: coprocessor (MMU) instruction
    {{0xa000}, "dc.w $a000"},                  // A-line
    {{0x4afd}, "dc.w $4afd"},                  // objdump's swbeg
    {{0x4e7a, 0x0805}, "dc.w $4e7a"},          // MOVEC from no 68020 control register
    {{0x4e7b, 0x0003}, "dc.w $4e7b"},          // MOVEC to no 68020 control register (TC)
    {{0x3030, 0x0100}, "dc.w $3030"},          // full format, reserved base displacement size
    {{0x3030, 0x0118}, "dc.w $3030"},          // full format, bit 3 set
    {{0x3030, 0x0114}, "dc.w $3030"},          // full format, I/IS 100 without index suppress
    {{0x3030, 0x0154}, "dc.w $3030"},          // full format, I/IS 100 with index suppress
    {{0x3030, 0x0155}, "dc.w $3030"},          // full format, I/IS 101 with index suppress
    {{0x1040}, "dc.w $1040"},                  // MOVEA.B
    {{0x1008}, "dc.w $1008"},                  // MOVE.B An,Dn
    {{0x4ac8}, "dc.w $4ac8"},                  // TAS An
    {{0x0efc, 0x0008, 0x0000}, "dc.w $0efc"},  // CAS2 with a reserved bit set
    {{0x06d0, 0x0000}, "callm #0,(a0)"},
    {{0x7100}, "dc.w $7100"},                  // MOVEQ with bit 8 set
    {{0x60ff, 0x8000, 0x0000}, "bra.l $80001002"}, // targets past 24 bits get eight digits
    {{0x6000, 0x0000}, "bra.w $001002"},
    {{0x6002}, "bra.s $001004"},
};

int run_robust() {
    // The raw cases, at $1000 so that targets are easy to read.
    for (const raw_case &c : k_raw_cases) {
        g_base = 0x1000;
        g_image.assign(24, 0);
        for (size_t i = 0; i < c.words.size(); i++) {
            g_image[2 * i] = static_cast<uint8_t>(c.words[i] >> 8);
            g_image[2 * i + 1] = static_cast<uint8_t>(c.words[i]);
        }
        unsigned length;
        const std::string text = disassemble(g_base, length);
        check(text == c.text, "$%04x: got \"%s\", expected \"%s\"", c.words[0], text.c_str(), c.text);
    }
    // Every first word with zeroed extension words, placed so that the instruction crosses the
    // top of the address space.
    g_image.assign(24, 0);
    g_base = 0xfffffff8;
    for (unsigned w = 0; w < 65536; w++) {
        g_image[0] = static_cast<uint8_t>(w >> 8);
        g_image[1] = static_cast<uint8_t>(w);
        check_arbitrary();
    }
    // Random words (a fixed xorshift sequence, so failures repeat).
    g_base = 0x00c00000;
    uint32_t x = 0x2545f491;
    for (unsigned n = 0; n < 200000; n++) {
        for (uint8_t &b : g_image) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<uint8_t>(x >> 7);
        }
        check_arbitrary();
    }
    return finish();
}

} // namespace

unsigned m68k_read_disassembler_8(unsigned address) {
    note_read(address, 1);
    return image_byte(address);
}

unsigned m68k_read_disassembler_16(unsigned address) {
    note_read(address, 2);
    return image_byte(address) << 8 | image_byte(address + 1);
}

unsigned m68k_read_disassembler_32(unsigned address) {
    note_read(address, 4);
    return image_byte(address) << 24 | image_byte(address + 1) << 16 | image_byte(address + 2) << 8 |
           image_byte(address + 3);
}

int main(int argc, char **argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "cases" && argc == 5)
        return run_cases(argv[2], argv[3], argv[4]);
    if (mode == "sweep" && argc == 4)
        return run_sweep(argv[2], argv[3]);
    if (mode == "robust")
        return run_robust();
    if (mode == "skip") {
        std::printf("skipped: %s\n", argc > 2 ? argv[2] : "");
        return 77;
    }
    std::fprintf(stderr, "usage: %s cases <bin> <source> <objdump> | sweep <objdump> <scratch> | robust\n",
                 argv[0]);
    return 2;
}
