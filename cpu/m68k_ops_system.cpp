// m68k_ops_system.cpp - status register and supervisor instructions: MOVE to/from SR and CCR,
// ORI/ANDI/EORI to CCR and SR, MOVE USP, MOVEC, MOVES, RTE, STOP and RESET.
#include "m68k_core.h"

namespace {

// The privilege check comes before the destination is worked out, so an attempt in user mode
// raises the violation without writing anything.
template <int SZ_, int M> struct MoveFromSr {
    static void run(uint32_t op) {
        if (!supervisor()) return privilege_violation();
        if constexpr (M == EA_D) write_dreg<2>(op & 7, get_sr());
        else mem_write<2>(ea_address<M, 2>(op & 7), get_sr());
    }
};
// Needs no supervisor check, since only the condition codes are exposed. The store is still a full
// word.
template <int SZ_, int M> struct MoveFromCcr {
    static void run(uint32_t op) {
        if constexpr (M == EA_D) write_dreg<2>(op & 7, get_ccr());
        else mem_write<2>(ea_address<M, 2>(op & 7), get_ccr());
    }
};
template <int SZ_, int M> struct MoveToCcr {
    static void run(uint32_t op) { set_ccr(ea_read<M, 2>(op & 7)); }
};
template <int SZ_, int M> struct MoveToSr {
    static void run(uint32_t op) {
        if (!supervisor()) return privilege_violation();
        // The operand is read before set_sr runs, so the access happens under the old mode even
        // when the new value clears the supervisor bit.
        set_sr(ea_read<M, 2>(op & 7));
    }
};

enum LogicKind { LOGIC_OR, LOGIC_AND, LOGIC_EOR };
template <int K> uint32_t logic(uint32_t a, uint32_t b) {
    return K == LOGIC_OR ? a | b : K == LOGIC_AND ? a & b : a ^ b;
}
// The immediate takes a whole extension word, of which only the low byte counts: an AND with
// 0xFF04 on a CCR of 0x1F gives 0x04.
template <int K> void logic_to_ccr(uint32_t) { set_ccr(logic<K>(get_ccr(), fetch16() & 0xFF)); }
template <int K> void logic_to_sr(uint32_t) {
    if (!supervisor()) return privilege_violation();
    set_sr(logic<K>(get_sr(), fetch16()));
}

void move_to_usp(uint32_t op) {
    if (!supervisor()) return privilege_violation();
    // Address registers follow the data registers in r, so a register field of 3 selects r[11],
    // which is A3.
    stack_pointer(0) = m68k.r[8 + (op & 7)];
}
void move_from_usp(uint32_t op) {
    if (!supervisor()) return privilege_violation();
    m68k.r[8 + (op & 7)] = stack_pointer(0);
}

// MOVEC control registers; any other number is an illegal instruction.
uint32_t *control_register(uint32_t number) {
    switch (number) {
    case 0x000: return &m68k.sfc;
    case 0x001: return &m68k.dfc;
    case 0x002: return &m68k.cacr;
    case 0x800: return &stack_pointer(0);
    case 0x801: return &m68k.vbr;
    case 0x802: return &m68k.caar;
    case 0x803: return &stack_pointer(2);
    case 0x804: return &stack_pointer(1);
    default: return nullptr;
    }
}

void movec_to_reg(uint32_t) {
    if (!supervisor()) return privilege_violation();
    uint32_t ext = fetch16();
    // The low twelve bits name the control register and the top four the general one: 0x8801 pairs
    // VBR with r[8], A0.
    uint32_t *cr = control_register(ext & 0xFFF);
    if (!cr) return exception_unexecuted(VEC_ILLEGAL);
    m68k.r[ext >> 12] = *cr;
}
void movec_from_reg(uint32_t) {
    if (!supervisor()) return privilege_violation();
    uint32_t ext = fetch16();
    uint32_t *cr = control_register(ext & 0xFFF);
    if (!cr) return exception_unexecuted(VEC_ILLEGAL);
    // Masking works on a copy, so the source register keeps its full value while the control
    // register holds only the bits kept: 0xF written to SFC becomes 7.
    uint32_t v = m68k.r[ext >> 12];
    switch (ext & 0xFFF) {
    case 0x000:
    case 0x001: v &= 7; break;
    case 0x002: v &= 3; break;  // the 68EC020 keeps E and F; CE and C are strobes
    default: break;
    }
    *cr = v;
}

// MOVES: with a single address space the function codes change nothing; extension word bit 11
// selects register to memory.
template <int SZ, int M> struct Moves {
    static void run(uint32_t op) {
        if (!supervisor()) return privilege_violation();
        // This word precedes any extension words of the address, so it has to be fetched before
        // ea_address runs.
        uint32_t ext = fetch16();
        unsigned reg = ext >> 12;
        if (ext & 0x800) {
            // Read before the address is formed, so a predecrement or postincrement of the same
            // register doesn't alter the value stored.
            uint32_t v = m68k.r[reg];
            mem_write<SZ>(ea_address<M, SZ>(op & 7), v);
        } else {
            uint32_t v = mem_read<SZ>(ea_address<M, SZ>(op & 7));
            // An address register is loaded whole, with the sign extended: byte 0x80 becomes
            // 0xFFFFFF80. A data register takes a write of the operand's size.
            if (reg >= 8) m68k.r[reg] = (uint32_t)sext<SZ>(v);
            else write_dreg<SZ>(reg, v);
        }
    }
};

// RTE of a format 0 (four words) or format 2 (six words) frame; other formats take a format
// error with the frame left in place.
constexpr int kCyclesRteLong = 3;

void rte(uint32_t) {
    if (!supervisor()) return privilege_violation();
    uint32_t sp = m68k.r[15];
    uint32_t sr = mem_read<2>(sp);
    uint32_t pc = mem_read<4>(sp + 2);
    // The format is the top four bits of the word after SR and PC: 0x2014 gives 2.
    uint32_t format = mem_read<2>(sp + 6) >> 12;
    if (format == 0) {
        m68k.r[15] = sp + 8;
    } else if (format == 2) {
        m68k.r[15] = sp + 12;
        m68k.cycles += kCyclesRteLong;
    } else {
        return exception_format0(VEC_FORMAT, m68k.ppc);
    }
    // The frame is popped before this call because the restored SR can select another stack
    // pointer; popping afterwards could adjust the wrong one.
    set_sr(sr);
    jump(pc);
}

void stop(uint32_t) {
    if (!supervisor()) return privilege_violation();
    // The new SR brings the interrupt mask that applies while the processor is stopped.
    set_sr(fetch16());
    m68k.stopped = 1;
}

void reset(uint32_t) {
    if (!supervisor()) return privilege_violation();
}

} // namespace

void m68k_install_system() {
    static constexpr uint8_t kWordWrite[EA_KINDS] = {0, 0, 3, 3, 3, 3, 5, 3, 3, 0, 0, 0};
    install_ea<MoveFromSr, 2, EAS_DALT>(0x40C0, 4, kWordWrite);
    install_ea<MoveFromCcr, 2, EAS_DALT>(0x42C0, 4, kWordWrite);
    install_ea<MoveToCcr, 2, EAS_DATA>(0x44C0, 4, kFetchCycles[0]);
    install_ea<MoveToSr, 2, EAS_DATA>(0x46C0, 8, kFetchCycles[0]);

    // The low six bits, 0x3C, encode an immediate operand, which can't be a destination; these
    // opcodes mean CCR at byte size and, with 0x40 added, SR at word size.
    install(0x003C, logic_to_ccr<LOGIC_OR>, 12);
    install(0x023C, logic_to_ccr<LOGIC_AND>, 12);
    install(0x0A3C, logic_to_ccr<LOGIC_EOR>, 12);
    install(0x007C, logic_to_sr<LOGIC_OR>, 12);
    install(0x027C, logic_to_sr<LOGIC_AND>, 12);
    install(0x0A7C, logic_to_sr<LOGIC_EOR>, 12);

    for (uint32_t r = 0; r < 8; r++) {
        // The handlers take the register from the low three bits, so each direction needs eight
        // entries.
        install(0x4E60 | r, move_to_usp, 4);
        install(0x4E68 | r, move_from_usp, 4);
    }
    install(0x4E7A, movec_to_reg, 6);
    install(0x4E7B, movec_from_reg, 12);
    install_ea<Moves, 1, EAS_MALT>(0x0E00, 6, kFetchCycles[0]);
    install_ea<Moves, 2, EAS_MALT>(0x0E40, 6, kFetchCycles[0]);
    // A long transfer uses the second fetch cycle table; byte and word share the first.
    install_ea<Moves, 4, EAS_MALT>(0x0E80, 6, kFetchCycles[1]);

    install(0x4E73, rte, 20);
    install(0x4E72, stop, 8);
    install(0x4E70, reset, 518);
}
