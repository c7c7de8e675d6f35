// m68k_ops_alu.cpp - the two-operand integer operations and their immediate, quick, address and
// extended forms (ADD, SUB, CMP, AND, OR, EOR, ADDA/SUBA/CMPA, ADDI..CMPI, ADDQ/SUBQ, ADDX/SUBX,
// CMPM) and the single-operand NEG, NEGX, NOT and TST.
#include "m68k_core.h"

namespace {

// Supplies 68000-family arithmetic and logic handlers as templates on operation, operand size and
// addressing mode, and enters them in the opcode dispatch. A handler takes its register fields
// from the opcode word, gets its operands through the core's effective-address helpers, and in
// most cases passes them to alu or alu_extended, which set the flags in the shared m68k state.
// m68k_install_alu must run before these opcodes can dispatch. It combines line bases with size,
// mode and register bits, so the legal-mode sets decide which instruction owns an encoding where
// groups share a line.
enum AluKind { ALU_ADD, ALU_SUB, ALU_CMP, ALU_AND, ALU_OR, ALU_EOR };

template <int K, int SZ> inline uint32_t alu(uint32_t d, uint32_t s) {
    if constexpr (K == ALU_ADD) {
        uint32_t r = alu_add<SZ>(d, s, 0);
        // ADD and SUB copy carry into X for later multi-precision steps. CMP and the logical
        // operations leave X alone, so a compare between two ADDX steps does not disturb the
        // chain.
        m68k.x = m68k.c;
        return r;
    } else if constexpr (K == ALU_SUB) {
        uint32_t r = alu_sub<SZ>(d, s, 0);
        m68k.x = m68k.c;
        return r;
    } else if constexpr (K == ALU_CMP) {
        return alu_sub<SZ>(d, s, 0);
    } else {
        uint32_t r = K == ALU_AND ? d & s : K == ALU_OR ? d | s : d ^ s;
        set_logic<SZ>(r);
        return r;
    }
}

// Cycle cost of an operand that is read and written back: memory kinds cost 2 more than a read.
constexpr auto make_rmw_cycles(int size_class) {
    struct Table {
        uint8_t c[EA_KINDS];
    } t{};
    // The test relies on the register kinds being numbered up to EA_A, ahead of the memory kinds.
    // Register operands add no cycles here.
    for (int k = 0; k < EA_KINDS; k++)
        t.c[k] = (uint8_t)(k <= EA_A ? 0 : kFetchCycles[size_class][k] + 2);
    return t;
}
constexpr auto kRmwWord = make_rmw_cycles(0);
constexpr auto kRmwLong = make_rmw_cycles(1);
template <int SZ> constexpr const uint8_t *rmw_cycles() { return SZ == 4 ? kRmwLong.c : kRmwWord.c; }

// <ea>,Dn
template <int K> struct ToReg {
    template <int SZ, int M> struct Op {
        static void run(uint32_t op) {
            uint32_t s = ea_read<M, SZ>(op & 7);
            unsigned reg = (op >> 9) & 7;
            uint32_t r = alu<K, SZ>(m68k.r[reg] & MASK<SZ>, s);
            if constexpr (K != ALU_CMP) write_dreg<SZ>(reg, r);
        }
    };
};

// Dn,<ea>
template <int K> struct ToEa {
    template <int SZ, int M> struct Op {
        static void run(uint32_t op) {
            uint32_t s = m68k.r[(op >> 9) & 7] & MASK<SZ>;
            // One Operand serves both the read and the write, so the addressing mode is resolved
            // once for the pair.
            Operand<M, SZ> dst(op & 7);
            dst.write(alu<K, SZ>(dst.read(), s));
        }
    };
};

// #imm,<ea>
template <int K> struct Imm {
    template <int SZ, int M> struct Op {
        static void run(uint32_t op) {
            // The immediate must be fetched before the Operand is built, because its words come
            // before the destination's extension words in the instruction stream.
            uint32_t s = fetch_imm<SZ>();
            Operand<M, SZ> dst(op & 7);
            uint32_t r = alu<K, SZ>(dst.read(), s);
            if constexpr (K != ALU_CMP) dst.write(r);
        }
    };
};

// ADDA, SUBA, CMPA: the source is sign-extended and the whole address register takes part.
template <int K> struct ToAddr {
    template <int SZ, int M> struct Op {
        static void run(uint32_t op) {
            // Reading the source first matters when both fields name the same register: with (A0)+
            // as source and A0 as destination, the addition starts from the incremented A0. A word
            // source of 0xFFFE becomes 0xFFFFFFFE, so ADDA.W subtracts 2.
            uint32_t s = (uint32_t)sext<SZ>(ea_read<M, SZ>(op & 7));
            uint32_t &a = m68k.r[8 + ((op >> 9) & 7)];
            // Only the compare touches flags, and it works on 32 bits even for a word source.
            if constexpr (K == ALU_ADD) a += s;
            else if constexpr (K == ALU_SUB) a -= s;
            else alu_sub<4>(a, s, 0);
        }
    };
};

// ADDQ, SUBQ: data 1-8; an address register destination is updated whole, without flags.
template <int K> struct Quick {
    template <int SZ, int M> struct Op {
        static void run(uint32_t op) {
            // Field value 0 stands for 8: subtracting 1 and masking gives 7, and the increment
            // makes 8. Field 3 gives 2, then 3. The mask also drops the opcode's top bits.
            uint32_t q = ((op >> 9) - 1) & 7;
            q += 1;
            if constexpr (M == EA_A) {
                uint32_t &a = m68k.r[8 + (op & 7)];
                a = K == ALU_ADD ? a + q : a - q;
            } else {
                Operand<M, SZ> dst(op & 7);
                dst.write(alu<K, SZ>(dst.read(), q));
            }
        }
    };
};

// ADDX, SUBX: Z is only ever cleared.
template <int K, int SZ> inline uint32_t alu_extended(uint32_t d, uint32_t s) {
    // The old z is saved because the add or subtract overwrites it. The field is zero when the Z
    // flag is set, so OR-ing in the result keeps Z set only if every part so far was zero. With a
    // low long of 1 and a high long of 0, z ends as 1 and Z is clear.
    uint32_t z = m68k.z;
    uint32_t r = K == ALU_ADD ? alu_add<SZ>(d, s, m68k.x) : alu_sub<SZ>(d, s, m68k.x);
    // X is an input to the operation above, so it can be replaced only afterwards.
    m68k.x = m68k.c;
    m68k.z = z | r;
    return r;
}
template <int K, int SZ> void extended_reg(uint32_t op) {
    unsigned dx = (op >> 9) & 7;
    write_dreg<SZ>(dx, alu_extended<K, SZ>(m68k.r[dx] & MASK<SZ>, m68k.r[op & 7] & MASK<SZ>));
}
template <int K, int SZ> void extended_mem(uint32_t op) {
    // The source is predecremented and read before the destination address is formed. If both
    // fields name A0 holding 0x1000, a word operation reads its source at 0xFFE and its
    // destination at 0xFFC.
    uint32_t s = mem_read<SZ>(ea_address<EA_PD, SZ>(op & 7));
    // Kept in a variable because the result goes back to the same address, and a second ea_address
    // call would decrement again.
    uint32_t a = ea_address<EA_PD, SZ>((op >> 9) & 7);
    mem_write<SZ>(a, alu_extended<K, SZ>(mem_read<SZ>(a), s));
}

template <int SZ> void op_cmpm(uint32_t op) {
    // Source first, as both registers may be the same: CMPM.W (A0)+,(A0)+ from 0x1000 compares the
    // word at 0x1002 with the one at 0x1000.
    uint32_t s = mem_read<SZ>(ea_address<EA_PI, SZ>(op & 7));
    uint32_t d = mem_read<SZ>(ea_address<EA_PI, SZ>((op >> 9) & 7));
    alu_sub<SZ>(d, s, 0);
}

enum UnaryKind { UN_NEG, UN_NEGX, UN_NOT, UN_TST };
template <int K> struct Unary {
    template <int SZ, int M> struct Op {
        static void run(uint32_t op) {
            if constexpr (K == UN_TST) {
                set_logic<SZ>(ea_read<M, SZ>(op & 7));
            } else {
                Operand<M, SZ> dst(op & 7);
                uint32_t d = dst.read();
                if constexpr (K == UN_NEG) {
                    dst.write(alu_sub<SZ>(0, d, 0));
                    // X follows the borrow of 0 - d, so negating zero clears it and negating
                    // anything else sets it.
                    m68k.x = m68k.c;
                } else if constexpr (K == UN_NEGX) {
                    dst.write(alu_extended<ALU_SUB, SZ>(0, d));
                } else {
                    // The complement also sets the bits above the operand size. The mask turns a
                    // byte 0x0F into 0xF0 rather than 0xFFFFFFF0 before the flags are taken.
                    uint32_t r = ~d & MASK<SZ>;
                    set_logic<SZ>(r);
                    dst.write(r);
                }
            }
        }
    };
};

// The three sizes of a two-operand group at opcode bits 7-6 = 0, 1, 2.
template <template <int, int> class Op, unsigned BYTE_MODES, unsigned MODES>
void install_sizes(uint32_t base, int cycles, bool rmw, bool with_reg) {
    // Bytes have their own mode set because address registers have no byte access. with_reg is
    // true for groups that use opcode bits 11-9 as a register or quick-data field.
    install_ea<Op, 1, BYTE_MODES>(base, cycles, rmw ? rmw_cycles<1>() : fetch_cycles<1>(), with_reg);
    install_ea<Op, 2, MODES>(base | 0x40, cycles, rmw ? rmw_cycles<2>() : fetch_cycles<2>(), with_reg);
    install_ea<Op, 4, MODES>(base | 0x80, cycles, rmw ? rmw_cycles<4>() : fetch_cycles<4>(), with_reg);
}

// EOR matches neither branch below, since it has no form with a data register destination and an
// <ea> source.
template <int K> void install_register_forms(uint32_t line, bool has_ea_dest) {
    // <ea>,Dn: address registers are readable as words and longs (not by AND and OR).
    if constexpr (K == ALU_AND || K == ALU_OR)
        install_sizes<ToReg<K>::template Op, EAS_DATA, EAS_DATA>(line, 2, false, true);
    else if constexpr (K != ALU_EOR)
        install_sizes<ToReg<K>::template Op, EAS_DATA, EAS_ALL>(line, 2, false, true);
    if (has_ea_dest) {
        // The register modes with bit 8 set encode ADDX and SUBX on their lines, so ADD and SUB
        // accept only memory here. EOR also takes data registers, but not address registers, whose
        // slots belong to CMPM.
        constexpr unsigned dest = K == ALU_EOR ? EAS_DALT : EAS_MALT;
        install_sizes<ToEa<K>::template Op, dest, dest>(line | 0x100, 2, true, true);
    }
}

template <int K> void install_immediate(uint32_t base) {
    // CMPI writes nothing back, so it accepts data modes that cannot be altered, and it is charged
    // the plain fetch cost.
    constexpr unsigned modes = K == ALU_CMP ? EAS_DATA & ~ea_bit(EA_IMM) : EAS_DALT;
    install_sizes<Imm<K>::template Op, modes, modes>(base, 2, K != ALU_CMP, false);
}

template <int K> void install_extended(uint32_t line) {
    for (uint32_t x = 0; x < 8; x++)
        for (uint32_t y = 0; y < 8; y++) {
            uint32_t op = line | x << 9 | 0x100 | y;
            install(op, extended_reg<K, 1>, 2);
            install(op | 0x40, extended_reg<K, 2>, 2);
            install(op | 0x80, extended_reg<K, 4>, 2);
            install(op | 0x08, extended_mem<K, 1>, 10);
            install(op | 0x48, extended_mem<K, 2>, 10);
            install(op | 0x88, extended_mem<K, 4>, 10);
        }
}

template <int K> void install_address_forms(uint32_t line, int cycles) {
    // Size bits 7-6 = 3 are left free by install_sizes. Bit 8 then tells word (0xC0) from long
    // (0x1C0).
    install_ea<ToAddr<K>::template Op, 2, EAS_ALL>(line | 0xC0, cycles, fetch_cycles<2>(), true);
    install_ea<ToAddr<K>::template Op, 4, EAS_ALL>(line | 0x1C0, cycles, fetch_cycles<4>(), true);
}

} // namespace

void m68k_install_alu() {
    install_register_forms<ALU_OR>(0x8000, true);
    install_register_forms<ALU_SUB>(0x9000, true);
    install_register_forms<ALU_CMP>(0xB000, false);
    install_register_forms<ALU_EOR>(0xB000, true);
    install_register_forms<ALU_AND>(0xC000, true);
    install_register_forms<ALU_ADD>(0xD000, true);

    install_address_forms<ALU_SUB>(0x9000, 2);
    install_address_forms<ALU_CMP>(0xB000, 4);
    install_address_forms<ALU_ADD>(0xD000, 2);

    install_extended<ALU_SUB>(0x9000);
    install_extended<ALU_ADD>(0xD000);
    for (uint32_t x = 0; x < 8; x++)
        for (uint32_t y = 0; y < 8; y++) {
            uint32_t op = 0xB108 | x << 9 | y;
            install(op, op_cmpm<1>, 8);
            install(op | 0x40, op_cmpm<2>, 8);
            install(op | 0x80, op_cmpm<4>, 8);
        }

    install_immediate<ALU_OR>(0x0000);
    install_immediate<ALU_AND>(0x0200);
    install_immediate<ALU_SUB>(0x0400);
    install_immediate<ALU_ADD>(0x0600);
    install_immediate<ALU_EOR>(0x0A00);
    install_immediate<ALU_CMP>(0x0C00);

    // Bits 11-9 carry the quick data, so all eight values are installed through with_reg. Bit 8
    // separates ADDQ from SUBQ.
    install_sizes<Quick<ALU_ADD>::template Op, EAS_DALT, EAS_ALT>(0x5000, 2, true, true);
    install_sizes<Quick<ALU_SUB>::template Op, EAS_DALT, EAS_ALT>(0x5100, 2, true, true);

    install_sizes<Unary<UN_NEGX>::template Op, EAS_DALT, EAS_DALT>(0x4000, 2, true, false);
    install_sizes<Unary<UN_NEG>::template Op, EAS_DALT, EAS_DALT>(0x4400, 2, true, false);
    install_sizes<Unary<UN_NOT>::template Op, EAS_DALT, EAS_DALT>(0x4600, 2, true, false);
    // TST only reads, hence the fetch costs and the wider mode sets than its neighbours have.
    install_sizes<Unary<UN_TST>::template Op, EAS_DATA, EAS_ALL>(0x4A00, 2, false, false);
}
