// m68k_core.h - internals shared by the interpreter's instruction files: the register file, the
// condition flags, memory and instruction-stream access, effective addresses, exceptions and the
// helpers that fill the dispatch table.
#pragma once

#include "m68k.h"

using m68k_handler = void (*)(uint32_t op);

// Status register system byte bits.
enum : uint32_t {
    SR_T1 = 0x8000,
    SR_T0 = 0x4000,
    SR_S = 0x2000,
    SR_M = 0x1000,
    SR_IPL = 0x0700,
    SR_SYSTEM = 0xF700,
};

// Exception vector numbers.
enum : unsigned {
    VEC_ADDRESS_ERROR = 3,
    VEC_ILLEGAL = 4,
    VEC_ZERO_DIVIDE = 5,
    VEC_CHK = 6,
    VEC_TRAPV = 7,
    VEC_PRIVILEGE = 8,
    VEC_TRACE = 9,
    VEC_LINE_A = 10,
    VEC_LINE_F = 11,
    VEC_FORMAT = 14,
    VEC_TRAP0 = 32,
};

struct M68kState {
    uint32_t r[16];  // D0-D7, A0-A7; r[15] is the stack pointer of the current mode
    uint32_t pc;
    uint32_t sp[3];  // resting stack pointers: user, interrupt, master (the active one is in r[15])
    // Condition flags: x, n, v and c hold 0 or 1; Z is set exactly when z is 0.
    uint32_t x, n, z, v, c;
    uint32_t sys;  // SR bits 15-8: T1 T0 S M - I2 I1 I0
    uint32_t vbr, sfc, dfc, cacr, caar;
    uint32_t ppc;  // address of the current (or last) instruction
    uint32_t ir;   // its first word
    int cycles;    // cycles billed for the current instruction
    int reset_cycles;
    int stopped;
    bool trace_cancelled;  // the instruction did not execute (illegal, privileged, ...): no trace
};

extern M68kState m68k;
extern m68k_handler m68k_handlers[65536];
extern uint16_t m68k_cycle_table[65536];

// ---- memory ---------------------------------------------------------------------------------

template <int SZ> constexpr uint32_t MASK = SZ == 1 ? 0xFFu : SZ == 2 ? 0xFFFFu : 0xFFFFFFFFu;
template <int SZ> constexpr int BITS = SZ * 8;

template <int SZ> inline uint32_t mem_read(uint32_t a) {
    if constexpr (SZ == 1) return m68k_read_memory_8(a) & 0xFF;
    else if constexpr (SZ == 2) return m68k_read_memory_16(a) & 0xFFFF;
    else return m68k_read_memory_32(a);
}
template <int SZ> inline void mem_write(uint32_t a, uint32_t v) {
    if constexpr (SZ == 1) m68k_write_memory_8(a, v & 0xFF);
    else if constexpr (SZ == 2) m68k_write_memory_16(a, v & 0xFFFF);
    else m68k_write_memory_32(a, v);
}

inline uint32_t fetch16() {
    uint32_t v = m68k_read_memory_16(m68k.pc) & 0xFFFF;
    m68k.pc += 2;
    return v;
}
inline uint32_t fetch32() {
    uint32_t v = m68k_read_memory_32(m68k.pc);
    m68k.pc += 4;
    return v;
}
inline void push16(uint32_t v) {
    m68k.r[15] -= 2;
    mem_write<2>(m68k.r[15], v);
}
inline void push32(uint32_t v) {
    m68k.r[15] -= 4;
    mem_write<4>(m68k.r[15], v);
}
inline uint32_t pop16() {
    uint32_t v = mem_read<2>(m68k.r[15]);
    m68k.r[15] += 2;
    return v;
}
inline uint32_t pop32() {
    uint32_t v = mem_read<4>(m68k.r[15]);
    m68k.r[15] += 4;
    return v;
}

// ---- values and flags -------------------------------------------------------------------------

template <int SZ> inline uint32_t msb(uint32_t v) { return (v >> (BITS<SZ> - 1)) & 1; }
template <int SZ> inline int32_t sext(uint32_t v) {
    if constexpr (SZ == 1) return (int8_t)v;
    else if constexpr (SZ == 2) return (int16_t)v;
    else return (int32_t)v;
}

template <int SZ> inline void set_nz(uint32_t res) {
    m68k.n = msb<SZ>(res);
    m68k.z = res & MASK<SZ>;
}
// Flags of the logical operations and moves: N and Z from the result, V and C cleared.
template <int SZ> inline void set_logic(uint32_t res) {
    set_nz<SZ>(res);
    m68k.v = 0;
    m68k.c = 0;
}

// d + s + carry_in with N, Z, V, C set; the caller copies C into X where the instruction does.
template <int SZ> inline uint32_t alu_add(uint32_t d, uint32_t s, uint32_t carry_in) {
    uint64_t full = (uint64_t)d + s + carry_in;
    uint32_t r = (uint32_t)full & MASK<SZ>;
    m68k.c = (uint32_t)(full >> BITS<SZ>) & 1;
    m68k.v = msb<SZ>((s ^ r) & (d ^ r));
    m68k.n = msb<SZ>(r);
    m68k.z = r;
    return r;
}
// d - s - borrow_in with N, Z, V, C set.
template <int SZ> inline uint32_t alu_sub(uint32_t d, uint32_t s, uint32_t borrow_in) {
    uint64_t full = (uint64_t)d - s - borrow_in;
    uint32_t r = (uint32_t)full & MASK<SZ>;
    m68k.c = (uint32_t)(full >> BITS<SZ>) & 1;
    m68k.v = msb<SZ>((s ^ d) & (r ^ d));
    m68k.n = msb<SZ>(r);
    m68k.z = r;
    return r;
}

inline uint32_t get_ccr() {
    return m68k.x << 4 | m68k.n << 3 | (m68k.z == 0) << 2 | m68k.v << 1 | m68k.c;
}
inline void set_ccr(uint32_t v) {
    m68k.x = (v >> 4) & 1;
    m68k.n = (v >> 3) & 1;
    m68k.z = ((v >> 2) & 1) ^ 1;
    m68k.v = (v >> 1) & 1;
    m68k.c = v & 1;
}
inline uint32_t get_sr() { return m68k.sys | get_ccr(); }
void set_sr(uint32_t v);  // switches the active stack pointer when S or M change
// Stack pointer by slot (0 user, 1 interrupt, 2 master): r[15] when it is the active one.
uint32_t &stack_pointer(unsigned slot);

inline bool supervisor() { return m68k.sys & SR_S; }

template <int CC> inline bool cond() {
    if constexpr (CC == 0) return true;
    else if constexpr (CC == 1) return false;
    else if constexpr (CC == 2) return !m68k.c && m68k.z;  // HI
    else if constexpr (CC == 3) return m68k.c || !m68k.z;  // LS
    else if constexpr (CC == 4) return !m68k.c;
    else if constexpr (CC == 5) return m68k.c;
    else if constexpr (CC == 6) return m68k.z;  // NE
    else if constexpr (CC == 7) return !m68k.z;
    else if constexpr (CC == 8) return !m68k.v;
    else if constexpr (CC == 9) return m68k.v;
    else if constexpr (CC == 10) return !m68k.n;
    else if constexpr (CC == 11) return m68k.n;
    else if constexpr (CC == 12) return m68k.n == m68k.v;
    else if constexpr (CC == 13) return m68k.n != m68k.v;
    else if constexpr (CC == 14) return m68k.n == m68k.v && m68k.z;
    else return m68k.n != m68k.v || !m68k.z;
}
bool cond_dynamic(unsigned cc);

// ---- effective addresses ----------------------------------------------------------------------

// Addressing mode kinds; mode 7 is split into its sub-modes.
enum : int {
    EA_D, EA_A, EA_AI, EA_PI, EA_PD, EA_DI, EA_IX, EA_AW, EA_AL, EA_PCDI, EA_PCIX, EA_IMM, EA_KINDS
};
constexpr unsigned ea_bit(int k) { return 1u << k; }
constexpr unsigned EAS_ALL = (1u << EA_KINDS) - 1;
constexpr unsigned EAS_DATA = EAS_ALL & ~ea_bit(EA_A);
constexpr unsigned EAS_MEM = EAS_DATA & ~ea_bit(EA_D);
constexpr unsigned EAS_ALT = EAS_ALL & ~(ea_bit(EA_PCDI) | ea_bit(EA_PCIX) | ea_bit(EA_IMM));
constexpr unsigned EAS_DALT = EAS_ALT & ~ea_bit(EA_A);
constexpr unsigned EAS_MALT = EAS_DALT & ~ea_bit(EA_D);
constexpr unsigned EAS_CTRL = ea_bit(EA_AI) | ea_bit(EA_DI) | ea_bit(EA_IX) | ea_bit(EA_AW) |
                              ea_bit(EA_AL) | ea_bit(EA_PCDI) | ea_bit(EA_PCIX);
constexpr unsigned EAS_CALT = EAS_CTRL & ~(ea_bit(EA_PCDI) | ea_bit(EA_PCIX));

// Kind of the 6-bit mode/register field, or -1 for the reserved mode 7 encodings.
constexpr int ea_kind(unsigned ea) {
    unsigned mode = (ea >> 3) & 7, reg = ea & 7;
    if (mode < 7) return (int)mode;
    return reg <= 4 ? EA_AW + (int)reg : -1;
}

// (d8,An,Xn) and the full extension formats; `base` is An or the extension word's address.
uint32_t ea_indexed_full(uint32_t base, uint32_t ext);
inline uint32_t ea_indexed(uint32_t base) {
    uint32_t ext = fetch16();
    if (ext & 0x100) [[unlikely]]
        return ea_indexed_full(base, ext);
    uint32_t index = m68k.r[ext >> 12];
    if (!(ext & 0x800)) index = (uint32_t)(int16_t)index;
    return base + (index << ((ext >> 9) & 3)) + (uint32_t)(int8_t)ext;
}

// Address-register step of (An)+ and -(An): A7 stays word aligned for bytes.
template <int SZ> inline uint32_t ea_step(unsigned reg) { return SZ == 1 && reg == 7 ? 2 : SZ; }

// Address of a memory operand (post-increment and pre-decrement update the register).
template <int M, int SZ> inline uint32_t ea_address(unsigned reg) {
    uint32_t &an = m68k.r[8 + reg];
    if constexpr (M == EA_AI) return an;
    else if constexpr (M == EA_PI) {
        uint32_t a = an;
        an = a + ea_step<SZ>(reg);
        return a;
    } else if constexpr (M == EA_PD) return an -= ea_step<SZ>(reg);
    else if constexpr (M == EA_DI) return an + (uint32_t)(int16_t)fetch16();
    else if constexpr (M == EA_IX) return ea_indexed(an);
    else if constexpr (M == EA_AW) return (uint32_t)(int16_t)fetch16();
    else if constexpr (M == EA_AL) return fetch32();
    else if constexpr (M == EA_PCDI) {
        uint32_t base = m68k.pc;
        return base + (uint32_t)(int16_t)fetch16();
    } else if constexpr (M == EA_PCIX) return ea_indexed(m68k.pc);
    else return 0;  // register and immediate kinds have no address
}

template <int SZ> inline uint32_t fetch_imm() {
    if constexpr (SZ == 1) return fetch16() & 0xFF;
    else if constexpr (SZ == 2) return fetch16();
    else return fetch32();
}

template <int SZ> inline void write_dreg(unsigned reg, uint32_t v) {
    if constexpr (SZ == 4) m68k.r[reg] = v;
    else m68k.r[reg] = (m68k.r[reg] & ~MASK<SZ>) | (v & MASK<SZ>);
}

// Reads a source operand of any kind.
template <int M, int SZ> inline uint32_t ea_read(unsigned reg) {
    if constexpr (M == EA_D) return m68k.r[reg] & MASK<SZ>;
    else if constexpr (M == EA_A) return m68k.r[8 + reg] & MASK<SZ>;
    else if constexpr (M == EA_IMM) return fetch_imm<SZ>();
    else return mem_read<SZ>(ea_address<M, SZ>(reg));
}

// An operand that is read and then written back (the address is formed once).
template <int M, int SZ> struct Operand {
    unsigned reg;
    uint32_t addr;
    explicit Operand(unsigned r) : reg(r), addr(ea_address<M, SZ>(r)) {}
    uint32_t read() const {
        if constexpr (M == EA_D) return m68k.r[reg] & MASK<SZ>;
        else if constexpr (M == EA_A) return m68k.r[8 + reg] & MASK<SZ>;
        else return mem_read<SZ>(addr);
    }
    void write(uint32_t v) const {
        if constexpr (M == EA_D) write_dreg<SZ>(reg, v);
        else if constexpr (M == EA_A) m68k.r[8 + reg] = v;
        else mem_write<SZ>(addr, v);
    }
};

// ---- exceptions -------------------------------------------------------------------------------

// Format 0 frame; `pc` is the stacked program counter.
void exception_format0(unsigned vector, uint32_t pc);
// Format 2 frame with the address of the instruction that caused it; stacks the next PC.
void exception_format2(unsigned vector);
// The instruction is not executed: illegal, line A/F, privilege violation (stack its address).
void exception_unexecuted(unsigned vector);
inline void privilege_violation() { exception_unexecuted(VEC_PRIVILEGE); }
// Sets PC to a jump target (the odd-address check happens at the next fetch).
inline void jump(uint32_t target) { m68k.pc = target; }

// ---- dispatch table construction --------------------------------------------------------------

// Cycles of the 68020 cache case for fetching an operand, by kind and size class (0 byte/word,
// 1 long), and for calculating a control address (LEA, PEA, JMP, JSR, MOVEM, bit fields).
constexpr uint8_t kFetchCycles[2][EA_KINDS] = {
    {0, 0, 3, 4, 3, 3, 4, 3, 3, 3, 4, 0},
    {0, 0, 3, 4, 3, 3, 4, 3, 3, 3, 4, 2},
};
constexpr uint8_t kControlCycles[EA_KINDS] = {0, 0, 0, 0, 0, 2, 4, 2, 1, 2, 4, 0};
template <int SZ> constexpr const uint8_t *fetch_cycles() { return kFetchCycles[SZ == 4]; }

// Handler of Op<SZ, kind>; kinds outside ALLOWED are never instantiated.
template <template <int, int> class Op, int SZ, unsigned ALLOWED> m68k_handler ea_pick(int kind) {
#define M68K_PICK(K)                                                                               \
    case K:                                                                                        \
        if constexpr ((ALLOWED >> K) & 1) return &Op<SZ, K>::run;                                  \
        else return nullptr;
    switch (kind) {
        M68K_PICK(EA_D)
        M68K_PICK(EA_A)
        M68K_PICK(EA_AI)
        M68K_PICK(EA_PI)
        M68K_PICK(EA_PD)
        M68K_PICK(EA_DI)
        M68K_PICK(EA_IX)
        M68K_PICK(EA_AW)
        M68K_PICK(EA_AL)
        M68K_PICK(EA_PCDI)
        M68K_PICK(EA_PCIX)
        M68K_PICK(EA_IMM)
    default:
        return nullptr;
    }
#undef M68K_PICK
}

inline void install(uint32_t op, m68k_handler h, int cycles) {
    m68k_handlers[op] = h;
    m68k_cycle_table[op] = (uint16_t)cycles;
}

// Installs Op<SZ, kind> at `base | ea` for every allowed ea, for every value of the register field
// in bits 11-9 when `with_reg` is set; the cycle count is `cycles` plus the operand's `ea_cycles`.
template <template <int, int> class Op, int SZ, unsigned ALLOWED>
void install_ea(uint32_t base, int cycles, const uint8_t *ea_cycles, bool with_reg = false) {
    for (unsigned reg = 0; reg < (with_reg ? 8u : 1u); reg++)
        for (unsigned ea = 0; ea < 64; ea++) {
            int kind = ea_kind(ea);
            if (kind < 0 || !((ALLOWED >> kind) & 1)) continue;
            install(base | reg << 9 | ea, ea_pick<Op, SZ, ALLOWED>(kind), cycles + ea_cycles[kind]);
        }
}

// One installer per instruction file.
void m68k_install_move();
void m68k_install_alu();
void m68k_install_arith();
void m68k_install_bits();
void m68k_install_flow();
void m68k_install_system();
