// blitter.cpp - the blitter: area blits (copy and combine with shifts, masks and fill) and line
// drawing, each run to its end inside the BLTSIZE write that starts it.
//
// Area blits go through loops compiled per channel set and direction, with a few common minterms
// compiled in as constants; everything else evaluates the minterm from BLTCON0 at run time.
#include <array>
#include <utility>

#include "amiga.h"

namespace {

constexpr uint32_t CHIP_WORD_MASK = 0x1FFFFE;
constexpr uint16_t DMACON_BLITTER = 0x0240; // DMAEN and BLTEN
constexpr int MINTERM_FROM_BLTCON0 = -1;

// Bit (a << 2 | b << 1 | c) of mt gives the result for each input combination. With mt a
// compile-time constant the unused terms fold away.
inline uint16_t minterm(unsigned mt, uint16_t a, uint16_t b, uint16_t c) {
    const uint16_t na = uint16_t(~a), nb = uint16_t(~b), nc = uint16_t(~c);
    auto term = [mt](unsigned i, unsigned x) { return (0u - (mt >> i & 1)) & x; };
    return uint16_t(term(0, na & nb & nc) | term(1, na & nb & c) | term(2, na & b & nc) |
                    term(3, na & b & c) | term(4, a & nb & nc) | term(5, a & nb & c) |
                    term(6, a & b & nc) | term(7, a & b & c));
}

// Area fill of one byte, bit 0 first, for each carry in: [exclusive][carry][byte].
struct FillTable {
    uint8_t out[2][2][256];
};

constexpr FillTable make_fill_table() {
    FillTable t{};
    for (unsigned exclusive = 0; exclusive < 2; exclusive++)
        for (unsigned carry_in = 0; carry_in < 2; carry_in++)
            for (unsigned byte = 0; byte < 256; byte++) {
                unsigned carry = carry_in, out = 0;
                for (unsigned bit = 0; bit < 8; bit++) {
                    unsigned x = byte >> bit & 1;
                    out |= (exclusive ? carry ^ x : carry | x) << bit;
                    carry ^= x;
                }
                t.out[exclusive][carry_in][byte] = uint8_t(out);
            }
    return t;
}

constexpr FillTable blit_fill = make_fill_table();

// Fills one word from bit 0 to bit 15; the carry leaves flipped by every set bit.
inline uint16_t fill_word(uint16_t d, unsigned &carry, unsigned exclusive) {
    unsigned lo = d & 0xFF, hi = d >> 8;
    unsigned out = blit_fill.out[exclusive][carry][lo];
    carry ^= unsigned(__builtin_parity(lo));
    out |= unsigned(blit_fill.out[exclusive][carry][hi]) << 8;
    carry ^= unsigned(__builtin_parity(hi));
    return uint16_t(out);
}

// CH holds BLTCON0's USEA, USEB, USEC, USED as bits 3-0; MT is a fixed minterm or
// MINTERM_FROM_BLTCON0.
template <unsigned CH, bool DESC, int MT>
void area(Machine *m, unsigned width, unsigned height) {
    constexpr bool use_a = CH & 8, use_b = CH & 4, use_c = CH & 2, use_d = CH & 1;
    constexpr uint32_t step = DESC ? 0u - 2u : 2u;
    auto modulo = [](int16_t mod) { return DESC ? 0u - uint32_t(int32_t(mod)) : uint32_t(int32_t(mod)); };
    Blit &b = m->blit;
    const unsigned mt = b.bltcon0 & 0xFF;
    const unsigned ash = b.bltcon0 >> 12, bsh = b.bltcon1 >> 12;
    const bool fill = DESC && (b.bltcon1 & (BLT_IFE | BLT_EFE));
    const unsigned exclusive = (b.bltcon1 & BLT_EFE) ? 1 : 0;
    const unsigned fci = (b.bltcon1 & BLT_FCI) ? 1 : 0;
    uint32_t apt = b.bltapt, bpt = b.bltbpt, cpt = b.bltcpt, dpt = b.bltdpt;
    uint16_t adat = b.bltadat, bdat = b.bltbdat, cdat = b.bltcdat, a_old = b.a_old, b_old = b.b_old;
    uint16_t any = 0;
    for (unsigned row = 0; row < height; row++) {
        unsigned carry = fci;
        for (unsigned j = 0; j < width; j++) {
            if (use_a) {
                adat = mem_chip16(m, apt);
                apt = (apt + step) & CHIP_WORD_MASK;
            }
            if (use_b) {
                bdat = mem_chip16(m, bpt);
                bpt = (bpt + step) & CHIP_WORD_MASK;
            }
            if (use_c) {
                cdat = mem_chip16(m, cpt);
                cpt = (cpt + step) & CHIP_WORD_MASK;
            }
            uint16_t masked = adat;
            if (j == 0) masked &= b.bltafwm;
            if (j == width - 1) masked &= b.bltalwm;
            uint16_t a, bs;
            if (DESC) {
                a = uint16_t((uint32_t(masked) << 16 | a_old) >> (16 - ash));
                bs = uint16_t((uint32_t(bdat) << 16 | b_old) >> (16 - bsh));
            } else {
                a = uint16_t((uint32_t(a_old) << 16 | masked) >> ash);
                bs = uint16_t((uint32_t(b_old) << 16 | bdat) >> bsh);
            }
            a_old = masked;
            b_old = bdat;
            uint16_t d = minterm(MT == MINTERM_FROM_BLTCON0 ? mt : unsigned(MT), a, bs, cdat);
            if (fill) d = fill_word(d, carry, exclusive);
            any |= d;
            if (use_d) {
                mem_chip_write16(m, dpt, d);
                dpt = (dpt + step) & CHIP_WORD_MASK;
            }
        }
        if (use_a) apt = (apt + modulo(b.bltamod)) & CHIP_WORD_MASK;
        if (use_b) bpt = (bpt + modulo(b.bltbmod)) & CHIP_WORD_MASK;
        if (use_c) cpt = (cpt + modulo(b.bltcmod)) & CHIP_WORD_MASK;
        if (use_d) dpt = (dpt + modulo(b.bltdmod)) & CHIP_WORD_MASK;
    }
    b.bltapt = apt, b.bltbpt = bpt, b.bltcpt = cpt, b.bltdpt = dpt;
    b.bltadat = adat, b.bltbdat = bdat, b.bltcdat = cdat;
    b.a_old = a_old, b.b_old = b_old;
    if (any) b.bzero = 0;
}

using AreaFn = void (*)(Machine *, unsigned, unsigned);

template <bool DESC, unsigned... CH>
constexpr std::array<AreaFn, 16> by_channels(std::integer_sequence<unsigned, CH...>) {
    return {area<CH, DESC, MINTERM_FROM_BLTCON0>...};
}

// Any minterm, by direction (DESC) and channel set.
constexpr std::array<AreaFn, 16> blit_area[2] = {
    by_channels<false>(std::make_integer_sequence<unsigned, 16>()),
    by_channels<true>(std::make_integer_sequence<unsigned, 16>()),
};

// Channel sets with minterms common enough to compile with the minterm fixed: BLTCON0 bits 11-0.
struct FixedBlit {
    uint16_t con0;
    AreaFn ascending, descending;
};

template <uint16_t CON0>
constexpr FixedBlit fixed() {
    return {CON0, area<(CON0 >> 8), false, (CON0 & 0xFF)>, area<(CON0 >> 8), true, (CON0 & 0xFF)>};
}

constexpr FixedBlit blit_fixed[] = {
    fixed<0x9F0>(), // D = A: copy with shift and masks
    fixed<0x5CC>(), // D = B
    fixed<0xFCA>(), // D = AB + ~AC: cookie-cut through the mask in A
    fixed<0xB0A>(), // D = ~AC: cut a shape out of the background
    fixed<0xBFA>(), // D = A + C
    fixed<0xB5A>(), // D = A ^ C
    fixed<0x100>(), // D = 0: clear
};

AreaFn area_for(uint16_t con0, bool desc) {
    for (const FixedBlit &f : blit_fixed)
        if (f.con0 == (con0 & 0xFFF)) return desc ? f.descending : f.ascending;
    return blit_area[desc][con0 >> 8 & 15];
}

// Line mode: H pixels along the octant in BLTCON1, C addressing the word of the current pixel,
// ASH its bit from the left, BLTAPT the error term stepped by BLTAMOD or BLTBMOD.
void line(Machine *m, unsigned pixels) {
    Blit &b = m->blit;
    const unsigned mt = b.bltcon0 & 0xFF;
    const uint16_t con1 = b.bltcon1;
    const bool sing = con1 & BLT_SING, x_major = con1 & BLT_SUD;
    // The major axis moves by AUL, the minor one by SUL.
    const bool left = (con1 & (x_major ? BLT_AUL : BLT_SUL)) != 0;
    const bool up = (con1 & (x_major ? BLT_SUL : BLT_AUL)) != 0;
    const uint32_t row_step = up ? 0u - uint32_t(int32_t(b.bltcmod)) : uint32_t(int32_t(b.bltcmod));
    unsigned ash = b.bltcon0 >> 12, sign = (con1 & BLT_SIGN) ? 1 : 0, bsh = con1 >> 12;
    uint16_t texture = uint16_t(b.bltbdat >> bsh | b.bltbdat << (16 - bsh));
    uint32_t cpt = b.bltcpt, dpt = b.bltdpt, error = b.bltapt;
    uint16_t cdat = b.bltcdat, any = 0;
    bool same_row = false;
    for (unsigned i = 0; i < pixels; i++) {
        cdat = mem_chip16(m, cpt);
        uint16_t d = cdat;
        if (!(sing && same_row))
            d = minterm(mt, uint16_t(b.bltadat >> ash), (texture & 1) ? 0xFFFF : 0, cdat);
        any |= d;
        mem_chip_write16(m, dpt, d);
        error += uint32_t(int32_t(sign ? b.bltbmod : b.bltamod));
        bool minor_moves = !sign;
        sign = error >> 15 & 1;
        bool x_moves = x_major || minor_moves, y_moves = !x_major || minor_moves;
        if (x_moves && left) {
            if (ash == 0) cpt = (cpt - 2) & CHIP_WORD_MASK;
            ash = (ash - 1) & 15;
        } else if (x_moves) {
            if (ash == 15) cpt = (cpt + 2) & CHIP_WORD_MASK;
            ash = (ash + 1) & 15;
        }
        if (y_moves) cpt = (cpt + row_step) & CHIP_WORD_MASK;
        same_row = !y_moves;
        dpt = cpt;
        texture = uint16_t(texture << 1 | texture >> 15);
    }
    b.bltcon0 = uint16_t((b.bltcon0 & 0x0FFF) | ash << 12);
    b.bltcon1 = uint16_t((con1 & ~BLT_SIGN) | sign << 6);
    b.bltapt = error, b.bltcpt = cpt, b.bltdpt = dpt, b.bltcdat = cdat;
    if (any) b.bzero = 0;
}

} // namespace

void blit_start(Machine *m, uint16_t value, int, int) {
    Blit &b = m->blit;
    if ((m->paula.dmacon & DMACON_BLITTER) != DMACON_BLITTER)
        amiga_log_once(m, 0xA0000000, "blit started with blitter DMA off; run anyway");
    b.a_old = b.b_old = 0;
    b.bzero = 1;
    unsigned width = value & 0x3F, height = value >> 6;
    if (!width) width = 64;
    if (!height) height = 1024;
    if (b.bltcon1 & BLT_LINE)
        line(m, height);
    else
        area_for(b.bltcon0, b.bltcon1 & BLT_DESC)(m, width, height);
    custom_set_intreq(m, INT_BLIT);
}
