// cpu_diff_excluded.cpp - what the differential fuzzer leaves out because qemu gets it wrong,
// checked on the interpreter against the MC68020 user's manual instead: PACK/UNPK, CHK2/CMP2,
// memory ASx/LSx, byte steps of A7, signed division overflow by -1.
//
// Each case is a snippet (encodings as the cross assembler gives them), the registers and memory it
// starts from, and the state the manual says it ends in. Flags the manual leaves undefined are
// outside the case's CCR mask. Prints each failing case; exits 1 if any fails.
#include "diff_interp.h"
#include "m68k.h"

#include <cstdio>
#include <cstring>

namespace {

enum : int { D0, D1, D2, D3, D4, D5, D6, D7, A0, A1, A2, A3, A4, A5, A6, A7 };
enum : unsigned { C = 1, V = 2, Z = 4, N = 8, X = 16, ALL = 31 };

struct RegValue {
    int reg = -1; // -1: unused entry
    uint32_t value = 0;
};

struct Bytes { // up to four bytes at a window address, most significant first
    uint32_t address = 0;
    uint32_t value = 0;
    int size = 0; // 0: unused entry
};

struct Code {
    uint16_t words[4];
    uint32_t count;
};

struct Case {
    const char *what;
    Code code;
    RegValue regs_in[3];
    Bytes memory_in[2];
    unsigned ccr_in;
    RegValue regs_out[3];
    Bytes memory_out[2];
    unsigned ccr_out, ccr_mask;
};

constexpr uint32_t M = 0x7400; // scratch memory in the data area

const Case kCases[] = {
    // PACK/UNPK: qemu decodes them as OR. Adjustment added before packing, after unpacking.
    {"pack d2,d3,#$100f: $0477 + $100f = $1486 packs to $46", {{0x8742, 0x100F}, 2},
     {{D2, 0x477}, {D3, 0xAAAAAAAA}}, {}, ALL, {{D2, 0x477}, {D3, 0xAAAAAA46}}, {}, ALL, ALL},
    {"unpk d2,d3,#$000f: $34 unpacks to $0304, + $000f", {{0x8782, 0x000F}, 2},
     {{D2, 0x34}, {D3, 0xAAAAAAAA}}, {}, 0, {{D3, 0xAAAA0313}}, {}, 0, ALL},
    {"pack -(a0),-(a1),#0: the word $1234 below a0 packs to $24 below a1", {{0x8348, 0x0000}, 2},
     {{A0, M + 2}, {A1, M + 0x102}}, {{M, 0x1234, 2}}, 0, {{A0, M}, {A1, M + 0x101}},
     {{M + 0x101, 0x24, 1}}, 0, ALL},
    {"unpk -(a0),-(a1),#$3030: the byte $59 unpacks to the word $3539", {{0x8388, 0x3030}, 2},
     {{A0, M + 1}, {A1, M + 0x102}}, {{M, 0x59, 1}}, 0, {{A0, M}, {A1, M + 0x100}},
     {{M + 0x100, 0x3539, 2}}, 0, ALL},
    // Memory shifts: qemu takes arithmetic or logical from the addressing mode.
    {"asr.w (a0)+ keeps the sign", {{0xE0D8}, 1}, {{A0, M}}, {{M, 0xD601, 2}}, 0, {{A0, M + 2}},
     {{M, 0xEB00, 2}}, X | N | C, ALL},
    {"lsr.w -(a0) shifts in a zero", {{0xE2E0}, 1}, {{A0, M + 2}}, {{M, 0xD601, 2}}, 0, {{A0, M}},
     {{M, 0x6B00, 2}}, X | C, ALL},
    {"asl.w (a0) sets V when the sign changes", {{0xE1D0}, 1}, {{A0, M}}, {{M, 0x4000, 2}}, 0, {},
     {{M, 0x8000, 2}}, N | V, ALL},
    // Byte accesses through A7 step it by 2; qemu steps some by 1.
    {"addx.b -(a7),-(a7): $02 + $01 + X", {{0xDF0F}, 1}, {{A7, M + 4}}, {{M, 0x02, 1}, {M + 2, 0x01, 1}},
     X | Z, {{A7, M}}, {{M, 0x04, 1}}, 0, ALL},
    {"abcd -(a7),-(a7): 28 + 19 = 47", {{0xCF0F}, 1}, {{A7, M + 4}}, {{M, 0x28, 1}, {M + 2, 0x19, 1}}, Z,
     {{A7, M}}, {{M, 0x47, 1}}, 0, X | Z | C},
    {"cas.b d0,d1,(a7)+: equal, so d1 is stored", {{0x0ADF, 0x0040}, 2},
     {{A7, M}, {D0, 0x55}, {D1, 0x66}}, {{M, 0x55, 1}}, X, {{A7, M + 2}}, {{M, 0x66, 1}}, X | Z, ALL},
    {"tas (a7)+", {{0x4ADF}, 1}, {{A7, M}}, {{M, 0x00, 1}}, X | V | C, {{A7, M + 2}}, {{M, 0x80, 1}}, X | Z,
     ALL},
    // CHK2/CMP2: qemu raises illegal instruction. Bounds pair at $7100 (word), $7104 (byte),
    // $7108 (long); a data register compares its low part only.
    {"chk2.w $7100,d1 inside the bounds", {{0x02F8, 0x1800, 0x7100}, 3}, {{D1, 0xFFFF0015}},
     {{0x7100, 0x00100020, 4}}, C | Z, {{D1, 0xFFFF0015}}, {}, 0, X | Z | C},
    {"chk2.w $7100,d1 on the upper bound", {{0x02F8, 0x1800, 0x7100}, 3}, {{D1, 0x12340020}},
     {{0x7100, 0x00100020, 4}}, C, {}, {}, Z, X | Z | C},
    {"cmp2.b $7104,d1 above the bounds", {{0x00F8, 0x1000, 0x7104}, 3}, {{D1, 0x30}}, {{0x7104, 0x1020, 2}},
     Z, {}, {}, C, X | Z | C},
    {"cmp2.b $7104,d1 below the bounds", {{0x00F8, 0x1000, 0x7104}, 3}, {{D1, 0xFFFFFF05}},
     {{0x7104, 0x1020, 2}}, 0, {}, {}, C, X | Z | C},
    {"cmp2.l $7108,a1 on the lower bound", {{0x04F8, 0x9000, 0x7108}, 3}, {{A1, 0x7000}},
     {{0x7108, 0x7000, 4}, {0x710C, 0x8000, 4}}, C, {{A1, 0x7000}}, {}, Z, X | Z | C},
    // Signed division of the most negative dividend by -1 overflows: V set, operands kept.
    {"divs.w #-1,d0 overflows", {{0x81FC, 0xFFFF}, 2}, {{D0, 0x80000000}}, {}, X | C, {{D0, 0x80000000}}, {},
     X | V, X | V | C},
    {"divs.l #-1,d0 overflows", {{0x4C7C, 0x0800, 0xFFFF, 0xFFFF}, 4}, {{D0, 0x80000000}}, {}, 0,
     {{D0, 0x80000000}}, {}, V, X | V | C},
    {"divsl.l #-1,d1:d0 overflows", {{0x4C7C, 0x0801, 0xFFFF, 0xFFFF}, 4}, {{D0, 0x80000000}, {D1, 7}}, {}, 0,
     {{D0, 0x80000000}, {D1, 7}}, {}, V, X | V | C},
};

void put(uint8_t *window, const Bytes &b)
{
    for (int i = 0; i < b.size; i++)
        window[b.address - DIFF_WINDOW_BASE + uint32_t(i)] = uint8_t(b.value >> (8 * (b.size - 1 - i)));
}

uint32_t get(const uint8_t *window, const Bytes &b)
{
    uint32_t v = 0;
    for (int i = 0; i < b.size; i++)
        v = v << 8 | window[b.address - DIFF_WINDOW_BASE + uint32_t(i)];
    return v;
}

// The case's failures, printed; 0 if it holds.
int check(const Case &k, DiffCase &c, DiffOutcome &o)
{
    std::memset(&c, 0, sizeof c);
    c.regs[A7] = 0x8E00;
    for (const RegValue &r : k.regs_in)
        if (r.reg >= 0)
            c.regs[r.reg] = r.value;
    for (const Bytes &b : k.memory_in)
        put(c.window, b);
    c.ccr = k.ccr_in;
    std::memcpy(c.code, k.code.words, sizeof k.code.words);
    c.code_words = k.code.count;
    diff_run_interpreter(c, o);
    int failures = 0;
    auto fail = [&](const char *part, uint32_t expected, uint32_t got) {
        std::printf("FAIL %s: %s expected %08x, got %08x\n", k.what, part, expected, got);
        failures++;
    };
    if (o.exception >= 0)
        fail("exception vector", 0, uint32_t(o.exception));
    static const char *const names[] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7",
                                        "a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7"};
    for (const RegValue &r : k.regs_out)
        if (r.reg >= 0 && o.state[r.reg] != r.value)
            fail(names[r.reg], r.value, o.state[r.reg]);
    if ((o.state[16] & k.ccr_mask) != k.ccr_out)
        fail("ccr", k.ccr_out, o.state[16] & k.ccr_mask);
    for (const Bytes &b : k.memory_out)
        if (get(o.window, b) != b.value)
            fail("memory", b.value, get(o.window, b));
    return failures;
}

} // namespace

int main()
{
    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68EC020);
    static DiffCase c;
    static DiffOutcome o;
    int failed = 0;
    for (const Case &k : kCases)
        failed += check(k, c, o) ? 1 : 0;
    int total = int(sizeof kCases / sizeof kCases[0]);
    std::printf("%d passed, %d failed\n", total - failed, failed);
    return failed ? 1 : 0;
}
