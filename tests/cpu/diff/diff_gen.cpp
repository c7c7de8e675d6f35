// diff_gen.cpp - random 68020 user-mode instruction sequences for the differential fuzzer.
//
// A sequence is a list of items: one instruction under test, preceded by the set-up instructions
// its operands need (a known index, a pointer, a non-zero divisor) and followed by whatever masks
// flags the MC68020 user's manual leaves undefined. The generator tracks which registers hold known
// values so every address it forms lands in the window; branches only go forward, to a later item
// boundary or the end, and where paths join, registers that may differ become unknown.
//
// Left out on purpose, with the reason:
// - privileged instructions, TRAP/ILLEGAL/BKPT, TRAPcc/TRAPV/CHK/CHK2 that would trap, division by
//   zero: Linux user mode turns every exception into a signal; signed division by -1, which qemu's
//   host division traps on when the dividend is the most negative number;
// - CALLM/RTM, CHK2 and CMP2: qemu's 68020 does not implement them (illegal instruction);
// - PACK/UNPK: qemu's 68020 decodes them as OR (PACK D2,D3 ORs D3 into D2);
// - memory ASx/LSx whose mode number contradicts them: qemu takes arithmetic or logical from bit 3
//   of the opcode, the low bit of the mode there (ASR.W (A0)+ shifts in zeros, LSR.W -(A0) copies
//   the sign), and V after a memory ASL, which qemu never sets: it is cleared;
// - CAS.B and TAS through (A7)+ or -(A7), and ADDX/SUBX/ABCD/SBCD -(A7) on bytes: qemu steps A7 by 1,
//   the manual by 2 as for every byte access through A7;
//   (cpu_diff_excluded checks these, and CHK2/CMP2 and PACK/UNPK, against the manual instead)
// - flags the manual calls undefined are cleared with ANDI to CCR right after the instruction:
//   N and V after ABCD/SBCD/NBCD, N, Z, V and C after a non-trapping CHK, N and Z
//   after a DIVU/DIVS overflow (V set);
// - MULx.L Dh:Dl with Dh = Dl and 64-bit DIVx.L with Dr = Dq (results undefined), CAS2 with
//   Dc1 = Dc2, LINK/UNLK on A7 (which value is pushed or loaded is not specified);
// - invalid BCD digits: the manual leaves ABCD/SBCD/NBCD results on them undefined, so BCD operands
//   are loaded with valid packed BCD first.
#include "diff_gen.h"

#include <cstring>

namespace {

// Addressing-mode classes, one bit per mode.
enum : unsigned {
    M_DN = 1, M_AN = 2, M_IND = 4, M_POST = 8, M_PRE = 16, M_D16 = 32, M_IDX = 64,
    M_ABSW = 128, M_ABSL = 256, M_PCD16 = 512, M_PCIDX = 1024, M_IMM = 2048,
};
constexpr unsigned A_ALL = 4095;
constexpr unsigned A_DATA = A_ALL & ~M_AN;
constexpr unsigned A_MEM = A_DATA & ~M_DN;
constexpr unsigned A_CTRL = M_IND | M_D16 | M_IDX | M_ABSW | M_ABSL | M_PCD16 | M_PCIDX;
constexpr unsigned A_DALT = M_DN | M_IND | M_POST | M_PRE | M_D16 | M_IDX | M_ABSW | M_ABSL;
constexpr unsigned A_MALT = A_DALT & ~M_DN;
constexpr unsigned A_CALT = M_IND | M_D16 | M_IDX | M_ABSW | M_ABSL;

constexpr uint32_t kWinLo = DIFF_WINDOW_BASE, kDataLo = DIFF_DATA_BASE, kWinHi = DIFF_WINDOW_END;
constexpr uint32_t kPtrTable = kWinLo; // pointers into the data area, read by memory-indirect modes
constexpr int kPtrCount = 32;
constexpr uint32_t kCodeCells = kWinLo + 0x80; // code addresses for indirect jumps
constexpr int kCodeCellCount = 16;
constexpr uint32_t kConstants = kWinLo + 0xC0; // random values: divisors, bound pairs
constexpr uint32_t kCodeLimit = DIFF_CODE_MAX / 2 - 96; // words; leaves room for the last item
constexpr int kMaxFixups = 16;
constexpr int kNearBranch = 60; // a byte branch resolves once its target is this far away

enum { CCR_C = 1, CCR_V = 2, CCR_Z = 4, CCR_N = 8, CCR_X = 16 };

// What the generator knows of the registers: r 0-7 are d0-d7, 8-15 are a0-a7.
struct Regs {
    uint32_t v[16];
    uint16_t known;
};

enum FixKind : uint8_t { FIX_DISP8, FIX_DISP16, FIX_DISP32, FIX_ABS32, FIX_CELL };

// A forward reference to an item boundary that is not emitted yet.
struct Fixup {
    FixKind kind;
    uint32_t word;   // code word to patch
    uint32_t from;   // displacement base, or the code cell's address
    int items_left;  // boundaries to pass; -1: the end of the sequence
    bool live;       // emitted on an executed path
    Regs snap;       // registers on arrival along the branch
};

struct Gen {
    DiffCase *c;
    uint64_t rng;
    Regs r;
    bool live;          // the code being emitted is reachable
    uint16_t reserved;  // registers the current item relies on: set-ups must not load them
    Fixup fix[kMaxFixups];
    int nfix;
    int cells_used;
    bool failed;        // the current item cannot be built: it is rolled back
};

// ---------------------------------------------------------------------------------------------
// Random numbers and values

uint32_t next(Gen &g)
{
    uint64_t z = (g.rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) >> 16);
}
uint32_t below(Gen &g, uint32_t n) { return next(g) % n; }
bool chance(Gen &g, unsigned percent) { return below(g, 100) < percent; }
int32_t between(Gen &g, int32_t lo, int32_t hi) { return lo + int32_t(below(g, uint32_t(hi - lo + 1))); }

const uint32_t kEdgeValues[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
                                0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x80000001, 0xFFFF8000,
                                0x00008000, 0x0000FF80, 31, 32, 33, 63, 64};

uint32_t value(Gen &g)
{
    switch (below(g, 6)) {
    case 0: return kEdgeValues[below(g, sizeof kEdgeValues / sizeof kEdgeValues[0])];
    case 1: return below(g, 16);
    case 2: return uint32_t(-int32_t(below(g, 16)));
    case 3: return (next(g) << 16) ^ next(g) ^ below(g, 256);
    case 4: return below(g, 0x10000);
    default: return (next(g) << 16) | (next(g) & 0xFFFF);
    }
}

uint32_t bcd_byte(Gen &g) { return below(g, 10) << 4 | below(g, 10); }

bool fits16(int64_t v) { return v >= -32768 && v <= 32767; }
bool fits8(int64_t v) { return v >= -128 && v <= 127; }
int32_t sext16(uint32_t v) { return int16_t(v & 0xFFFF); }
int32_t sext8(uint32_t v) { return int8_t(v & 0xFF); }

bool cond_true(unsigned cc, unsigned ccr)
{
    bool c = ccr & CCR_C, v = ccr & CCR_V, z = ccr & CCR_Z, n = ccr & CCR_N;
    switch (cc) {
    case 0: return true;
    case 1: return false;
    case 2: return !c && !z;
    case 3: return c || z;
    case 4: return !c;
    case 5: return c;
    case 6: return !z;
    case 7: return z;
    case 8: return !v;
    case 9: return v;
    case 10: return !n;
    case 11: return n;
    case 12: return n == v;
    case 13: return n != v;
    case 14: return !z && n == v;
    default: return z || n != v;
    }
}

// ---------------------------------------------------------------------------------------------
// Registers and the window

bool known(const Gen &g, int r) { return g.r.known >> r & 1; }
void set_known(Gen &g, int r, uint32_t v) { g.r.v[r] = v; g.r.known |= uint16_t(1u << r); }
void clobber(Gen &g, int r) { g.r.known &= uint16_t(~(1u << r)); }
void reserve(Gen &g, int r) { g.reserved |= uint16_t(1u << r); }

// [addr, addr + len) lies in the window (in its data area for a write).
bool fits(uint32_t addr, int64_t len, bool write) { return addr >= (write ? kDataLo : kWinLo) && addr + len <= kWinHi; }

uint32_t window_read(const Gen &g, uint32_t addr, int size)
{
    uint32_t v = 0;
    for (int i = 0; i < size; i++)
        v = v << 8 | g.c->window[addr - kWinLo + uint32_t(i)];
    return v;
}

void window_write32(Gen &g, uint32_t addr, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        g.c->window[addr - kWinLo + uint32_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// A random read-only constant address whose value of `size` bytes satisfies `accept`.
template <class Accept> bool find_constant(Gen &g, int size, uint32_t *addr, Accept accept)
{
    uint32_t span = kDataLo - kConstants - uint32_t(size) + 1, start = below(g, span);
    for (uint32_t i = 0; i < span; i++) {
        uint32_t a = kConstants + (start + i) % span;
        if (accept(window_read(g, a, size), a)) {
            *addr = a;
            return true;
        }
    }
    return false;
}

uint32_t data_address(Gen &g, int len) { return kDataLo + below(g, kWinHi - kDataLo - uint32_t(len)); }

// ---------------------------------------------------------------------------------------------
// Emitting code

uint32_t here(const Gen &g) { return DIFF_CODE_BASE + g.c->code_words * 2; }

void word(Gen &g, uint32_t w)
{
    if (g.c->code_words >= DIFF_CODE_MAX / 2 - 4) {
        g.failed = true;
        return;
    }
    g.c->code[g.c->code_words++] = uint16_t(w);
}
void longword(Gen &g, uint32_t v) { word(g, v >> 16); word(g, v & 0xFFFF); }
void start_insn(Gen &g) { g.c->insn_start[g.c->insn_count++] = uint16_t(g.c->code_words); }

// A random register in [first, first + count) that the current item does not rely on, or -1.
int free_reg(Gen &g, int first, int count)
{
    int start = int(below(g, uint32_t(count)));
    for (int i = 0; i < count; i++) {
        int r = first + (start + i) % count;
        if (!(g.reserved >> r & 1))
            return r;
    }
    return -1;
}

void load_data(Gen &g, int dn, uint32_t v)
{
    start_insn(g);
    if (fits8(int32_t(v)) && chance(g, 70)) {
        word(g, 0x7000 | dn << 9 | (v & 0xFF)); // moveq
    } else {
        word(g, 0x203C | dn << 9); // move.l #v,dn
        longword(g, v);
    }
    set_known(g, dn, v);
}

void load_addr(Gen &g, int an, uint32_t v)
{
    start_insn(g);
    word(g, (chance(g, 50) ? 0x41F9 : 0x207C) | an << 9); // lea v.l,an / movea.l #v,an
    longword(g, v);
    set_known(g, 8 + an, v);
}

// Set-ups load a register the item does not rely on yet and reserve it. -1 on failure.
int setup_data(Gen &g, uint32_t v)
{
    int r = free_reg(g, 0, 8);
    if (r < 0) {
        g.failed = true;
        return -1;
    }
    load_data(g, r, v);
    reserve(g, r);
    return r;
}

int setup_addr(Gen &g, uint32_t v)
{
    int r = free_reg(g, 8, 7);
    if (r < 0) {
        g.failed = true;
        return -1;
    }
    load_addr(g, r - 8, v);
    reserve(g, r);
    return r;
}

// A data register holding a known value that satisfies `accept`, loading `fallback` if none does.
template <class Accept> int data_reg_with(Gen &g, uint32_t fallback, Accept accept)
{
    int start = int(below(g, 8));
    if (chance(g, 60))
        for (int i = 0; i < 8; i++) {
            int r = (start + i) % 8;
            if (known(g, r) && accept(g.r.v[r])) {
                reserve(g, r);
                return r;
            }
        }
    return setup_data(g, fallback);
}

// The stack pointer can take `push` bytes below it and give `pop` bytes above it.
bool ensure_stack(Gen &g, int push, int pop)
{
    if (known(g, 15) && fits(g.r.v[15] - uint32_t(push), push + pop, true))
        return true;
    if (g.reserved >> 15 & 1)
        return false;
    load_addr(g, 7, (kWinHi - 0x300 + below(g, 0x200)) & ~1u);
    reserve(g, 15);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Effective addresses

// What an operand must reach: [target + skew, target + skew + len) readable, or writable.
struct Want {
    int len;
    bool write;
    int32_t skew;
    bool forced;     // target is given
    uint32_t target;
    int size;        // operand size: the (An)+ and -(An) step
};

Want want(int size, bool write) { return Want{size, write, 0, false, 0, size}; }
Want want_at(uint32_t target, int len, int size) { return Want{len, false, 0, true, target, size}; }

struct Ea {
    uint8_t mode, reg;
    uint16_t ext[10];
    uint8_t n;           // encoded extension words (all but PC-relative ones)
    uint8_t pc;          // PC-relative: 1 (d16,PC), 2 brief, 3 full (long base displacement);
                         // the displacement is encoded where the instruction lands
    uint16_t pc_first;   // brief/full extension word without its displacement
    uint32_t pc_rest;    // displacement plus the address of the first extension word
    uint32_t addr;       // the address accessed (memory modes)
};

bool reaches(const Want &w, uint32_t t) { return (!w.forced || t == w.target) && fits(t + uint32_t(w.skew), w.len, w.write); }

uint32_t pick_target(Gen &g, const Want &w)
{
    if (w.forced)
        return w.target;
    uint32_t lo = (w.write ? kDataLo : kWinLo), hi = kWinHi - uint32_t(w.len);
    return lo + below(g, hi - lo + 1) - uint32_t(w.skew);
}

// PC-relative operands read the code already emitted: [target + skew, + len) inside it.
bool in_code(const Gen &g, const Want &w, uint32_t t)
{
    uint32_t first = t + uint32_t(w.skew);
    return first >= DIFF_CODE_BASE && first + uint32_t(w.len) <= here(g);
}

int step_of(int an, int size) { return an == 7 && size == 1 ? 2 : size; }

// A known address register (r 8-15) accepted by `accept`, or -1.
template <class Accept> int known_addr_reg(Gen &g, Accept accept)
{
    int start = int(below(g, 8));
    for (int i = 0; i < 8; i++) {
        int r = 8 + (start + i) % 8;
        if (known(g, r) && accept(g.r.v[r]))
            return r;
    }
    return -1;
}

bool plan_register_indirect(Gen &g, Ea &ea, const Want &w, unsigned mode)
{
    auto address = [&](int r) {
        uint32_t a = g.r.v[r];
        return mode == M_PRE ? a - uint32_t(step_of(r - 8, w.size)) : a;
    };
    int r = -1, start = int(below(g, 8));
    for (int i = 0; i < 8 && r < 0; i++) {
        int c = 8 + (start + i) % 8;
        if (known(g, c) && reaches(w, address(c)))
            r = c;
    }
    if (r < 0) {
        uint32_t t = pick_target(g, w);
        r = setup_addr(g, mode == M_PRE ? t + uint32_t(w.size) : t);
        if (r < 0)
            return false;
    }
    reserve(g, r);
    ea.mode = mode == M_IND ? 2 : mode == M_POST ? 3 : 4;
    ea.reg = uint8_t(r - 8);
    ea.addr = address(r);
    int step = step_of(r - 8, w.size);
    if (mode == M_POST)
        g.r.v[r] += uint32_t(step);
    if (mode == M_PRE)
        g.r.v[r] -= uint32_t(step);
    return true;
}

bool plan_d16(Gen &g, Ea &ea, const Want &w)
{
    uint32_t t = pick_target(g, w);
    int r = known_addr_reg(g, [&](uint32_t a) { return fits16(int64_t(int32_t(t - a))); });
    if (r < 0 && (r = setup_addr(g, t + uint32_t(between(g, -2000, 2000)))) < 0)
        return false;
    reserve(g, r);
    ea.mode = 5;
    ea.reg = uint8_t(r - 8);
    ea.ext[ea.n++] = uint16_t(t - g.r.v[r]);
    ea.addr = t;
    return true;
}

// An index register: its extension-word bits and the value it adds.
struct Index {
    uint16_t bits;
    uint32_t value;
};

Index index_of(Gen &g, int r, bool is_long, unsigned scale)
{
    uint32_t v = is_long ? g.r.v[r] : uint32_t(sext16(g.r.v[r]));
    reserve(g, r);
    return Index{uint16_t((r >= 8) << 15 | (r & 7) << 12 | is_long << 11 | scale << 9), v << scale};
}

// Any known register as an index, or a fresh one holding `fallback`.
bool any_index(Gen &g, Index &ix, uint32_t fallback)
{
    unsigned scale = below(g, 4);
    bool is_long = chance(g, 50);
    int start = int(below(g, 16));
    for (int i = 0; i < 16; i++) {
        int r = (start + i) % 16;
        if (known(g, r) && chance(g, 70)) {
            ix = index_of(g, r, is_long, scale);
            return true;
        }
    }
    int r = setup_data(g, fallback);
    if (r < 0)
        return false;
    ix = index_of(g, r, is_long, scale);
    return true;
}

// Displacement size bits for a full extension word (1 null, 2 word, 3 long), preferring short.
unsigned disp_size(Gen &g, int32_t d, bool allow_null)
{
    if (d == 0 && allow_null && chance(g, 70))
        return 1;
    if (fits16(d) && chance(g, 75))
        return 2;
    return 3;
}

void put_disp(uint16_t *ext, uint8_t &n, unsigned size, uint32_t d)
{
    if (size == 2)
        ext[n++] = uint16_t(d);
    if (size == 3) {
        ext[n++] = uint16_t(d >> 16);
        ext[n++] = uint16_t(d);
    }
}

// Brief extension word: base An (or PC) + index * scale + d8. An index that fits rarely exists, so
// one is usually loaded; a .W index gets random upper bits it must ignore. PC-relative ones read
// the code just before them; their d8 is checked when the instruction lands.
bool plan_brief(Gen &g, Ea &ea, const Want &w, bool pc)
{
    if (pc && (w.forced || w.write))
        return false;
    unsigned scale = below(g, 4);
    bool is_long = chance(g, 50);
    Index ix{};
    if (pc) {
        int r = data_reg_with(g, uint32_t(between(g, -8, 8)), [&](uint32_t x) { return int32_t(x) >= -8 && int32_t(x) <= 8; });
        if (r < 0)
            return false;
        ix = index_of(g, r, true, 0);
        uint32_t t = here(g) + 2 + ix.value + uint32_t(between(g, -100, -24));
        if (!in_code(g, w, t))
            return false;
        ea = Ea{};
        ea.mode = 7;
        ea.reg = 3;
        ea.pc = 2;
        ea.pc_first = ix.bits;
        ea.pc_rest = t - ix.value;
        ea.addr = t;
        return true;
    }
    uint32_t t = pick_target(g, w);
    int base = known_addr_reg(g, [&](uint32_t a) { return fits16(int64_t(int32_t(t - a))); });
    if (base < 0 && (base = setup_addr(g, t + uint32_t(between(g, -3000, 3000)))) < 0)
        return false;
    reserve(g, base);
    uint32_t base_value = g.r.v[base];
    bool found = false;
    for (int tries = 0; tries < 4 && !found; tries++) {
        int r = int(below(g, 16));
        uint32_t v = (is_long ? g.r.v[r] : uint32_t(sext16(g.r.v[r]))) << scale;
        if (known(g, r) && fits8(int64_t(int32_t(t - base_value - v)))) {
            ix = index_of(g, r, is_long, scale);
            found = true;
        }
    }
    if (!found) {
        int32_t d8 = between(g, -100, 100), step = 1 << scale;
        int32_t rest = int32_t(t - base_value) - d8;
        int32_t steps = rest >= 0 ? rest / step : -((-rest + step - 1) / step);
        if (!is_long && !fits16(steps))
            return false;
        int r = setup_data(g, is_long ? uint32_t(steps) : (next(g) << 16) | (uint32_t(steps) & 0xFFFF));
        if (r < 0)
            return false;
        ix = index_of(g, r, is_long, scale);
    }
    int32_t d = int32_t(t - base_value - ix.value);
    if (!fits8(d))
        return false;
    ea.mode = 6;
    ea.reg = uint8_t(base - 8);
    ea.ext[ea.n++] = uint16_t(ix.bits | (uint32_t(d) & 0xFF));
    ea.addr = t;
    return true;
}

// Full extension word: optional base (An or PC), optional index, optional memory indirection
// through the pointer table, base and outer displacements of any size.
bool plan_full(Gen &g, Ea &ea, const Want &w, bool pc)
{
    bool base_suppressed = chance(g, 25);
    int base = -1;
    uint32_t base_value = 0;
    if (!base_suppressed && !pc) {
        base = known_addr_reg(g, [](uint32_t) { return true; });
        if (base < 0)
            base_suppressed = true;
        else {
            reserve(g, base);
            base_value = g.r.v[base];
        }
    }
    Index ix{0, 0};
    bool index_suppressed = chance(g, 30);
    if (!index_suppressed && !any_index(g, ix, value(g)))
        return false;
    unsigned indirect = below(g, 3); // 0 none, 1 pre-indexed (or plain indirect), 2 post-indexed
    if (index_suppressed && indirect == 2)
        indirect = 1;
    uint32_t t = pick_target(g, w);
    bool symbolic_pc = pc && !base_suppressed; // the base is where the extension word lands
    uint32_t bd_target, od = 0;
    unsigned od_size = 1;
    if (indirect == 0) {
        bd_target = t - ix.value;
    } else {
        int cell = int(below(g, kPtrCount));
        uint32_t cell_addr = kPtrTable + uint32_t(cell) * 4, pointer = window_read(g, cell_addr, 4);
        uint32_t added = indirect == 2 ? ix.value : 0;
        if (!w.forced && chance(g, 30) && reaches(w, pointer + added))
            t = pointer + added;
        od = t - pointer - added;
        od_size = disp_size(g, int32_t(od), true);
        bd_target = indirect == 1 ? cell_addr - ix.value : cell_addr;
    }
    if (!reaches(w, t))
        return false;
    uint16_t bits = uint16_t(ix.bits | 0x100 | base_suppressed << 7 | index_suppressed << 6);
    unsigned iis = indirect == 0 ? 0 : (indirect == 2 ? 4 : 0) | (od_size & 3);
    ea.addr = t;
    if (symbolic_pc) {
        ea.mode = 7; // a long base displacement: the window is too far from the code for a word
        ea.reg = 3;
        ea.pc = 3;
        ea.pc_first = uint16_t(bits | 3 << 4 | iis);
        ea.pc_rest = bd_target;
        put_disp(ea.ext, ea.n, od_size, od);
        return true;
    }
    uint32_t bd = bd_target - base_value;
    unsigned bd_size = disp_size(g, int32_t(bd), true);
    ea.mode = pc ? 7 : 6;
    ea.reg = pc ? 3 : uint8_t(base < 0 ? below(g, 8) : uint32_t(base - 8));
    ea.ext[ea.n++] = uint16_t(bits | bd_size << 4 | iis);
    put_disp(ea.ext, ea.n, bd_size, bd);
    put_disp(ea.ext, ea.n, od_size, od);
    return true;
}

bool plan_abs(Gen &g, Ea &ea, const Want &w, bool is_long)
{
    uint32_t t = pick_target(g, w);
    if (!is_long) {
        if (t + uint32_t(w.len) > 0x8000) {
            if (w.forced)
                return false;
            uint32_t lo = w.write ? kDataLo : kWinLo;
            t = lo + below(g, 0x8000 - lo - uint32_t(w.len)) - uint32_t(w.skew);
        }
        ea.ext[ea.n++] = uint16_t(t);
    } else {
        ea.ext[ea.n++] = uint16_t(t >> 16);
        ea.ext[ea.n++] = uint16_t(t);
    }
    ea.mode = 7;
    ea.reg = is_long ? 1 : 0;
    ea.addr = t;
    return true;
}

bool plan_pc_d16(Gen &g, Ea &ea, const Want &w)
{
    if (w.forced || w.write || here(g) < DIFF_CODE_BASE + uint32_t(w.len))
        return false;
    ea.addr = DIFF_CODE_BASE + below(g, here(g) - DIFF_CODE_BASE - uint32_t(w.len) + 1) - uint32_t(w.skew);
    if (!in_code(g, w, ea.addr))
        return false;
    ea.mode = 7;
    ea.reg = 2;
    ea.pc = 1;
    ea.pc_rest = ea.addr;
    return true;
}

void plan_immediate(Gen &g, Ea &ea, int size, uint32_t v)
{
    ea.mode = 7;
    ea.reg = 4;
    if (size == 4)
        ea.ext[ea.n++] = uint16_t(v >> 16);
    ea.ext[ea.n++] = uint16_t(size == 1 ? v & 0xFF : v);
}

// Plans an operand in one of `modes`. Register modes pick a random register; memory modes reach
// the window as `w` asks and may emit set-ups.
bool plan_ea(Gen &g, Ea &ea, unsigned modes, const Want &w)
{
    ea = Ea{};
    for (int tries = 0; tries < 6 && modes && !g.failed; tries++) {
        unsigned bit = 0, n = below(g, uint32_t(__builtin_popcount(modes)));
        for (unsigned b = 1; !bit; b <<= 1)
            if (modes & b && n-- == 0)
                bit = b;
        bool done = false;
        switch (bit) {
        case M_DN: ea.mode = 0; ea.reg = uint8_t(below(g, 8)); done = true; break;
        case M_AN: ea.mode = 1; ea.reg = uint8_t(below(g, 8)); done = true; break;
        case M_IND: case M_POST: case M_PRE: done = plan_register_indirect(g, ea, w, bit); break;
        case M_D16: done = plan_d16(g, ea, w); break;
        case M_IDX: done = chance(g, 40) ? plan_brief(g, ea, w, false) : plan_full(g, ea, w, false); break;
        case M_ABSW: done = plan_abs(g, ea, w, false); break;
        case M_ABSL: done = plan_abs(g, ea, w, true); break;
        case M_PCD16: done = plan_pc_d16(g, ea, w); break;
        case M_PCIDX: done = chance(g, 40) ? plan_brief(g, ea, w, true) : plan_full(g, ea, w, true); break;
        case M_IMM: plan_immediate(g, ea, w.size, value(g)); done = true; break;
        default: break;
        }
        if (done && !g.failed)
            return true;
        modes &= ~bit;
        ea = Ea{};
    }
    g.failed = true;
    return false;
}

unsigned ea_field(const Ea &ea) { return unsigned(ea.mode) << 3 | ea.reg; }

void put_ea(Gen &g, const Ea &ea)
{
    if (ea.pc == 0) {
        for (unsigned i = 0; i < ea.n; i++)
            word(g, ea.ext[i]);
        return;
    }
    int32_t d = int32_t(ea.pc_rest - here(g));
    if ((ea.pc == 1 && !fits16(d)) || (ea.pc == 2 && !fits8(d))) {
        g.failed = true;
        return;
    }
    if (ea.pc == 1)
        word(g, uint32_t(d));
    else if (ea.pc == 2)
        word(g, ea.pc_first | (uint32_t(d) & 0xFF));
    else {
        word(g, ea.pc_first);
        longword(g, uint32_t(d));
        for (unsigned i = 0; i < ea.n; i++)
            word(g, ea.ext[i]);
    }
}

// The operand is (A7)+ or -(A7).
bool a7_stepped(const Ea &ea) { return (ea.mode == 3 || ea.mode == 4) && ea.reg == 7; }

// After an instruction wrote its operand: a register operand no longer holds a known value.
void wrote(Gen &g, const Ea &ea)
{
    if (ea.mode == 0)
        clobber(g, ea.reg);
    if (ea.mode == 1)
        clobber(g, 8 + ea.reg);
}

// A data-register operand (mode 0) chosen by the caller.
Ea data_reg(int r)
{
    Ea ea{};
    ea.reg = uint8_t(r);
    return ea;
}

unsigned pick_size(Gen &g) { return 1u << below(g, 3); } // 1, 2 or 4 bytes
unsigned size_bits(unsigned size) { return size == 1 ? 0 : size == 2 ? 1 : 2; }

void mask_ccr(Gen &g, unsigned keep)
{
    start_insn(g);
    word(g, 0x023C); // andi.b #keep,ccr
    word(g, keep);
}

// ---------------------------------------------------------------------------------------------
// Forward branches

void add_fixup(Gen &g, FixKind kind, uint32_t word_at, uint32_t from, int items_left)
{
    if (g.nfix == kMaxFixups) {
        g.failed = true;
        return;
    }
    // The boundary right after the referring item counts too: a target is at least one item ahead.
    g.fix[g.nfix++] = Fixup{kind, word_at, from, items_left < 0 ? -1 : items_left + 1, g.live, g.r};
}

// A target `items` boundaries ahead (or the end), for a displacement word about to be emitted.
int target_items(Gen &g, bool to_end) { return to_end ? -1 : 1 + int(below(g, 3)); }

void resolve(Gen &g, int i)
{
    Fixup f = g.fix[i];
    g.fix[i] = g.fix[--g.nfix];
    uint32_t target = here(g), disp = target - f.from;
    uint16_t *code = g.c->code;
    switch (f.kind) {
    case FIX_DISP8: code[f.word] = uint16_t((code[f.word] & 0xFF00) | (disp & 0xFF)); break;
    case FIX_DISP16: code[f.word] = uint16_t(disp); break;
    case FIX_DISP32: code[f.word] = uint16_t(disp >> 16); code[f.word + 1] = uint16_t(disp); break;
    case FIX_ABS32: code[f.word] = uint16_t(target >> 16); code[f.word + 1] = uint16_t(target); break;
    case FIX_CELL: window_write32(g, f.from, target); break;
    }
    if (!f.live)
        return;
    if (!g.live) {
        g.r = f.snap;
        g.live = true;
        return;
    }
    for (int r = 0; r < 16; r++)
        if (!(f.snap.known >> r & 1) || f.snap.v[r] != g.r.v[r])
            clobber(g, r);
}

// At an item boundary: pending references that target it are patched.
void boundary(Gen &g)
{
    for (int i = g.nfix - 1; i >= 0; i--) {
        Fixup &f = g.fix[i];
        if (f.items_left > 0)
            f.items_left--;
        bool near_limit = f.kind == FIX_DISP8 && here(g) - f.from > uint32_t(kNearBranch);
        if (f.items_left == 0 || near_limit)
            resolve(g, i);
    }
}

// The code after an unconditional transfer runs only if a branch lands in it.
void transfer(Gen &g) { g.live = false; }

// ---------------------------------------------------------------------------------------------
// Instructions under test. Each returns false when it cannot be built here (rolled back).

bool e_move(Gen &g)
{
    unsigned size = pick_size(g);
    Ea src, dst;
    if (!plan_ea(g, src, size == 1 ? A_ALL & ~M_AN : A_ALL, want(int(size), false)))
        return false;
    bool movea = size != 1 && chance(g, 20);
    if (movea) {
        int r = free_reg(g, 8, 7);
        if (r < 0)
            return false;
        dst = Ea{};
        dst.mode = 1;
        dst.reg = uint8_t(r - 8);
    } else if (!plan_ea(g, dst, A_DALT, want(int(size), true))) {
        return false;
    }
    unsigned size_code = size == 1 ? 1 : size == 2 ? 3 : 2;
    start_insn(g);
    word(g, size_code << 12 | unsigned(dst.reg) << 9 | unsigned(dst.mode) << 6 | ea_field(src));
    put_ea(g, src);
    put_ea(g, dst);
    wrote(g, dst);
    if (src.mode == 7 && src.reg == 4 && (movea || (dst.mode == 0 && size == 4))) {
        uint32_t v = size == 4 ? uint32_t(src.ext[0]) << 16 | src.ext[1] : uint32_t(sext16(src.ext[0]));
        set_known(g, movea ? 8 + dst.reg : dst.reg, v);
    }
    return true;
}

bool e_moveq(Gen &g)
{
    int r = int(below(g, 8));
    uint32_t v = value(g) & 0xFF;
    start_insn(g);
    word(g, 0x7000 | r << 9 | v);
    set_known(g, r, uint32_t(sext8(v)));
    return true;
}

// ADD/SUB/AND/OR/CMP <ea>,Dn and ADD/SUB/AND/OR/EOR Dn,<ea>.
bool e_alu(Gen &g)
{
    static const uint16_t ops[] = {0xD000, 0x9000, 0xC000, 0x8000, 0xB000, 0xB100};
    unsigned op = below(g, 6), size = pick_size(g);
    int dn = int(below(g, 8));
    bool logical = op == 2 || op == 3;
    bool to_mem = op == 5 || (op != 4 && chance(g, 40));
    Ea ea;
    unsigned modes = to_mem ? (op == 5 ? A_DALT : A_MALT) : (logical || size == 1 ? A_DATA : A_ALL);
    if (!plan_ea(g, ea, modes, want(int(size), to_mem)))
        return false;
    unsigned opmode = size_bits(size) | (to_mem && op != 5 ? 4 : 0);
    start_insn(g);
    word(g, ops[op] | dn << 9 | opmode << 6 | ea_field(ea));
    put_ea(g, ea);
    if (to_mem)
        wrote(g, ea);
    else if (op != 4)
        clobber(g, dn);
    return true;
}

// ADDA/SUBA/CMPA: a known address register stays known when the source is immediate.
bool e_adda(Gen &g)
{
    static const uint16_t ops[] = {0xD0C0, 0x90C0, 0xB0C0};
    unsigned op = below(g, 3), size = chance(g, 50) ? 2 : 4;
    Ea src;
    if (!plan_ea(g, src, A_ALL, want(int(size), false)))
        return false;
    bool imm = src.mode == 7 && src.reg == 4;
    int an = op == 2 ? int(below(g, 8)) + 8 : (imm ? int(below(g, 8)) + 8 : free_reg(g, 8, 7));
    if (an < 0 || (g.reserved >> an & 1 && op != 2))
        return false;
    start_insn(g);
    word(g, ops[op] | (an - 8) << 9 | (size == 4) << 8 | ea_field(src));
    put_ea(g, src);
    if (op == 2)
        return true;
    if (imm && known(g, an)) {
        uint32_t v = size == 4 ? uint32_t(src.ext[0]) << 16 | src.ext[1] : uint32_t(sext16(src.ext[0]));
        set_known(g, an, op == 0 ? g.r.v[an] + v : g.r.v[an] - v);
    } else {
        clobber(g, an);
    }
    return true;
}

// ORI/ANDI/SUBI/ADDI/EORI/CMPI #imm,<ea>.
bool e_immediate(Gen &g)
{
    static const uint16_t ops[] = {0x0000, 0x0200, 0x0400, 0x0600, 0x0A00, 0x0C00};
    unsigned op = below(g, 6), size = pick_size(g);
    bool cmp = op == 5;
    Ea dst;
    if (!plan_ea(g, dst, cmp ? A_DATA & ~M_IMM : A_DALT, want(int(size), !cmp)))
        return false;
    Ea imm{};
    plan_immediate(g, imm, int(size), value(g));
    start_insn(g);
    word(g, ops[op] | size_bits(size) << 6 | ea_field(dst));
    put_ea(g, imm);
    put_ea(g, dst);
    if (!cmp)
        wrote(g, dst);
    return true;
}

// ADDQ/SUBQ: on an address register the whole register changes and it stays known.
bool e_quick(Gen &g)
{
    bool sub = chance(g, 50);
    unsigned q = below(g, 8), size = pick_size(g);
    Ea dst;
    if (size != 1 && chance(g, 25)) {
        int an = int(below(g, 8));
        dst = Ea{};
        dst.mode = 1;
        dst.reg = uint8_t(an);
    } else if (!plan_ea(g, dst, A_DALT, want(int(size), true))) {
        return false;
    }
    start_insn(g);
    word(g, 0x5000 | q << 9 | sub << 8 | size_bits(size) << 6 | ea_field(dst));
    put_ea(g, dst);
    if (dst.mode == 1) {
        int an = 8 + dst.reg;
        uint32_t amount = q ? q : 8;
        g.r.v[an] = sub ? g.r.v[an] - amount : g.r.v[an] + amount;
    } else {
        wrote(g, dst);
    }
    return true;
}

// Both operands of a register-pair instruction in memory: -(Ay) then -(Ax). Loads BCD bytes first
// when `bcd`. Returns false when no address register pair reaches the data area.
bool plan_predec_pair(Gen &g, int size, int *ay, int *ax, bool bcd)
{
    int regs[2];
    Regs before = g.r;
    for (int k = 0; k < 2; k++) {
        int r = -1;
        int start = int(below(g, 8));
        for (int i = 0; i < 8 && r < 0; i++) {
            int c = 8 + (start + i) % 8;
            if (known(g, c) && fits(g.r.v[c] - uint32_t(step_of(c - 8, size)), size, true) && chance(g, 80) &&
                !(c == 15 && size == 1))
                r = c;
        }
        if (r < 0) {
            if ((r = setup_addr(g, data_address(g, 8) + 8)) < 0)
                return false;
            before.v[r] = g.r.v[r];
        }
        reserve(g, r);
        regs[k] = r;
        uint32_t a = g.r.v[r] - uint32_t(step_of(r - 8, size));
        if (bcd) {
            // move.b #bcd,(a) via (d16,An) relative to the register's value before the instruction
            int32_t d = int32_t(a - before.v[r]);
            start_insn(g);
            word(g, 0x117C | (r - 8) << 9); // move.b #imm,(d16,An)
            word(g, bcd_byte(g));
            word(g, uint32_t(d));
        }
        g.r.v[r] = a;
    }
    *ay = regs[0] - 8;
    *ax = regs[1] - 8;
    return true;
}

// ADDX/SUBX/ABCD/SBCD in register or -(Ay),-(Ax) form. BCD operands are loaded with valid BCD.
bool e_extended(Gen &g)
{
    static const uint16_t ops[] = {0xD100, 0x9100, 0xC100, 0x8100};
    unsigned op = below(g, 4);
    bool bcd = op >= 2;
    unsigned size = bcd ? 1 : pick_size(g);
    bool mem = chance(g, 45);
    int rx, ry;
    if (mem) {
        if (!plan_predec_pair(g, int(size), &ry, &rx, bcd))
            return false;
    } else {
        if (bcd) {
            ry = setup_data(g, (next(g) << 8) | bcd_byte(g));
            rx = chance(g, 10) ? ry : setup_data(g, (next(g) << 8) | bcd_byte(g));
            if (ry < 0 || rx < 0)
                return false;
        } else {
            ry = int(below(g, 8));
            rx = int(below(g, 8));
        }
    }
    start_insn(g);
    word(g, ops[op] | rx << 9 | size_bits(size) << 6 | mem << 3 | ry);
    if (!mem)
        clobber(g, rx);
    if (bcd)
        mask_ccr(g, CCR_X | CCR_Z | CCR_C);
    return true;
}

// NEGX/CLR/NEG/NOT/TST/TAS/NBCD.
bool e_unary(Gen &g)
{
    static const uint16_t ops[] = {0x4000, 0x4200, 0x4400, 0x4600, 0x4A00, 0x4AC0, 0x4800};
    unsigned op = below(g, 7);
    bool tst = op == 4, single_size = op >= 5;
    unsigned size = single_size ? 1 : pick_size(g);
    Ea ea;
    if (op == 6) { // NBCD on a valid BCD byte
        uint32_t b = bcd_byte(g);
        if (chance(g, 40)) {
            int r = setup_data(g, (next(g) << 8) | b);
            if (r < 0)
                return false;
            ea = data_reg(r);
        } else {
            if (!plan_ea(g, ea, A_MALT & ~(M_POST | M_PRE), want(1, true)))
                return false;
            start_insn(g);
            word(g, 0x13FC); // move.b #bcd,abs.l
            word(g, b);
            longword(g, ea.addr);
        }
    } else if (!plan_ea(g, ea, tst ? (size == 1 ? A_DATA : A_ALL) : A_DALT, want(int(size), !tst)) ||
               (op == 5 && a7_stepped(ea))) {
        return false;
    }
    start_insn(g);
    word(g, ops[op] | (single_size ? 0 : size_bits(size) << 6) | ea_field(ea));
    put_ea(g, ea);
    if (!tst)
        wrote(g, ea);
    if (op == 6)
        mask_ccr(g, CCR_X | CCR_Z | CCR_C);
    return true;
}

// A source that is a non-zero divisor of `size` bytes: register, immediate or read-only memory.
// Signed divisions never get -1: qemu divides the most negative dividend by it on the host, which
// traps.
bool plan_divisor(Gen &g, Ea &ea, unsigned size, bool is_signed)
{
    uint32_t mask = size == 2 ? 0xFFFF : 0xFFFFFFFF;
    auto usable = [&](uint32_t x) { return (x & mask) != 0 && !(is_signed && (x & mask) == mask); };
    uint32_t v = value(g) & mask;
    if (!usable(v))
        v = 3;
    switch (below(g, 3)) {
    case 0: {
        int r = data_reg_with(g, (next(g) << 16) | v, usable);
        if (r < 0)
            return false;
        ea = data_reg(r);
        return true;
    }
    case 1:
        ea = Ea{};
        plan_immediate(g, ea, int(size), v);
        return true;
    default: {
        uint32_t addr;
        if (!find_constant(g, int(size), &addr, [&](uint32_t x, uint32_t) { return usable(x); }))
            return false;
        return plan_ea(g, ea, A_MEM & ~M_IMM & ~M_PCD16, want_at(addr, int(size), int(size)));
    }
    }
}

// After a division: N and Z are undefined when it overflowed (V set).
void mask_division(Gen &g)
{
    start_insn(g);
    word(g, 0x6804); // bvc.s over the mask
    mask_ccr(g, CCR_X | CCR_V | CCR_C);
}

bool e_muldiv_word(Gen &g)
{
    unsigned op = below(g, 4); // mulu, muls, divu, divs
    int dn = int(below(g, 8));
    Ea src;
    bool div = op >= 2;
    if (div ? !plan_divisor(g, src, 2, op == 3) : !plan_ea(g, src, A_DATA, want(2, false)))
        return false;
    static const uint16_t ops[] = {0xC0C0, 0xC1C0, 0x80C0, 0x81C0};
    start_insn(g);
    word(g, ops[op] | dn << 9 | ea_field(src));
    put_ea(g, src);
    clobber(g, dn);
    if (div)
        mask_division(g);
    return true;
}

bool e_muldiv_long(Gen &g)
{
    bool div = chance(g, 50), is_signed = chance(g, 50), wide = chance(g, 50);
    int low = int(below(g, 8)), high = int(below(g, 8));
    if (wide && high == low)
        high = (low + 1 + int(below(g, 7))) % 8;
    if (div && !wide && chance(g, 50))
        high = low; // DIVx.L <ea>,Dq: quotient only
    Ea src;
    if (div ? !plan_divisor(g, src, 4, is_signed) : !plan_ea(g, src, A_DATA, want(4, false)))
        return false;
    start_insn(g);
    word(g, (div ? 0x4C40 : 0x4C00) | ea_field(src));
    word(g, low << 12 | is_signed << 11 | wide << 10 | high);
    put_ea(g, src);
    clobber(g, low);
    clobber(g, high);
    if (div)
        mask_division(g);
    return true;
}

// ASx/LSx/ROXx/ROx on a register, by 1-8 or by a register count (modulo 64), or on a memory word.
bool e_shift(Gen &g)
{
    unsigned type = below(g, 4), left = below(g, 2);
    if (chance(g, 25)) {
        Ea ea;
        // qemu picks arithmetic or logical by bit 3 of the opcode, which here is the mode's low
        // bit: ASx only through modes 2, 4, 6 and LSx only through modes 3, 5, 7 agree with it.
        unsigned modes = type == 0 ? M_IND | M_PRE | M_IDX : type == 1 ? M_POST | M_D16 | M_ABSW | M_ABSL : A_MALT;
        if (!plan_ea(g, ea, modes, want(2, true)))
            return false;
        start_insn(g);
        word(g, 0xE0C0 | type << 9 | left << 8 | ea_field(ea));
        put_ea(g, ea);
        if (type == 0 && left)
            mask_ccr(g, CCR_X | CCR_N | CCR_Z | CCR_C);
        return true;
    }
    unsigned size = pick_size(g), by_reg = below(g, 2), count = below(g, 8);
    int dn = int(below(g, 8));
    if (by_reg && chance(g, 30)) {
        static const uint32_t counts[] = {0, 1, 7, 8, 15, 16, 17, 31, 32, 33, 40, 63, 64, 65};
        int r = setup_data(g, (next(g) & ~63u) | counts[below(g, sizeof counts / sizeof counts[0])]);
        if (r < 0)
            return false;
        count = unsigned(r);
    }
    start_insn(g);
    word(g, 0xE000 | count << 9 | left << 8 | size_bits(size) << 6 | by_reg << 5 | type << 3 | dn);
    clobber(g, dn);
    return true;
}

// BTST/BCHG/BCLR/BSET with a register or immediate bit number, on a register or a memory byte.
bool e_bit(Gen &g)
{
    unsigned op = below(g, 4);
    bool dynamic = chance(g, 50);
    Ea ea;
    unsigned modes = op == 0 ? (dynamic ? A_DATA : A_DATA & ~M_IMM) : A_DALT;
    if (!plan_ea(g, ea, modes, want(1, op != 0)))
        return false;
    int dn = int(below(g, 8));
    start_insn(g);
    if (dynamic) {
        word(g, 0x0100 | dn << 9 | op << 6 | ea_field(ea));
    } else {
        word(g, 0x0800 | op << 6 | ea_field(ea));
        word(g, below(g, 256));
    }
    put_ea(g, ea);
    if (op != 0)
        wrote(g, ea);
    return true;
}

// BFTST/BFEXTU/BFCHG/BFEXTS/BFCLR/BFFFO/BFSET/BFINS. Memory fields with a register offset take a
// known offset, which moves the bytes touched.
bool e_bitfield(Gen &g)
{
    unsigned op = below(g, 8);
    bool modifies = op == 2 || op == 4 || op == 6 || op == 7;
    bool in_reg = chance(g, 35);
    bool offset_reg = chance(g, 40), width_reg = chance(g, 40);
    int32_t offset = int32_t(below(g, 32));
    uint16_t ext = 0;
    Ea ea;
    if (offset_reg) {
        int32_t wanted = in_reg ? int32_t(value(g)) : between(g, -40, 100);
        int r = data_reg_with(g, uint32_t(wanted), [&](uint32_t x) { return in_reg || (int32_t(x) >= -40 && int32_t(x) <= 100); });
        if (r < 0)
            return false;
        offset = int32_t(g.r.v[r]);
        ext |= uint16_t(0x800 | r << 6);
    } else {
        ext |= uint16_t(offset << 6);
    }
    if (width_reg) {
        int r = int(below(g, 8));
        reserve(g, r);
        ext |= uint16_t(0x20 | r);
    } else {
        ext |= uint16_t(below(g, 32));
    }
    if (in_reg) {
        ea = data_reg(int(below(g, 8)));
    } else {
        Want w = want(5, modifies);
        w.skew = offset >> 3; // arithmetic shift: fields may start before the base address
        if (!plan_ea(g, ea, modifies ? A_CALT : A_CTRL, w))
            return false;
    }
    bool has_reg = op == 1 || op == 3 || op == 5 || op == 7; // extract, find first one, insert
    int reg = has_reg ? int(below(g, 8)) : 0;
    start_insn(g);
    word(g, 0xE8C0 | op << 8 | ea_field(ea));
    word(g, ext | reg << 12);
    put_ea(g, ea);
    if (modifies)
        wrote(g, ea);
    if (has_reg && op != 7)
        clobber(g, reg);
    return true;
}

bool e_cas(Gen &g)
{
    unsigned size = pick_size(g);
    Ea ea;
    if (!plan_ea(g, ea, A_MALT, want(int(size), true)) || (size == 1 && a7_stepped(ea)))
        return false;
    int dc = int(below(g, 8)), du = int(below(g, 8));
    if (chance(g, 40) && !(g.reserved >> dc & 1)) { // compare against memory: the update happens
        start_insn(g);
        static const uint16_t moves[] = {0x1039, 0x3039, 0, 0x2039}; // move.x abs.l,dc
        word(g, moves[size - 1] | dc << 9);
        longword(g, ea.addr);
        clobber(g, dc);
    }
    start_insn(g);
    word(g, 0x08C0 | (size == 1 ? 1 : size == 2 ? 2 : 3) << 9 | ea_field(ea));
    word(g, du << 6 | dc);
    put_ea(g, ea);
    clobber(g, dc);
    return true;
}

// CAS2 takes its two addresses from registers (data or address) holding pointers.
bool e_cas2(Gen &g)
{
    unsigned size = chance(g, 50) ? 2 : 4;
    int rn[2];
    for (int k = 0; k < 2; k++) {
        uint32_t a = data_address(g, int(size));
        if (k == 1 && chance(g, 10))
            a = g.r.v[rn[0]];
        int r = chance(g, 50) ? setup_data(g, a) : setup_addr(g, a);
        if (r < 0)
            return false;
        rn[k] = r;
    }
    int dc1 = int(below(g, 8)), dc2 = (dc1 + 1 + int(below(g, 7))) % 8;
    int du1 = int(below(g, 8)), du2 = int(below(g, 8));
    if (chance(g, 40)) { // load the compare registers from memory so the swap happens
        static const uint16_t moves[] = {0, 0x3039, 0, 0x2039};
        for (int k = 0; k < 2; k++) {
            int dc = k ? dc2 : dc1;
            if (g.reserved >> dc & 1)
                return false;
            start_insn(g);
            word(g, moves[size - 1] | dc << 9);
            longword(g, g.r.v[rn[k]]);
        }
    }
    start_insn(g);
    word(g, size == 2 ? 0x0CFC : 0x0EFC);
    word(g, (rn[0] >= 8) << 15 | (rn[0] & 7) << 12 | du1 << 6 | dc1);
    word(g, (rn[1] >= 8) << 15 | (rn[1] & 7) << 12 | du2 << 6 | dc2);
    clobber(g, dc1);
    clobber(g, dc2);
    return true;
}

// CHK that does not trap: 0 <= Dn <= bound. Only X is defined afterwards.
bool e_chk(Gen &g)
{
    unsigned size = chance(g, 50) ? 2 : 4;
    int32_t max = size == 2 ? 0x7FFF : 0x7FFFFFFF;
    Ea src;
    int32_t bound;
    switch (below(g, 3)) {
    case 0:
        bound = int32_t(below(g, uint32_t(max)));
        src = Ea{};
        plan_immediate(g, src, int(size), uint32_t(bound));
        break;
    case 1: {
        bound = int32_t(below(g, uint32_t(max)));
        int r = setup_data(g, (size == 2 ? next(g) << 16 : 0) | uint32_t(bound));
        if (r < 0)
            return false;
        src = data_reg(r);
        break;
    }
    default: {
        uint32_t addr;
        if (!find_constant(g, int(size), &addr, [&](uint32_t x, uint32_t) { return int32_t(size == 2 ? uint32_t(sext16(x)) : x) >= 0; }))
            return false;
        bound = size == 2 ? sext16(window_read(g, addr, 2)) : int32_t(window_read(g, addr, 4));
        if (!plan_ea(g, src, A_MEM & ~M_IMM & ~M_PCD16, want_at(addr, int(size), int(size))))
            return false;
    }
    }
    uint32_t v = below(g, uint32_t(bound) + 1);
    int dn = setup_data(g, (size == 2 ? next(g) << 16 : 0) | v);
    if (dn < 0)
        return false;
    start_insn(g);
    word(g, (size == 2 ? 0x4180 : 0x4100) | dn << 9 | ea_field(src));
    put_ea(g, src);
    mask_ccr(g, CCR_X);
    return true;
}

bool e_register(Gen &g) // EXT.W, EXT.L, EXTB.L, SWAP, EXG
{
    static const uint16_t ops[] = {0x4880, 0x48C0, 0x49C0, 0x4840};
    unsigned op = below(g, 5);
    int a = int(below(g, 8));
    start_insn(g);
    if (op < 4) {
        word(g, ops[op] | a);
        clobber(g, a);
        return true;
    }
    unsigned kind = below(g, 3); // dx,dy / ax,ay / dx,ay
    int b = int(below(g, 8));
    int ra = kind == 1 ? 8 + a : a, rb = kind == 0 ? b : 8 + b;
    static const uint16_t exg[] = {0xC140, 0xC148, 0xC188};
    word(g, exg[kind] | a << 9 | b);
    Regs before = g.r;
    g.r.v[ra] = before.v[rb];
    g.r.v[rb] = before.v[ra];
    g.r.known = uint16_t(before.known & ~(1u << ra | 1u << rb));
    g.r.known |= uint16_t((before.known >> rb & 1) << ra | (before.known >> ra & 1) << rb);
    return true;
}

// LINK An,#d (word or long) or UNLK An; never on A7.
bool e_link(Gen &g)
{
    int an = int(below(g, 7));
    if (g.reserved >> (8 + an) & 1)
        return false;
    if (chance(g, 50)) {
        if (!known(g, 8 + an) || !fits(g.r.v[8 + an], 4, false))
            return false;
        start_insn(g);
        word(g, 0x4E58 | an); // unlk
        set_known(g, 15, g.r.v[8 + an] + 4);
        clobber(g, 8 + an);
        return true;
    }
    int32_t d = -2 * between(g, 0, 40);
    if (!ensure_stack(g, 4 - d, 0))
        return false;
    bool is_long = chance(g, 30);
    start_insn(g);
    if (is_long) {
        word(g, 0x4808 | an);
        longword(g, uint32_t(d));
    } else {
        word(g, 0x4E50 | an);
        word(g, uint32_t(d));
    }
    uint32_t sp = g.r.v[15] - 4;
    set_known(g, 8 + an, sp);
    set_known(g, 15, sp + uint32_t(d));
    return true;
}

// MOVEM to memory (control or -(An)) or to registers (control or (An)+).
bool e_movem(Gen &g)
{
    bool load = chance(g, 50);
    unsigned size = chance(g, 50) ? 2 : 4;
    uint16_t mask = uint16_t(next(g));
    if (load)
        mask &= 0x7FFF; // never load A7
    if (!mask)
        mask = 1;
    int count = __builtin_popcount(mask);
    Ea ea;
    unsigned modes = load ? A_CTRL | M_POST : A_CALT | M_PRE;
    Want w = want(int(size) * count, !load);
    w.size = int(size) * count; // the (An)+ / -(An) step covers the whole transfer
    if (!plan_ea(g, ea, modes, w))
        return false;
    uint16_t encoded = mask;
    if (ea.mode == 4) { // predecrement lists run A7..D0
        encoded = 0;
        for (int i = 0; i < 16; i++)
            if (mask >> i & 1)
                encoded |= uint16_t(1u << (15 - i));
    }
    start_insn(g);
    word(g, 0x4880 | load << 10 | (size == 4) << 6 | ea_field(ea));
    word(g, encoded);
    put_ea(g, ea);
    if (load)
        for (int r = 0; r < 16; r++)
            if (mask >> r & 1 && !(ea.mode == 3 && r == 8 + ea.reg))
                clobber(g, r);
    return true;
}

bool e_movep(Gen &g)
{
    bool store = chance(g, 50), is_long = chance(g, 50);
    int len = is_long ? 7 : 3;
    uint32_t t = data_address(g, len);
    int an = known_addr_reg(g, [&](uint32_t a) { return fits16(int64_t(int32_t(t - a))); });
    if (an < 0 && (an = setup_addr(g, t + uint32_t(between(g, -500, 500)))) < 0)
        return false;
    reserve(g, an);
    int dn = int(below(g, 8));
    start_insn(g);
    word(g, 0x0108 | dn << 9 | (store << 1 | is_long) << 6 | (an - 8));
    word(g, t - g.r.v[an]);
    if (!store)
        clobber(g, dn);
    return true;
}

bool e_scc(Gen &g)
{
    Ea ea;
    if (!plan_ea(g, ea, A_DALT, want(1, true)))
        return false;
    start_insn(g);
    word(g, 0x50C0 | below(g, 16) << 8 | ea_field(ea));
    put_ea(g, ea);
    wrote(g, ea);
    return true;
}

bool e_dbcc(Gen &g)
{
    int dn = int(below(g, 8));
    start_insn(g);
    word(g, 0x50C8 | below(g, 16) << 8 | dn);
    clobber(g, dn);
    add_fixup(g, FIX_DISP16, g.c->code_words, here(g), target_items(g, false));
    word(g, 0);
    return true;
}

// Bcc/BRA/BSR with 8-, 16- or 32-bit displacements; 32-bit ones often skip to the end.
bool e_branch(Gen &g)
{
    unsigned cc = below(g, 16);
    unsigned width = below(g, 3); // byte, word, long
    bool to_end = width == 2 && chance(g, 40);
    if (cc == 1 && !ensure_stack(g, 4, 0))
        return false;
    start_insn(g);
    uint32_t from = here(g) + 2, at = g.c->code_words;
    int items = target_items(g, to_end);
    if (cc == 1)
        g.r.v[15] -= 4;
    if (width == 0) {
        word(g, 0x6000 | cc << 8 | 0x02);
        add_fixup(g, FIX_DISP8, at, from, items);
    } else if (width == 1) {
        word(g, 0x6000 | cc << 8);
        add_fixup(g, FIX_DISP16, at + 1, from, items);
        word(g, 0);
    } else {
        word(g, 0x60FF | cc << 8);
        add_fixup(g, FIX_DISP32, at + 1, from, items);
        longword(g, 0);
    }
    if (cc <= 1)
        transfer(g);
    return true;
}

// JMP/JSR forward through (d16,PC), absolute long, (An) loaded by LEA, or a code pointer in
// read-only memory reached by a memory-indirect mode.
bool e_jump(Gen &g)
{
    bool jsr = chance(g, 40);
    if (jsr && !ensure_stack(g, 4, 0))
        return false;
    unsigned how = below(g, 4);
    if (how == 3 && g.cells_used == kCodeCellCount)
        how = 1;
    int items = target_items(g, false);
    uint16_t op = jsr ? 0x4E80 : 0x4EC0;
    int an = how == 2 ? free_reg(g, 8, 7) : -1;
    if (how == 2 && an < 0)
        return false;
    int base = how == 3 && chance(g, 50) ? known_addr_reg(g, [](uint32_t) { return true; }) : -1;
    uint32_t cell = kCodeCells + uint32_t(g.cells_used) * 4;
    uint32_t bd = base < 0 ? cell : cell - g.r.v[base];
    // Registers on arrival: the return address pushed, the LEA's register holding code.
    if (jsr)
        g.r.v[15] -= 4;
    if (an >= 0)
        clobber(g, an);
    start_insn(g);
    switch (how) {
    case 0:
        word(g, op | 0x3A);
        add_fixup(g, FIX_DISP16, g.c->code_words, here(g), items);
        word(g, 0);
        break;
    case 1:
        word(g, op | 0x39);
        add_fixup(g, FIX_ABS32, g.c->code_words, 0, items);
        longword(g, 0);
        break;
    case 2:
        word(g, 0x41FA | (an - 8) << 9); // lea target(pc),an
        add_fixup(g, FIX_DISP16, g.c->code_words, here(g), items);
        word(g, 0);
        start_insn(g);
        word(g, op | 0x10 | (an - 8));
        break;
    default:
        g.cells_used++;
        word(g, op | 0x30 | (base < 0 ? below(g, 8) : uint32_t(base - 8)));
        word(g, 0x0100 | (base < 0) << 7 | 0x40 | 3 << 4 | 1); // ([bd.l,An]) or ([bd.l])
        longword(g, bd);
        add_fixup(g, FIX_CELL, 0, cell, items);
        break;
    }
    transfer(g);
    return true;
}

// PEA target(PC) then RTS, RTR (with a CCR word pushed) or RTD.
bool e_return(Gen &g)
{
    unsigned kind = below(g, 3);
    int32_t d = kind == 2 ? 2 * between(g, -16, 16) : 0;
    if (!ensure_stack(g, kind == 1 ? 6 : 4, d > 0 ? d : 0))
        return false;
    int items = target_items(g, false);
    start_insn(g);
    word(g, 0x487A);
    add_fixup(g, FIX_DISP16, g.c->code_words, here(g), items);
    word(g, 0);
    if (kind == 1) {
        start_insn(g);
        word(g, 0x3F3C); // move.w #ccr,-(a7)
        word(g, next(g) & 0xFFFF);
    }
    start_insn(g);
    word(g, kind == 0 ? 0x4E75 : kind == 1 ? 0x4E77 : 0x4E74);
    if (kind == 2)
        word(g, uint32_t(d));
    g.fix[g.nfix - 1].snap.v[15] += uint32_t(d); // on arrival the stack is as before, plus RTD's d
    transfer(g);
    return true;
}

// TRAPcc (no operand, word, long) and TRAPV after a CCR that makes them fall through.
bool e_trapcc(Gen &g)
{
    bool trapv = chance(g, 25);
    unsigned cc = trapv ? 9 : 1 + below(g, 15);
    unsigned ccr = below(g, 32);
    while (cond_true(cc, ccr))
        ccr = below(g, 32);
    start_insn(g);
    word(g, 0x44FC); // move #ccr,ccr
    word(g, ccr);
    start_insn(g);
    if (trapv) {
        word(g, 0x4E76);
        return true;
    }
    unsigned form = 2 + below(g, 3);
    word(g, 0x50F8 | cc << 8 | form);
    if (form == 2)
        word(g, next(g));
    if (form == 3)
        longword(g, (next(g) << 16) | next(g));
    return true;
}

// MOVE to CCR, MOVE from CCR, ANDI/ORI/EORI to CCR.
bool e_ccr(Gen &g)
{
    unsigned op = below(g, 5);
    Ea ea;
    if (op >= 2) {
        static const uint16_t ops[] = {0x023C, 0x003C, 0x0A3C};
        start_insn(g);
        word(g, ops[op - 2]);
        word(g, below(g, 256));
        return true;
    }
    if (!plan_ea(g, ea, op == 0 ? A_DATA : A_DALT, want(2, op == 1)))
        return false;
    start_insn(g);
    word(g, (op == 0 ? 0x44C0 : 0x42C0) | ea_field(ea));
    put_ea(g, ea);
    if (op == 1)
        wrote(g, ea);
    return true;
}

// LEA <ea>,An (the address stays known) and PEA <ea>.
bool e_lea(Gen &g)
{
    bool pea = chance(g, 35);
    if (pea && !ensure_stack(g, 4, 0))
        return false;
    Ea ea;
    if (!plan_ea(g, ea, A_CTRL, want(1, false)))
        return false;
    int an = pea ? 15 : free_reg(g, 8, 7);
    if (an < 0)
        return false;
    start_insn(g);
    word(g, (pea ? 0x4840 : 0x41C0 | (an - 8) << 9) | ea_field(ea));
    put_ea(g, ea);
    if (pea)
        g.r.v[15] -= 4;
    else
        set_known(g, an, ea.addr);
    return true;
}

bool e_cmpm(Gen &g)
{
    unsigned size = pick_size(g);
    Ea src, dst;
    Want w = want(int(size), false);
    if (!plan_register_indirect(g, src, w, M_POST) || !plan_register_indirect(g, dst, w, M_POST))
        return false;
    start_insn(g);
    word(g, 0xB108 | dst.reg << 9 | size_bits(size) << 6 | src.reg);
    return true;
}

bool e_nop(Gen &g)
{
    start_insn(g);
    word(g, 0x4E71);
    return true;
}

struct Emitter {
    bool (*emit)(Gen &);
    unsigned weight;
};

const Emitter kEmitters[] = {
    {e_move, 14}, {e_moveq, 3}, {e_alu, 12}, {e_adda, 4}, {e_immediate, 6}, {e_quick, 4},
    {e_extended, 6}, {e_unary, 6}, {e_muldiv_word, 4}, {e_muldiv_long, 4}, {e_shift, 8},
    {e_bit, 5}, {e_bitfield, 7}, {e_cas, 3}, {e_cas2, 2}, {e_chk, 2},
    {e_register, 4}, {e_link, 2}, {e_movem, 4}, {e_movep, 2}, {e_scc, 3}, {e_dbcc, 2},
    {e_branch, 4}, {e_jump, 2}, {e_return, 2}, {e_trapcc, 2}, {e_ccr, 3}, {e_lea, 4},
    {e_cmpm, 2}, {e_nop, 1},
};

const Emitter &pick_emitter(Gen &g)
{
    unsigned total = 0;
    for (const Emitter &e : kEmitters)
        total += e.weight;
    unsigned pick = below(g, total);
    for (const Emitter &e : kEmitters) {
        if (pick < e.weight)
            return e;
        pick -= e.weight;
    }
    return kEmitters[0];
}

void emit_item(Gen &g)
{
    for (int tries = 0; tries < 32; tries++) {
        Gen saved = g;
        uint32_t words = g.c->code_words, insns = g.c->insn_count;
        g.reserved = 0;
        g.failed = false;
        if (pick_emitter(g).emit(g) && !g.failed)
            return;
        g = saved;
        g.c->code_words = words;
        g.c->insn_count = insns;
    }
    e_nop(g); // every item is at least one instruction: a byte branch over it is not 0 (a .W)
}

void initial_state(Gen &g)
{
    DiffCase *c = g.c;
    for (int r = 0; r < 8; r++)
        set_known(g, r, value(g));
    for (int r = 0; r < 6; r++)
        set_known(g, 8 + r, data_address(g, 0) + (chance(g, 80) ? 0 : 1) - (chance(g, 50) ? 0 : 1));
    set_known(g, 14, chance(g, 50) ? data_address(g, 0) : value(g));
    set_known(g, 15, (kWinHi - 0x40 - below(g, 0x300)) & ~1u);
    for (int r = 0; r < 16; r++)
        c->regs[r] = g.r.v[r];
    c->ccr = below(g, 32);
    for (uint32_t a = kPtrTable; a < kPtrTable + kPtrCount * 4; a += 4)
        window_write32(g, a, data_address(g, 64) + 32);
    for (uint32_t a = kCodeCells; a < kConstants; a += 4)
        window_write32(g, a, DIFF_CODE_BASE);
    for (uint32_t a = kConstants; a < kWinHi; a++) {
        uint32_t b = next(g) & 0xFF;
        c->window[a - kWinLo] = uint8_t(a >= kDataLo && chance(g, 10) ? 0 : b ? b : 0x5A);
    }
}

} // namespace

void diff_generate(DiffCase *out, uint64_t seed, uint64_t index)
{
    std::memset(out, 0, sizeof *out);
    Gen g{};
    g.c = out;
    g.rng = seed * 0x100000001B3ull ^ (index + 1) * 0x9E3779B97F4A7C15ull;
    g.live = true;
    initial_state(g);
    int items = 4 + int(below(g, 17));
    for (int i = 0; i < items && out->code_words < kCodeLimit; i++) {
        if (!g.live && g.nfix == 0)
            break; // everything after an unconditional transfer with no way back is dead
        emit_item(g);
        boundary(g);
    }
    if (g.nfix > 0)
        e_nop(g); // a byte branch to the end needs something to skip
    while (g.nfix > 0)
        resolve(g, g.nfix - 1);
}
