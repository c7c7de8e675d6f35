// m68k_ops_arith.cpp - multiply and divide (word and long forms), binary-coded decimal (ABCD,
// SBCD, NBCD, PACK, UNPK), bounds checks (CHK, CHK2, CMP2) and the read-modify-write
// instructions TAS, CAS and CAS2.
#include "m68k_core.h"

namespace {

// Divide flags the manual leaves undefined: on overflow N is kept and Z cleared (what later
// members of the family are observed to do), on division by zero N, Z and V are kept. C is
// always cleared.
void divide_overflow() {
    m68k.v = 1;
    m68k.z = 1;
    m68k.c = 0;
}
void divide_by_zero() {
    m68k.c = 0;
    exception_format2(VEC_ZERO_DIVIDE);
}

template <int SZ_, int M> struct Divu {
    static void run(uint32_t op) {
        uint32_t s = ea_read<M, 2>(op & 7);
        uint32_t &d = m68k.r[(op >> 9) & 7];
        if (s == 0) return divide_by_zero();
        uint32_t q = d / s;
        if (q > 0xFFFF) return divide_overflow();
        d = (d % s) << 16 | q;
        set_logic<2>(q);
    }
};

template <int SZ_, int M> struct Divs {
    static void run(uint32_t op) {
        int32_t s = (int16_t)ea_read<M, 2>(op & 7);
        uint32_t &d = m68k.r[(op >> 9) & 7];
        if (s == 0) return divide_by_zero();
        int64_t q = (int64_t)(int32_t)d / s;
        if (q < -32768 || q > 32767) return divide_overflow();
        int32_t r = (int32_t)((int64_t)(int32_t)d % s);
        d = (uint32_t)r << 16 | ((uint32_t)q & 0xFFFF);
        set_logic<2>((uint32_t)q);
    }
};

template <int SZ_, int M> struct Mulu {
    static void run(uint32_t op) {
        uint32_t s = ea_read<M, 2>(op & 7);
        uint32_t &d = m68k.r[(op >> 9) & 7];
        d = (d & 0xFFFF) * s;
        set_logic<4>(d);
    }
};

template <int SZ_, int M> struct Muls {
    static void run(uint32_t op) {
        int32_t s = (int16_t)ea_read<M, 2>(op & 7);
        uint32_t &d = m68k.r[(op >> 9) & 7];
        d = (uint32_t)((int32_t)(int16_t)d * s);
        set_logic<4>(d);
    }
};

// MULU.L / MULS.L: extension word Dl in bits 14-12, signed bit 11, 64-bit product bit 10, Dh.
template <int SZ_, int M> struct MulLong {
    static void run(uint32_t op) {
        uint32_t ext = fetch16();
        uint32_t s = ea_read<M, 4>(op & 7);
        unsigned dl = (ext >> 12) & 7, dh = ext & 7;
        uint64_t product;
        bool fits;
        if (ext & 0x800) {
            int64_t p = (int64_t)(int32_t)m68k.r[dl] * (int32_t)s;
            product = (uint64_t)p;
            fits = p == (int32_t)p;
        } else {
            product = (uint64_t)m68k.r[dl] * s;
            fits = (product >> 32) == 0;
        }
        m68k.c = 0;
        if (ext & 0x400) {
            m68k.r[dl] = (uint32_t)product;
            m68k.r[dh] = (uint32_t)(product >> 32);
            m68k.n = (uint32_t)(product >> 63);
            m68k.z = product != 0;
            m68k.v = 0;
        } else {
            m68k.r[dl] = (uint32_t)product;
            set_nz<4>((uint32_t)product);
            m68k.v = !fits;
        }
    }
};

// DIVU.L / DIVS.L: extension word Dq in bits 14-12, signed bit 11, 64-bit dividend (Dr:Dq)
// bit 10, Dr (remainder) in bits 2-0; with Dr equal to Dq only the quotient is kept.
template <int SZ_, int M> struct DivLong {
    static void run(uint32_t op) {
        uint32_t ext = fetch16();
        uint32_t s = ea_read<M, 4>(op & 7);
        unsigned dq = (ext >> 12) & 7, dr = ext & 7;
        if (s == 0) return divide_by_zero();
        uint32_t quotient, remainder;
        if (ext & 0x800) {
            int64_t dividend = (ext & 0x400) ? (int64_t)((uint64_t)m68k.r[dr] << 32 | m68k.r[dq])
                                             : (int64_t)(int32_t)m68k.r[dq];
            int64_t divisor = (int32_t)s;
            if (divisor == -1 && dividend == INT64_MIN) return divide_overflow();
            int64_t q = dividend / divisor;
            if (q != (int32_t)q) return divide_overflow();
            quotient = (uint32_t)q;
            remainder = (uint32_t)(dividend % divisor);
        } else {
            uint64_t dividend =
                (ext & 0x400) ? (uint64_t)m68k.r[dr] << 32 | m68k.r[dq] : (uint64_t)m68k.r[dq];
            uint64_t q = dividend / s;
            if (q >> 32) return divide_overflow();
            quotient = (uint32_t)q;
            remainder = (uint32_t)(dividend % s);
        }
        m68k.r[dr] = remainder;
        m68k.r[dq] = quotient;
        set_logic<4>(quotient);
    }
};

// BCD arithmetic on bytes as the 68000 family performs it, invalid digits included. N follows
// bit 7 of the result; V is set when the decimal correction changes bit 7 from 0 to 1 (ABCD)
// or from 1 to 0 (SBCD, NBCD), the flags the manual leaves undefined.
uint32_t bcd_add(uint32_t d, uint32_t s) {
    uint32_t binary = d + s + m68k.x;
    uint32_t r = binary;
    if ((d & 0x0F) + (s & 0x0F) + m68k.x > 9) r += 6;
    uint32_t carry = r > 0x9F;
    if (carry) r += 0x60;
    m68k.v = ((~binary & r) >> 7) & 1;
    m68k.c = m68k.x = carry;
    r &= 0xFF;
    m68k.n = r >> 7;
    m68k.z |= r;
    return r;
}
uint32_t bcd_sub(uint32_t d, uint32_t s) {
    int binary = (int)d - (int)s - (int)m68k.x;
    int r = binary;
    if ((int)(d & 0x0F) - (int)(s & 0x0F) - (int)m68k.x < 0) r -= 6;
    if (binary < 0) r -= 0x60;
    m68k.v = (((uint32_t)binary & ~(uint32_t)r) >> 7) & 1;
    m68k.c = m68k.x = r < 0;
    uint32_t result = (uint32_t)r & 0xFF;
    m68k.n = result >> 7;
    m68k.z |= result;
    return result;
}

// ABCD and SBCD: Dy,Dx or -(Ay),-(Ax).
template <uint32_t (*OP)(uint32_t, uint32_t)> void bcd_reg(uint32_t op) {
    unsigned dx = (op >> 9) & 7;
    write_dreg<1>(dx, OP(m68k.r[dx] & 0xFF, m68k.r[op & 7] & 0xFF));
}
template <uint32_t (*OP)(uint32_t, uint32_t)> void bcd_mem(uint32_t op) {
    uint32_t s = mem_read<1>(ea_address<EA_PD, 1>(op & 7));
    uint32_t a = ea_address<EA_PD, 1>((op >> 9) & 7);
    mem_write<1>(a, OP(mem_read<1>(a), s));
}

template <int SZ_, int M> struct Nbcd {
    static void run(uint32_t op) {
        Operand<M, 1> dst(op & 7);
        dst.write(bcd_sub(0, dst.read()));
    }
};

// PACK and UNPK: the adjustment word follows the opcode; no flags change.
void pack_reg(uint32_t op) {
    uint32_t v = (m68k.r[op & 7] + fetch16()) & 0xFFFF;
    write_dreg<1>((op >> 9) & 7, ((v >> 4) & 0xF0) | (v & 0x0F));
}
void pack_mem(uint32_t op) {
    uint32_t &ax = m68k.r[8 + (op & 7)];
    uint32_t low = mem_read<1>(--ax);
    uint32_t high = mem_read<1>(--ax);
    uint32_t v = ((high << 8 | low) + fetch16()) & 0xFFFF;
    mem_write<1>(ea_address<EA_PD, 1>((op >> 9) & 7), ((v >> 4) & 0xF0) | (v & 0x0F));
}
void unpk_reg(uint32_t op) {
    uint32_t b = m68k.r[op & 7] & 0xFF;
    write_dreg<2>((op >> 9) & 7, (((b & 0xF0) << 4) | (b & 0x0F)) + fetch16());
}
void unpk_mem(uint32_t op) {
    uint32_t b = mem_read<1>(ea_address<EA_PD, 1>(op & 7));
    uint32_t v = ((((b & 0xF0) << 4) | (b & 0x0F)) + fetch16()) & 0xFFFF;
    uint32_t &ay = m68k.r[8 + ((op >> 9) & 7)];
    mem_write<1>(--ay, v & 0xFF);
    mem_write<1>(--ay, v >> 8);
}

// CHK: N is set for a negative register and cleared otherwise; C tells whether the value lies
// outside 0..bound; X, Z and V are kept (the manual leaves Z, V and C undefined).
template <int SZ, int M> struct Chk {
    static void run(uint32_t op) {
        int32_t bound = sext<SZ>(ea_read<M, SZ>(op & 7));
        int32_t v = sext<SZ>(m68k.r[(op >> 9) & 7]);
        m68k.n = v < 0;
        m68k.c = bound >= 0 ? (v < 0 || v > bound) : (v > bound && v < 0);
        if (v < 0 || v > bound) exception_format2(VEC_CHK);
    }
};

// CHK2 / CMP2: bounds at <ea> and <ea>+size, sign-extended for an address register. The range
// runs upwards from the lower to the upper bound, wrapping, so it serves signed and unsigned
// bounds alike. Z: equal to a bound; C: outside; N and V are kept.
template <int SZ, int M> struct Chk2 {
    static void run(uint32_t op) {
        uint32_t ext = fetch16();
        uint32_t addr = ea_address<M, SZ>(op & 7);
        int32_t lower = sext<SZ>(mem_read<SZ>(addr));
        int32_t upper = sext<SZ>(mem_read<SZ>(addr + SZ));
        uint32_t reg = m68k.r[ext >> 12];
        int32_t v = (ext & 0x8000) ? (int32_t)reg : sext<SZ>(reg);
        m68k.z = v != lower && v != upper;
        m68k.c = lower <= upper ? (v < lower || v > upper) : (v > upper && v < lower);
        if (m68k.c && (ext & 0x800)) exception_format2(VEC_CHK);
    }
};

template <int SZ_, int M> struct Tas {
    static void run(uint32_t op) {
        Operand<M, 1> dst(op & 7);
        uint32_t v = dst.read();
        set_logic<1>(v);
        dst.write(v | 0x80);
    }
};

// CAS Dc,Du,<ea>: extension word Du in bits 8-6, Dc in bits 2-0.
template <int SZ, int M> struct Cas {
    static void run(uint32_t op) {
        uint32_t ext = fetch16();
        Operand<M, SZ> dst(op & 7);
        uint32_t v = dst.read();
        alu_sub<SZ>(v, m68k.r[ext & 7] & MASK<SZ>, 0);
        if (!m68k.z) dst.write(m68k.r[(ext >> 6) & 7]);
        else write_dreg<SZ>(ext & 7, v);
    }
};

// CAS2: two extension words, each with the address register (or data register used as an
// address) in bits 15-12, Du in bits 8-6 and Dc in bits 2-0.
template <int SZ> void cas2(uint32_t) {
    uint32_t ext1 = fetch16(), ext2 = fetch16();
    uint32_t a1 = m68k.r[ext1 >> 12], a2 = m68k.r[ext2 >> 12];
    uint32_t v1 = mem_read<SZ>(a1), v2 = mem_read<SZ>(a2);
    alu_sub<SZ>(v1, m68k.r[ext1 & 7] & MASK<SZ>, 0);
    if (!m68k.z) alu_sub<SZ>(v2, m68k.r[ext2 & 7] & MASK<SZ>, 0);
    if (!m68k.z) {
        mem_write<SZ>(a1, m68k.r[(ext1 >> 6) & 7]);
        mem_write<SZ>(a2, m68k.r[(ext2 >> 6) & 7]);
    } else {
        // With the same compare register for both, it receives the first operand.
        write_dreg<SZ>(ext2 & 7, v2);
        write_dreg<SZ>(ext1 & 7, v1);
    }
}

} // namespace

void m68k_install_arith() {
    install_ea<Divu, 2, EAS_DATA>(0x80C0, 44, fetch_cycles<2>(), true);
    install_ea<Divs, 2, EAS_DATA>(0x81C0, 56, fetch_cycles<2>(), true);
    install_ea<Mulu, 2, EAS_DATA>(0xC0C0, 27, fetch_cycles<2>(), true);
    install_ea<Muls, 2, EAS_DATA>(0xC1C0, 28, fetch_cycles<2>(), true);
    install_ea<MulLong, 4, EAS_DATA>(0x4C00, 43, fetch_cycles<4>());
    install_ea<DivLong, 4, EAS_DATA>(0x4C40, 84, fetch_cycles<4>());

    for (uint32_t x = 0; x < 8; x++)
        for (uint32_t y = 0; y < 8; y++) {
            uint32_t regs = x << 9 | y;
            install(0xC100 | regs, bcd_reg<bcd_add>, 4);
            install(0xC108 | regs, bcd_mem<bcd_add>, 16);
            install(0x8100 | regs, bcd_reg<bcd_sub>, 4);
            install(0x8108 | regs, bcd_mem<bcd_sub>, 16);
            install(0x8140 | regs, pack_reg, 6);
            install(0x8148 | regs, pack_mem, 13);
            install(0x8180 | regs, unpk_reg, 8);
            install(0x8188 | regs, unpk_mem, 13);
        }
    static constexpr uint8_t kNbcdCycles[EA_KINDS] = {0, 0, 2, 2, 2, 2, 4, 2, 2, 0, 0, 0};
    install_ea<Nbcd, 1, EAS_DALT>(0x4800, 6, kNbcdCycles);

    install_ea<Chk, 4, EAS_DATA>(0x4100, 8, fetch_cycles<4>(), true);
    install_ea<Chk, 2, EAS_DATA>(0x4180, 8, fetch_cycles<2>(), true);
    install_ea<Chk2, 1, EAS_CTRL>(0x00C0, 18, kControlCycles);
    install_ea<Chk2, 2, EAS_CTRL>(0x02C0, 18, kControlCycles);
    install_ea<Chk2, 4, EAS_CTRL>(0x04C0, 18, kControlCycles);

    static constexpr uint8_t kTasCycles[EA_KINDS] = {0, 0, 9, 9, 9, 9, 11, 9, 9, 0, 0, 0};
    install_ea<Tas, 1, EAS_DALT>(0x4AC0, 4, kTasCycles);
    install_ea<Cas, 1, EAS_MALT>(0x0AC0, 16, kControlCycles);
    install_ea<Cas, 2, EAS_MALT>(0x0CC0, 16, kControlCycles);
    install_ea<Cas, 4, EAS_MALT>(0x0EC0, 16, kControlCycles);
    install(0x0CFC, cas2<2>, 29);
    install(0x0EFC, cas2<4>, 29);
}
