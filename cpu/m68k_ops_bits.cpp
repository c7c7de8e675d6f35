// m68k_ops_bits.cpp - shifts and rotates (register and memory), single-bit operations (BTST,
// BCHG, BCLR, BSET) and the bit-field instructions.
#include "m68k_core.h"

namespace {

enum ShiftKind { SH_AS, SH_LS, SH_ROX, SH_RO };

// Shifts `val` (masked to the size) by `count` (0-63) and sets the flags.
template <int K, bool LEFT, int SZ> uint32_t shift(uint32_t val, unsigned count) {
    constexpr unsigned B = BITS<SZ>;
    constexpr uint64_t mask = MASK<SZ>;
    uint32_t r = val;
    m68k.v = 0;
    if constexpr (K == SH_ROX) {
        // Rotation through X over size + 1 bits; a zero count (or a multiple of size + 1) leaves
        // the value and copies X to C.
        unsigned n = count % (B + 1);
        if (n) {
            uint64_t wide = (uint64_t)m68k.x << B | val;
            uint64_t all = (mask << 1) | 1;
            wide = LEFT ? ((wide << n) | (wide >> (B + 1 - n))) & all
                        : ((wide >> n) | (wide << (B + 1 - n))) & all;
            r = (uint32_t)(wide & mask);
            m68k.x = (uint32_t)(wide >> B) & 1;
        }
        m68k.c = m68k.x;
    } else if constexpr (K == SH_RO) {
        unsigned n = count & (B - 1);
        if (n) r = (uint32_t)(LEFT ? ((val << n) | ((uint64_t)val >> (B - n))) & mask
                                   : ((val >> n) | ((uint64_t)val << (B - n))) & mask);
        m68k.c = count ? (LEFT ? r & 1 : msb<SZ>(r)) : 0;
    } else if (count == 0) {
        m68k.c = 0;
    } else if constexpr (LEFT) {
        r = count >= B ? 0 : (uint32_t)(((uint64_t)val << count) & mask);
        m68k.c = m68k.x = count > B ? 0 : (val >> (B - count)) & 1;
        if constexpr (K == SH_AS) {
            // V: the most significant bit changed at some point during the shift.
            if (count >= B) {
                m68k.v = val != 0;
            } else {
                uint32_t top = (uint32_t)((mask << (B - 1 - count)) & mask);
                m68k.v = (val & top) != 0 && (val & top) != top;
            }
        }
    } else if constexpr (K == SH_AS) {
        int64_t s = sext<SZ>(val);
        r = (uint32_t)((s >> (count > 63 ? 63 : count)) & (int64_t)mask);
        m68k.c = m68k.x = (uint32_t)(s >> (count - 1)) & 1;
    } else {
        r = count >= B ? 0 : val >> count;
        m68k.c = m68k.x = count > B ? 0 : (uint32_t)(((uint64_t)val >> (count - 1)) & 1);
    }
    set_nz<SZ>(r);
    return r;
}

template <int K, bool LEFT, int SZ, bool IMM> void shift_reg(uint32_t op) {
    unsigned count = IMM ? ((((op >> 9) - 1) & 7) + 1) : m68k.r[(op >> 9) & 7] & 63;
    unsigned dy = op & 7;
    write_dreg<SZ>(dy, shift<K, LEFT, SZ>(m68k.r[dy] & MASK<SZ>, count));
}

template <int K, bool LEFT> struct ShiftMem {
    template <int SZ_, int M> struct Op {
        static void run(uint32_t op) {
            Operand<M, 2> dst(op & 7);
            dst.write(shift<K, LEFT, 2>(dst.read(), 1));
        }
    };
};

// Register-form cycles: immediate count, register count.
constexpr uint8_t kShiftCycles[4][2][2] = {
    {{8, 8}, {4, 6}},   // AS: left, right
    {{4, 6}, {4, 6}},   // LS
    {{12, 12}, {12, 12}}, // ROX
    {{8, 8}, {8, 8}},   // RO
};

template <int K, bool LEFT, int SZ> void install_shift(uint32_t size_bits) {
    uint32_t base = 0xE000 | (LEFT ? 0x100u : 0u) | size_bits << 6 | (uint32_t)K << 3;
    for (uint32_t c = 0; c < 8; c++)
        for (uint32_t r = 0; r < 8; r++) {
            uint32_t op = base | c << 9 | r;
            install(op, shift_reg<K, LEFT, SZ, true>, kShiftCycles[K][!LEFT][0]);
            install(op | 0x20, shift_reg<K, LEFT, SZ, false>, kShiftCycles[K][!LEFT][1]);
        }
}

template <int K, bool LEFT> void install_shift_kind() {
    install_shift<K, LEFT, 1>(0);
    install_shift<K, LEFT, 2>(1);
    install_shift<K, LEFT, 4>(2);
    install_ea<ShiftMem<K, LEFT>::template Op, 2, EAS_MALT>(
        0xE0C0 | (uint32_t)K << 9 | (LEFT ? 0x100u : 0u), 5, kFetchCycles[0]);
}

enum BitKind { BIT_TST, BIT_CHG, BIT_CLR, BIT_SET };

// The bit number comes from Dn (dynamic) or an extension word (static); a data register
// operand is a long (bit number modulo 32), memory a byte (modulo 8).
template <int K, bool STATIC> struct BitOp {
    template <int SZ_, int M> struct Op {
        static void run(uint32_t op) {
            uint32_t bit = STATIC ? fetch16() : m68k.r[(op >> 9) & 7];
            if constexpr (M == EA_D) {
                uint32_t &d = m68k.r[op & 7];
                uint32_t m = 1u << (bit & 31);
                m68k.z = d & m;
                if constexpr (K == BIT_CHG) d ^= m;
                else if constexpr (K == BIT_CLR) d &= ~m;
                else if constexpr (K == BIT_SET) d |= m;
            } else if constexpr (K == BIT_TST) {
                m68k.z = ea_read<M, 1>(op & 7) & (1u << (bit & 7));
            } else {
                Operand<M, 1> dst(op & 7);
                uint32_t v = dst.read(), m = 1u << (bit & 7);
                m68k.z = v & m;
                dst.write(K == BIT_CHG ? v ^ m : K == BIT_CLR ? v & ~m : v | m);
            }
        }
    };
};

template <int K> void install_bit_kind() {
    constexpr unsigned modes = K == BIT_TST ? EAS_DATA : EAS_DALT;
    static constexpr uint8_t kBitCycles[2][EA_KINDS] = {
        {4, 0, 7, 8, 7, 7, 8, 7, 7, 7, 8, 4},   // BTST
        {6, 0, 8, 9, 8, 8, 9, 8, 8, 0, 0, 0},   // BCHG, BCLR, BSET
    };
    const uint8_t *cycles = kBitCycles[K != BIT_TST];
    install_ea<BitOp<K, false>::template Op, 1, modes>(0x0100 | (uint32_t)K << 6, 0, cycles, true);
    install_ea<BitOp<K, true>::template Op, 1, modes & ~ea_bit(EA_IMM)>(0x0800 | (uint32_t)K << 6, 0,
                                                                        cycles);
}

enum FieldKind {
    BF_TST, BF_EXTU, BF_CHG, BF_EXTS, BF_CLR, BF_FFO, BF_SET, BF_INS
};

// A bit field of 1-32 bits counted from the most significant bit: in a data register the
// offset is taken modulo 32 and the field wraps around; in memory the offset (-2^31..2^31-1
// from a register, 0-31 from the extension word) selects the first byte and the bit in it.
template <int K> struct Bitfield {
    template <int SZ_, int M> struct Op {
        static void run(uint32_t op) {
            uint32_t ext = fetch16();
            int32_t offset = (ext & 0x800) ? (int32_t)m68k.r[(ext >> 6) & 7] : (int32_t)((ext >> 6) & 31);
            unsigned width = ((((ext & 0x20) ? m68k.r[ext & 7] : ext) - 1) & 31) + 1;
            uint64_t width_mask = (1ull << width) - 1;
            uint32_t field;
            // Position of the field's lowest bit within `data`.
            unsigned low;
            uint64_t data;
            uint32_t addr = 0;
            unsigned bytes = 0;
            if constexpr (M == EA_D) {
                uint32_t d = m68k.r[op & 7];
                unsigned rot = (unsigned)offset & 31;
                // Rotate the field to the top of a 32-bit word held in a 64-bit one.
                data = rot ? (uint32_t)(d << rot | d >> (32 - rot)) : d;
                low = 32 - width;
            } else {
                addr = ea_address<M, 1>(op & 7) + (uint32_t)(offset >> 3);
                unsigned bit = (unsigned)offset & 7;
                bytes = (bit + width + 7) / 8;
                data = 0;
                for (unsigned i = 0; i < bytes; i++) data = data << 8 | mem_read<1>(addr + i);
                low = bytes * 8 - bit - width;
            }
            field = (uint32_t)((data >> low) & width_mask);
            m68k.n = (field >> (width - 1)) & 1;
            m68k.z = field;
            m68k.v = 0;
            m68k.c = 0;
            uint32_t updated = field;
            if constexpr (K == BF_EXTU) {
                m68k.r[(ext >> 12) & 7] = field;
            } else if constexpr (K == BF_EXTS) {
                uint32_t sign = 1u << (width - 1);
                m68k.r[(ext >> 12) & 7] = (field ^ sign) - sign;
            } else if constexpr (K == BF_FFO) {
                // The offset of a register field counts modulo 32, a memory field's in full.
                unsigned lead = field ? (unsigned)__builtin_clz(field) - (32 - width) : width;
                uint32_t base = M == EA_D ? (uint32_t)offset & 31 : (uint32_t)offset;
                m68k.r[(ext >> 12) & 7] = base + lead;
            } else if constexpr (K == BF_CHG) {
                updated = ~field;
            } else if constexpr (K == BF_CLR) {
                updated = 0;
            } else if constexpr (K == BF_SET) {
                updated = ~0u;
            } else if constexpr (K == BF_INS) {
                updated = m68k.r[(ext >> 12) & 7] & (uint32_t)width_mask;
                m68k.n = (updated >> (width - 1)) & 1;
                m68k.z = updated;
            }
            if constexpr (K == BF_CHG || K == BF_CLR || K == BF_SET || K == BF_INS) {
                data = (data & ~(width_mask << low)) | ((uint64_t)(updated & width_mask) << low);
                if constexpr (M == EA_D) {
                    uint32_t v = (uint32_t)data;
                    unsigned rot = (unsigned)offset & 31;
                    m68k.r[op & 7] = rot ? v >> rot | v << (32 - rot) : v;
                } else {
                    for (unsigned i = bytes; i-- > 0; data >>= 8) mem_write<1>(addr + i, (uint32_t)data);
                }
            }
        }
    };
};

template <int K> void install_bitfield(int reg_cycles, int mem_cycles) {
    constexpr bool writes = K == BF_CHG || K == BF_CLR || K == BF_SET || K == BF_INS;
    constexpr unsigned modes = writes ? EAS_CALT : EAS_CTRL;
    uint32_t base = 0xE8C0 | (uint32_t)K << 8;
    install_ea<Bitfield<K>::template Op, 4, ea_bit(EA_D)>(base, reg_cycles, kControlCycles);
    install_ea<Bitfield<K>::template Op, 4, modes>(base, mem_cycles, kControlCycles);
}

} // namespace

void m68k_install_bits() {
    install_shift_kind<SH_AS, false>();
    install_shift_kind<SH_AS, true>();
    install_shift_kind<SH_LS, false>();
    install_shift_kind<SH_LS, true>();
    install_shift_kind<SH_ROX, false>();
    install_shift_kind<SH_ROX, true>();
    install_shift_kind<SH_RO, false>();
    install_shift_kind<SH_RO, true>();

    install_bit_kind<BIT_TST>();
    install_bit_kind<BIT_CHG>();
    install_bit_kind<BIT_CLR>();
    install_bit_kind<BIT_SET>();

    install_bitfield<BF_TST>(6, 11);
    install_bitfield<BF_EXTU>(8, 13);
    install_bitfield<BF_CHG>(12, 16);
    install_bitfield<BF_EXTS>(8, 13);
    install_bitfield<BF_CLR>(12, 16);
    install_bitfield<BF_FFO>(18, 24);
    install_bitfield<BF_SET>(12, 16);
    install_bitfield<BF_INS>(10, 17);
}
