// m68k_ops_flow.cpp - program flow: Bcc/BRA/BSR, DBcc, Scc, TRAPcc, TRAPV, TRAP, JMP, JSR,
// RTS, RTR, RTD, LINK, UNLK and NOP.
#include "m68k_core.h"

#include <utility>

namespace {

// These handlers receive the opcode word and act on the shared m68k state: pc, the stack through
// r[15], and cycles where the cost depends on the outcome. A branch displacement counts from pc on
// entry, so handlers that fetch one save pc first, while a call pushes the pc left after the
// fetch. The condition code is a template argument: m68k_install_flow instantiates the conditional
// handlers for its 16 values and installs them and the unconditional ones under their opcodes.
constexpr int kCyclesTaken = 2;  // a taken byte-displacement branch costs 6 instead of 4

template <int CC> void bcc_byte(uint32_t op) {
    if (cond<CC>()) {
        jump(m68k.pc + (uint32_t)(int8_t)op);
        m68k.cycles += kCyclesTaken;
    }
}
template <int CC> void bcc_word(uint32_t) {
    uint32_t base = m68k.pc;
    // Fetched before the test, so that an untaken branch still steps over its displacement word.
    uint32_t disp = (uint32_t)(int16_t)fetch16();
    if (cond<CC>()) jump(base + disp);
}
template <int CC> void bcc_long(uint32_t) {
    uint32_t base = m68k.pc;
    uint32_t disp = fetch32();
    if (cond<CC>()) jump(base + disp);
}

void bsr_byte(uint32_t op) {
    push32(m68k.pc);
    jump(m68k.pc + (uint32_t)(int8_t)op);
}
void bsr_word(uint32_t) {
    uint32_t base = m68k.pc;
    uint32_t disp = (uint32_t)(int16_t)fetch16();
    push32(m68k.pc);
    jump(base + disp);
}
void bsr_long(uint32_t) {
    uint32_t base = m68k.pc;
    uint32_t disp = fetch32();
    push32(m68k.pc);
    jump(base + disp);
}

constexpr int kCyclesDbccExpired = 4;  // the count ran out: 10 instead of 6

template <int CC> void dbcc(uint32_t op) {
    uint32_t base = m68k.pc;
    uint32_t disp = (uint32_t)(int16_t)fetch16();
    if (cond<CC>()) return;
    uint32_t &d = m68k.r[op & 7];
    // Only the low word counts; the upper half of Dn is kept. The loop ends when the count wraps
    // from 0 to 0xFFFF, so a start value of 3 jumps back three times (leaving 2, 1, 0) and falls
    // through on the fourth pass.
    uint32_t count = (d - 1) & 0xFFFF;
    d = (d & 0xFFFF0000) | count;
    if (count != 0xFFFF) jump(base + disp);
    else m68k.cycles += kCyclesDbccExpired;
}

template <int CC> struct Scc {
    template <int SZ_, int M> struct Op {
        static void run(uint32_t op) {
            uint32_t v = cond<CC>() ? 0xFF : 0;
            if constexpr (M == EA_D) write_dreg<1>(op & 7, v);
            else mem_write<1>(ea_address<M, 1>(op & 7), v);
        }
    };
};

// TRAPcc with no, a word or a long operand (the operand is only skipped).
template <int CC, int OPERAND_WORDS> void trapcc(uint32_t) {
    m68k.pc += 2 * OPERAND_WORDS;
    if (cond<CC>()) exception_format2(VEC_TRAPV);
}

void trapv(uint32_t) {
    if (m68k.v) exception_format2(VEC_TRAPV);
}

void trap(uint32_t op) { exception_format0(VEC_TRAP0 + (op & 15), m68k.pc); }

template <int SZ_, int M> struct Jmp {
    static void run(uint32_t op) { jump(ea_address<M, 4>(op & 7)); }
};
template <int SZ_, int M> struct Jsr {
    static void run(uint32_t op) {
        // Worked out before the push, because the address may be based on A7, which the push
        // moves, and because its extension words must be consumed before pc is the return address.
        uint32_t target = ea_address<M, 4>(op & 7);
        push32(m68k.pc);
        jump(target);
    }
};

void rts(uint32_t) { jump(pop32()); }
void rtr(uint32_t) {
    set_ccr(pop16());
    jump(pop32());
}
void rtd(uint32_t) {
    uint32_t disp = (uint32_t)(int16_t)fetch16();
    jump(pop32());
    // Added after the pop, so it drops the argument bytes that lie above the return address.
    m68k.r[15] += disp;
}

template <int SZ> void link(uint32_t op) {
    uint32_t &an = m68k.r[8 + (op & 7)];
    uint32_t disp = SZ == 2 ? (uint32_t)(int16_t)fetch16() : fetch32();
    push32(an);
    an = m68k.r[15];
    // A negative displacement reserves the frame: with -8, A7 ends 8 bytes below the slot holding
    // the old An, and An points at that slot.
    m68k.r[15] += disp;
}
void unlk(uint32_t op) {
    uint32_t &an = m68k.r[8 + (op & 7)];
    m68k.r[15] = an;
    an = pop32();
}

void nop(uint32_t) {}

template <int CC> void install_condition() {
    uint32_t cc = (uint32_t)CC << 8;
    // Condition 1 is "false", so its branch encodings serve BSR; DBcc, Scc and TRAPcc below still
    // use it as a condition.
    if constexpr (CC == 1) {
        // Displacement bytes 0x00 and 0xFF select the word and long forms, hence 1 to 254 here.
        for (uint32_t d = 1; d < 255; d++) install(0x6100 | d, bsr_byte, 7);
        install(0x6100, bsr_word, 7);
        install(0x61FF, bsr_long, 7);
    } else {
        for (uint32_t d = 1; d < 255; d++) install(0x6000 | cc | d, bcc_byte<CC>, 4);
        install(0x6000 | cc, bcc_word<CC>, 6);
        install(0x60FF | cc, bcc_long<CC>, 6);
    }
    static constexpr uint8_t kSccCycles[EA_KINDS] = {4, 0, 6, 6, 6, 6, 8, 6, 6, 0, 0, 0};
    install_ea<Scc<CC>::template Op, 1, EAS_DALT>(0x50C0 | cc, 0, kSccCycles);
    for (uint32_t r = 0; r < 8; r++) install(0x50C8 | cc | r, dbcc<CC>, 6);
    install(0x50FA | cc, trapcc<CC, 1>, 4);
    install(0x50FB | cc, trapcc<CC, 2>, 4);
    install(0x50FC | cc, trapcc<CC, 0>, 4);
}

template <int... CC> void install_conditions(std::integer_sequence<int, CC...>) {
    (install_condition<CC>(), ...);
}

} // namespace

void m68k_install_flow() {
    install_conditions(std::make_integer_sequence<int, 16>{});

    for (uint32_t v = 0; v < 16; v++) install(0x4E40 | v, trap, 4);
    install(0x4E76, trapv, 4);
    install(0x4E75, rts, 10);
    install(0x4E77, rtr, 14);
    install(0x4E74, rtd, 10);
    install(0x4E71, nop, 2);
    for (uint32_t r = 0; r < 8; r++) {
        install(0x4E50 | r, link<2>, 5);
        install(0x4808 | r, link<4>, 6);
        install(0x4E58 | r, unlk, 6);
    }
    install_ea<Jmp, 4, EAS_CTRL>(0x4EC0, 4, kControlCycles);
    install_ea<Jsr, 4, EAS_CTRL>(0x4E80, 5, kControlCycles);
}
