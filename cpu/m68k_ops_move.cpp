// m68k_ops_move.cpp - data movement: MOVE, MOVEA, MOVEQ, MOVEM, MOVEP, LEA, PEA, EXG, SWAP,
// EXT/EXTB and CLR.
#include "m68k_core.h"

namespace {

// Destination cost of MOVE by kind (cache case, beyond the 2-cycle register to register move).
constexpr uint8_t kMoveDestCycles[EA_KINDS] = {0, 0, 2, 2, 3, 3, 5, 2, 4, 0, 0, 0};

// The source is read in full before the destination address is formed: its extension words come
// first in the instruction, and a source (An)+ must already have stepped An. With A0 = 0x1000,
// MOVE.W (A0)+,(A0)+ reads 0x1000 and writes 0x1002. An address register destination takes the
// value sign-extended to 32 bits and leaves the flags alone.
template <int SZ, int DST> struct MoveTo {
    template <int SZ_, int SRC> struct Op {
        static void run(uint32_t op) {
            uint32_t v = ea_read<SRC, SZ>(op & 7);
            unsigned reg = (op >> 9) & 7;
            if constexpr (DST == EA_A) {
                m68k.r[8 + reg] = (uint32_t)sext<SZ>(v);
            } else {
                set_logic<SZ>(v);
                if constexpr (DST == EA_D) write_dreg<SZ>(reg, v);
                else mem_write<SZ>(ea_address<DST, SZ>(reg), v);
            }
        }
    };
};

// Builds each opcode as size, destination register, destination mode, source field. For a long
// move to (A3) that is 2 << 12 | 3 << 9 | 2 << 6 = 0x2680, plus the 6-bit source.
template <int SZ, int DST> void install_move_to(uint32_t size_bits) {
    // Address registers have no byte access, so byte moves leave them out as a source.
    constexpr unsigned sources = SZ == 1 ? EAS_DATA : EAS_ALL;
    uint32_t dest_mode = DST <= EA_IX ? (uint32_t)DST : 7;
    // Both absolute destinations share mode 7 and are told apart by the register field, 0 for word
    // and 1 for long; the loop below therefore makes a single pass for them.
    uint32_t dest_reg_fixed = DST == EA_AW ? 0 : 1;
    for (unsigned reg = 0; reg < 8; reg++) {
        if (DST >= EA_AW && reg > 0) break;
        uint32_t base = size_bits << 12 | (DST >= EA_AW ? dest_reg_fixed : reg) << 9 | dest_mode << 6;
        for (unsigned ea = 0; ea < 64; ea++) {
            int kind = ea_kind(ea);
            if (kind < 0 || !((sources >> kind) & 1)) continue;
            install(base | ea, ea_pick<MoveTo<SZ, DST>::template Op, SZ, sources>(kind),
                    2 + fetch_cycles<SZ>()[kind] + kMoveDestCycles[DST]);
        }
    }
}

template <int SZ> void install_move(uint32_t size_bits) {
    install_move_to<SZ, EA_D>(size_bits);
    if constexpr (SZ != 1) install_move_to<SZ, EA_A>(size_bits);
    install_move_to<SZ, EA_AI>(size_bits);
    install_move_to<SZ, EA_PI>(size_bits);
    install_move_to<SZ, EA_PD>(size_bits);
    install_move_to<SZ, EA_DI>(size_bits);
    install_move_to<SZ, EA_IX>(size_bits);
    install_move_to<SZ, EA_AW>(size_bits);
    install_move_to<SZ, EA_AL>(size_bits);
}

void op_moveq(uint32_t op) {
    // The data byte is sign-extended and replaces the whole register: 0xFF gives 0xFFFFFFFF.
    uint32_t v = (uint32_t)(int8_t)op;
    m68k.r[(op >> 9) & 7] = v;
    set_logic<4>(v);
}

// MOVEM cycles per register moved.
constexpr int kMovemStoreCycles = 3;
constexpr int kMovemLoadCycles = 4;

template <int SZ, int M> struct MovemStore {
    static void run(uint32_t op) {
        uint32_t mask = fetch16();
        unsigned an = op & 7;
        m68k.cycles += __builtin_popcount(mask) * kMovemStoreCycles;
        if constexpr (M == EA_PD) {
            // Mask bit 0 is A7 down to bit 15 for D0; the stores go downwards from A7. A stored
            // address register that is the base holds its initial value less one operand size.
            uint32_t addr = m68k.r[8 + an];
            // Each step clears the lowest set bit, so an empty mask stores nothing and leaves the
            // base unchanged.
            for (uint32_t bits = mask; bits; bits &= bits - 1) {
                // Mask 0x8001 as longs from base 0x1000 puts A7 at 0xFFC, then D0 at 0xFF8. Lower
                // registers land at lower addresses, the same layout as the upward branch, so a
                // load through (An)+ reads them back in order.
                unsigned reg = 15 - __builtin_ctz(bits);
                uint32_t v = reg == 8 + an ? m68k.r[reg] - SZ : m68k.r[reg];
                addr -= SZ;
                mem_write<SZ>(addr, v);
            }
            m68k.r[8 + an] = addr;
        } else {
            uint32_t addr = ea_address<M, SZ>(an);
            // In this form mask bit 0 is D0 and bit 15 is A7, the reverse of the predecrement
            // form.
            for (uint32_t bits = mask; bits; bits &= bits - 1) {
                mem_write<SZ>(addr, m68k.r[__builtin_ctz(bits)]);
                addr += SZ;
            }
        }
    }
};

template <int SZ, int M> struct MovemLoad {
    static void run(uint32_t op) {
        uint32_t mask = fetch16();
        unsigned an = op & 7;
        m68k.cycles += __builtin_popcount(mask) * kMovemLoadCycles;
        // The running address stays in a local, so loading the base register midway does not
        // divert the remaining reads.
        uint32_t addr = M == EA_PI ? m68k.r[8 + an] : ea_address<M, SZ>(an);
        for (uint32_t bits = mask; bits; bits &= bits - 1) {
            // Word loads are sign-extended over all 32 bits, for data registers as well as address
            // registers.
            m68k.r[__builtin_ctz(bits)] = (uint32_t)sext<SZ>(mem_read<SZ>(addr));
            addr += SZ;
        }
        // Written last: a base register that is also in the list ends up with the final address,
        // not the loaded value.
        if constexpr (M == EA_PI) m68k.r[8 + an] = addr;
    }
};

// MOVEP: alternate bytes starting at (d16,Ay), most significant first.
template <int SZ> void movep_to_reg(uint32_t op) {
    uint32_t addr = m68k.r[8 + (op & 7)] + (uint32_t)(int16_t)fetch16();
    uint32_t v = 0;
    // The long form from address 0x1000 reads 0x1000, 0x1002, 0x1004 and 0x1006, skipping the
    // bytes between.
    for (int i = 0; i < SZ; i++) v = v << 8 | mem_read<1>(addr + 2 * i);
    write_dreg<SZ>((op >> 9) & 7, v);
}
template <int SZ> void movep_to_mem(uint32_t op) {
    uint32_t addr = m68k.r[8 + (op & 7)] + (uint32_t)(int16_t)fetch16();
    uint32_t v = m68k.r[(op >> 9) & 7];
    // The shift runs 24, 16, 8, 0 for a long and 8, 0 for a word, so the high byte goes to the
    // lowest address.
    for (int i = 0; i < SZ; i++) mem_write<1>(addr + 2 * i, v >> (8 * (SZ - 1 - i)));
}

template <int SZ_, int M> struct Lea {
    static void run(uint32_t op) { m68k.r[8 + ((op >> 9) & 7)] = ea_address<M, 4>(op & 7); }
};
template <int SZ_, int M> struct Pea {
    static void run(uint32_t op) { push32(ea_address<M, 4>(op & 7)); }
};

template <int SZ, int M> struct Clr {
    static void run(uint32_t op) {
        if constexpr (M == EA_D) write_dreg<SZ>(op & 7, 0);
        else mem_write<SZ>(ea_address<M, SZ>(op & 7), 0);
        set_logic<SZ>(0);
    }
};

// The three exchanges swap full 32-bit registers and touch no flags; they differ only in which
// half of the register file each field selects.
void op_exg_dd(uint32_t op) {
    uint32_t &a = m68k.r[(op >> 9) & 7], &b = m68k.r[op & 7];
    uint32_t t = a;
    a = b;
    b = t;
}
void op_exg_aa(uint32_t op) {
    uint32_t &a = m68k.r[8 + ((op >> 9) & 7)], &b = m68k.r[8 + (op & 7)];
    uint32_t t = a;
    a = b;
    b = t;
}
void op_exg_da(uint32_t op) {
    uint32_t &a = m68k.r[(op >> 9) & 7], &b = m68k.r[8 + (op & 7)];
    uint32_t t = a;
    a = b;
    b = t;
}

void op_swap(uint32_t op) {
    uint32_t &d = m68k.r[op & 7];
    d = d >> 16 | d << 16;
    set_logic<4>(d);
}
void op_ext_w(uint32_t op) {
    // Cut to 16 bits, so the flags describe the word and the upper half of Dn is kept: 0x12345680
    // becomes 0x1234FF80.
    uint32_t v = (uint32_t)(int8_t)m68k.r[op & 7] & 0xFFFF;
    write_dreg<2>(op & 7, v);
    set_logic<2>(v);
}
void op_ext_l(uint32_t op) {
    uint32_t v = (uint32_t)(int16_t)m68k.r[op & 7];
    m68k.r[op & 7] = v;
    set_logic<4>(v);
}
void op_extb_l(uint32_t op) {
    uint32_t v = (uint32_t)(int8_t)m68k.r[op & 7];
    m68k.r[op & 7] = v;
    set_logic<4>(v);
}

} // namespace

void m68k_install_move() {
    install_move<1>(1);
    install_move<4>(2);
    install_move<2>(3);

    for (uint32_t reg = 0; reg < 8; reg++)
        for (uint32_t data = 0; data < 256; data++) install(0x7000 | reg << 9 | data, op_moveq, 2);

    // Predecrement exists only for stores and postincrement only for loads.
    constexpr unsigned store_modes = EAS_CALT | ea_bit(EA_PD);
    constexpr unsigned load_modes = EAS_CTRL | ea_bit(EA_PI);
    install_ea<MovemStore, 2, store_modes>(0x4880, 4, kControlCycles);
    install_ea<MovemStore, 4, store_modes>(0x48C0, 4, kControlCycles);
    install_ea<MovemLoad, 2, load_modes>(0x4C80, 8, kControlCycles);
    install_ea<MovemLoad, 4, load_modes>(0x4CC0, 8, kControlCycles);

    for (uint32_t d = 0; d < 8; d++)
        for (uint32_t a = 0; a < 8; a++) {
            uint32_t base = d << 9 | a;
            install(0x0108 | base, movep_to_reg<2>, 16);
            install(0x0148 | base, movep_to_reg<4>, 22);
            install(0x0188 | base, movep_to_mem<2>, 14);
            install(0x01C8 | base, movep_to_mem<4>, 20);
            install(0xC140 | base, op_exg_dd, 2);
            install(0xC148 | base, op_exg_aa, 2);
            install(0xC188 | base, op_exg_da, 2);
        }

    install_ea<Lea, 4, EAS_CTRL>(0x41C0, 2, kControlCycles, true);
    install_ea<Pea, 4, EAS_CTRL>(0x4840, 5, kControlCycles);

    static constexpr uint8_t kClrCycles[EA_KINDS] = {0, 0, 2, 2, 2, 2, 4, 2, 2, 0, 0, 0};
    install_ea<Clr, 1, EAS_DALT>(0x4200, 2, kClrCycles);
    install_ea<Clr, 2, EAS_DALT>(0x4240, 2, kClrCycles);
    install_ea<Clr, 4, EAS_DALT>(0x4280, 2, kClrCycles);

    for (uint32_t r = 0; r < 8; r++) {
        // These share base opcodes with PEA and MOVEM stores above, but use the data register
        // mode, which neither of those accepts.
        install(0x4840 | r, op_swap, 4);
        install(0x4880 | r, op_ext_w, 4);
        install(0x48C0 | r, op_ext_l, 4);
        install(0x49C0 | r, op_extb_l, 4);
    }
}
