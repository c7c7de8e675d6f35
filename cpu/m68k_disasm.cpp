// m68k_disasm.cpp - the 68020 integer-set disassembler, in Motorola syntax.
//
// Decoding scans one pattern table. Each entry gives the opcode bits it matches, the effective
// addressing modes its 'E' operand accepts, where its size comes from, how many extension words
// follow the opcode (with bits they must match) and an operand template. A word that matches an
// entry whose checks then fail goes on to the next entry: that is how encodings living in an
// invalid mode or size of another instruction (MOVEP inside BTST, CAS inside BSET, CHK2 inside
// ORI ...) are told apart. Words no entry accepts print as `dc.w $xxxx`, two bytes long; the
// F-line (coprocessor) and A-line words are among them.
//
// Text conventions: lower case, hexadecimal with `$`, `sp` for a7 outside register lists, branch
// and PC-relative operands as absolute target addresses, and quick values (ADDQ/SUBQ/shift counts,
// MOVEQ, TRAP and BKPT numbers, bit numbers and bit-field specifiers) in decimal.
//
// This decoder is deliberately independent of the interpreter's dispatch, so each checks the other.
#include "m68k.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Effective addressing mode classes, one bit each, and the categories instructions accept.
enum : uint16_t {
    EA_DN = 1 << 0,   // Dn
    EA_AN = 1 << 1,   // An
    EA_AI = 1 << 2,   // (An)
    EA_PI = 1 << 3,   // (An)+
    EA_PD = 1 << 4,   // -(An)
    EA_DI = 1 << 5,   // (d16,An)
    EA_IX = 1 << 6,   // (d8,An,Xn) and the full extension formats
    EA_AW = 1 << 7,   // (xxx).w
    EA_AL = 1 << 8,   // (xxx).l
    EA_PCD = 1 << 9,  // (d16,pc)
    EA_PCX = 1 << 10, // (d8,pc,Xn) and the full extension formats
    EA_IM = 1 << 11,  // #data
    EA_ALL = 0x0fff,
    EA_DATA = EA_ALL & ~EA_AN,
    EA_MEM = EA_DATA & ~EA_DN,
    EA_CTRL = EA_AI | EA_DI | EA_IX | EA_AW | EA_AL | EA_PCD | EA_PCX,
    EA_ALT = EA_ALL & ~(EA_PCD | EA_PCX | EA_IM),
    EA_DALT = EA_DATA & EA_ALT,
    EA_MALT = EA_MEM & EA_ALT,
    EA_CALT = EA_CTRL & EA_ALT,
};

// Where an instruction's operand size comes from: a bit field of the opcode mapped to bytes.
enum disasm_size_kind : uint8_t {
    SZ_NONE, SZ_W, SZ_L,       // fixed, shown as a suffix (none for SZ_NONE)
    SZ_HB, SZ_HW,              // fixed but not shown (immediates of BTST, ORI to CCR, STOP ...)
    SZ_76,                     // bits 7-6: b w l
    SZ_MOVE, SZ_MOVEA,         // bits 13-12: b l w
    SZ_8, SZ_6,                // one bit: w l
    SZ_CAS,                    // bits 10-9: - b w l
    SZ_CHK2,                   // bits 10-9: b w l -
};

constexpr uint8_t SZ_BAD = 3; // marks an encoding of the size field that is reserved

struct disasm_size_field {
    uint8_t shift, bits;
    uint8_t bytes[4]; // by field value: 0 for unsized, 1/2/4, or SZ_BAD
    bool shown;
};

const disasm_size_field k_size_fields[] = {
    {0, 0, {0}, false},                        // SZ_NONE
    {0, 0, {2}, true},                         // SZ_W
    {0, 0, {4}, true},                         // SZ_L
    {0, 0, {1}, false},                        // SZ_HB
    {0, 0, {2}, false},                        // SZ_HW
    {6, 3, {1, 2, 4, SZ_BAD}, true},           // SZ_76
    {12, 3, {SZ_BAD, 1, 4, 2}, true},          // SZ_MOVE
    {12, 3, {SZ_BAD, SZ_BAD, 4, 2}, true},     // SZ_MOVEA
    {8, 1, {2, 4}, true},                      // SZ_8
    {6, 1, {2, 4}, true},                      // SZ_6
    {9, 3, {SZ_BAD, 1, 2, 4}, true},           // SZ_CAS
    {9, 3, {1, 2, 4, SZ_BAD}, true},           // SZ_CHK2
};

// One instruction pattern. In `name`, '%' stands for the condition in opcode bits 11-8.
// Operand template characters (anything else is copied, which is how ',' separates operands):
//   E  effective address in bits 5-0, checked against `ea`     M  MOVE destination in bits 11-6
//   D/d  Dn in bits 11-9 / 2-0    A/a  An in bits 11-9 / 2-0    P/p  -(An) in bits 11-9 / 2-0
//   * / +  (An)+ in bits 11-9 / 2-0                             o  (d16,An) with An in bits 2-0
//   I  #immediate of the operand size    Q  #quick 1-8 in bits 11-9    q  MOVEQ's #byte
//   s  shift count: Dn or #quick from bits 11-9    T  #trap vector    K  #breakpoint number
//   N  #bit number (extension word)    w/l  #signed word/long    B  branch target (sets .s/.w/.l)
//   W  word-displacement target    C ccr    S sr    U usp    G  Dn/An in bits 3-0
//   (first extension word:) x  Dn/An in bits 15-12    y  Dn in bits 14-12    g/h  Dn in bits 2-0/8-6
//   c  control register    R  MOVEM register list    F  {offset:width}    n  #CALLM argument count
//   m  MULx.L destination    V  DIVx.L destination    2  the three CAS2 operand pairs
struct disasm_entry {
    uint16_t mask, match;
    const char *name;
    uint8_t size;
    uint16_t ea;
    const char *operands;
    uint8_t ext_words = 0;               // extension words read right after the opcode
    uint16_t ext_mask = 0, ext_match = 0; // bits the first of them must match
};

const disasm_entry k_entries[] = {
    // Line 0: immediates, bit operations, MOVEP, MOVES, CAS, CAS2, CHK2/CMP2, CALLM/RTM.
    {0xffff, 0x003c, "ori", SZ_HB, 0, "I,C"},
    {0xffff, 0x007c, "ori", SZ_HW, 0, "I,S"},
    {0xffff, 0x023c, "andi", SZ_HB, 0, "I,C"},
    {0xffff, 0x027c, "andi", SZ_HW, 0, "I,S"},
    {0xffff, 0x0a3c, "eori", SZ_HB, 0, "I,C"},
    {0xffff, 0x0a7c, "eori", SZ_HW, 0, "I,S"},
    {0xff00, 0x0000, "ori", SZ_76, EA_DALT, "I,E"},
    {0xff00, 0x0200, "andi", SZ_76, EA_DALT, "I,E"},
    {0xff00, 0x0400, "subi", SZ_76, EA_DALT, "I,E"},
    {0xff00, 0x0600, "addi", SZ_76, EA_DALT, "I,E"},
    {0xff00, 0x0a00, "eori", SZ_76, EA_DALT, "I,E"},
    {0xff00, 0x0c00, "cmpi", SZ_76, EA_DATA & ~EA_IM, "I,E"},
    {0xf1f8, 0x0108, "movep", SZ_W, 0, "o,D"},
    {0xf1f8, 0x0148, "movep", SZ_L, 0, "o,D"},
    {0xf1f8, 0x0188, "movep", SZ_W, 0, "D,o"},
    {0xf1f8, 0x01c8, "movep", SZ_L, 0, "D,o"},
    {0xf1c0, 0x0100, "btst", SZ_HB, EA_DATA, "D,E"},
    {0xf1c0, 0x0140, "bchg", SZ_HB, EA_DALT, "D,E"},
    {0xf1c0, 0x0180, "bclr", SZ_HB, EA_DALT, "D,E"},
    {0xf1c0, 0x01c0, "bset", SZ_HB, EA_DALT, "D,E"},
    {0xffc0, 0x0800, "btst", SZ_HB, EA_DATA & ~EA_IM, "N,E"},
    {0xffc0, 0x0840, "bchg", SZ_HB, EA_DALT, "N,E"},
    {0xffc0, 0x0880, "bclr", SZ_HB, EA_DALT, "N,E"},
    {0xffc0, 0x08c0, "bset", SZ_HB, EA_DALT, "N,E"},
    {0xffff, 0x0cfc, "cas2", SZ_W, 0, "2", 2},
    {0xffff, 0x0efc, "cas2", SZ_L, 0, "2", 2},
    {0xf9c0, 0x08c0, "cas", SZ_CAS, EA_MALT, "g,h,E", 1, 0xfe38, 0x0000},
    {0xf9c0, 0x00c0, "cmp2", SZ_CHK2, EA_CTRL, "E,x", 1, 0x0fff, 0x0000},
    {0xf9c0, 0x00c0, "chk2", SZ_CHK2, EA_CTRL, "E,x", 1, 0x0fff, 0x0800},
    {0xfff0, 0x06c0, "rtm", SZ_NONE, 0, "G"},
    {0xffc0, 0x06c0, "callm", SZ_NONE, EA_CTRL, "n,E", 1},
    {0xff00, 0x0e00, "moves", SZ_76, EA_MALT, "E,x", 1, 0x0fff, 0x0000},
    {0xff00, 0x0e00, "moves", SZ_76, EA_MALT, "x,E", 1, 0x0fff, 0x0800},

    // Lines 1-3: MOVE and MOVEA.
    {0xc1c0, 0x0040, "movea", SZ_MOVEA, EA_ALL, "E,A"},
    {0xc000, 0x0000, "move", SZ_MOVE, EA_ALL, "E,M"},

    // Line 4: miscellaneous.
    {0xffc0, 0x40c0, "move", SZ_W, EA_DALT, "S,E"},
    {0xffc0, 0x42c0, "move", SZ_W, EA_DALT, "C,E"},
    {0xffc0, 0x44c0, "move", SZ_W, EA_DATA, "E,C"},
    {0xffc0, 0x46c0, "move", SZ_W, EA_DATA, "E,S"},
    {0xff00, 0x4000, "negx", SZ_76, EA_DALT, "E"},
    {0xff00, 0x4200, "clr", SZ_76, EA_DALT, "E"},
    {0xff00, 0x4400, "neg", SZ_76, EA_DALT, "E"},
    {0xff00, 0x4600, "not", SZ_76, EA_DALT, "E"},
    {0xf1c0, 0x4180, "chk", SZ_W, EA_DATA, "E,D"},
    {0xf1c0, 0x4100, "chk", SZ_L, EA_DATA, "E,D"},
    {0xf1c0, 0x41c0, "lea", SZ_NONE, EA_CTRL, "E,A"},
    {0xfff8, 0x4808, "link", SZ_L, 0, "a,l"},
    {0xffc0, 0x4800, "nbcd", SZ_NONE, EA_DALT, "E"},
    {0xfff8, 0x4840, "swap", SZ_NONE, 0, "d"},
    {0xfff8, 0x4848, "bkpt", SZ_NONE, 0, "K"},
    {0xffc0, 0x4840, "pea", SZ_NONE, EA_CTRL, "E"},
    {0xfff8, 0x4880, "ext", SZ_W, 0, "d"},
    {0xfff8, 0x48c0, "ext", SZ_L, 0, "d"},
    {0xfff8, 0x49c0, "extb", SZ_L, 0, "d"},
    {0xff80, 0x4880, "movem", SZ_6, EA_CALT | EA_PD, "R,E", 1},
    {0xff80, 0x4c80, "movem", SZ_6, EA_CTRL | EA_PI, "E,R", 1},
    {0xffff, 0x4afc, "illegal", SZ_NONE, 0, ""},
    {0xffc0, 0x4ac0, "tas", SZ_NONE, EA_DALT, "E"},
    {0xff00, 0x4a00, "tst", SZ_76, EA_ALL, "E"},
    {0xffc0, 0x4c00, "mulu", SZ_L, EA_DATA, "E,m", 1, 0x8bf8, 0x0000},
    {0xffc0, 0x4c00, "muls", SZ_L, EA_DATA, "E,m", 1, 0x8bf8, 0x0800},
    {0xffc0, 0x4c40, "divu", SZ_L, EA_DATA, "E,V", 1, 0x8bf8, 0x0000},
    {0xffc0, 0x4c40, "divs", SZ_L, EA_DATA, "E,V", 1, 0x8bf8, 0x0800},
    {0xfff0, 0x4e40, "trap", SZ_NONE, 0, "T"},
    {0xfff8, 0x4e50, "link", SZ_W, 0, "a,w"},
    {0xfff8, 0x4e58, "unlk", SZ_NONE, 0, "a"},
    {0xfff8, 0x4e60, "move", SZ_L, 0, "a,U"},
    {0xfff8, 0x4e68, "move", SZ_L, 0, "U,a"},
    {0xffff, 0x4e70, "reset", SZ_NONE, 0, ""},
    {0xffff, 0x4e71, "nop", SZ_NONE, 0, ""},
    {0xffff, 0x4e72, "stop", SZ_HW, 0, "I"},
    {0xffff, 0x4e73, "rte", SZ_NONE, 0, ""},
    {0xffff, 0x4e74, "rtd", SZ_NONE, 0, "w"},
    {0xffff, 0x4e75, "rts", SZ_NONE, 0, ""},
    {0xffff, 0x4e76, "trapv", SZ_NONE, 0, ""},
    {0xffff, 0x4e77, "rtr", SZ_NONE, 0, ""},
    {0xffff, 0x4e7a, "movec", SZ_NONE, 0, "c,x", 1},
    {0xffff, 0x4e7b, "movec", SZ_NONE, 0, "x,c", 1},
    {0xffc0, 0x4e80, "jsr", SZ_NONE, EA_CTRL, "E"},
    {0xffc0, 0x4ec0, "jmp", SZ_NONE, EA_CTRL, "E"},

    // Line 5: ADDQ, SUBQ, Scc, DBcc, TRAPcc.
    {0xfff8, 0x51c8, "dbra", SZ_NONE, 0, "d,W"},
    {0xf0f8, 0x50c8, "db%", SZ_NONE, 0, "d,W"},
    {0xf0ff, 0x50fa, "trap%", SZ_W, 0, "I"},
    {0xf0ff, 0x50fb, "trap%", SZ_L, 0, "I"},
    {0xf0ff, 0x50fc, "trap%", SZ_NONE, 0, ""},
    {0xf0c0, 0x50c0, "s%", SZ_NONE, EA_DALT, "E"},
    {0xf100, 0x5000, "addq", SZ_76, EA_ALT, "Q,E"},
    {0xf100, 0x5100, "subq", SZ_76, EA_ALT, "Q,E"},

    // Line 6: branches. Line 7: MOVEQ.
    {0xff00, 0x6000, "bra", SZ_NONE, 0, "B"},
    {0xff00, 0x6100, "bsr", SZ_NONE, 0, "B"},
    {0xf000, 0x6000, "b%", SZ_NONE, 0, "B"},
    {0xf100, 0x7000, "moveq", SZ_NONE, 0, "q,D"},

    // Line 8: OR, DIVx.W, SBCD, PACK, UNPK.
    {0xf1c0, 0x80c0, "divu", SZ_W, EA_DATA, "E,D"},
    {0xf1c0, 0x81c0, "divs", SZ_W, EA_DATA, "E,D"},
    {0xf1f8, 0x8100, "sbcd", SZ_NONE, 0, "d,D"},
    {0xf1f8, 0x8108, "sbcd", SZ_NONE, 0, "p,P"},
    {0xf1f8, 0x8140, "pack", SZ_HW, 0, "d,D,I"},
    {0xf1f8, 0x8148, "pack", SZ_HW, 0, "p,P,I"},
    {0xf1f8, 0x8180, "unpk", SZ_HW, 0, "d,D,I"},
    {0xf1f8, 0x8188, "unpk", SZ_HW, 0, "p,P,I"},
    {0xf100, 0x8000, "or", SZ_76, EA_DATA, "E,D"},
    {0xf100, 0x8100, "or", SZ_76, EA_MALT, "D,E"},

    // Line 9: SUB, SUBA, SUBX.
    {0xf0c0, 0x90c0, "suba", SZ_8, EA_ALL, "E,A"},
    {0xf138, 0x9100, "subx", SZ_76, 0, "d,D"},
    {0xf138, 0x9108, "subx", SZ_76, 0, "p,P"},
    {0xf100, 0x9000, "sub", SZ_76, EA_ALL, "E,D"},
    {0xf100, 0x9100, "sub", SZ_76, EA_MALT, "D,E"},

    // Line B: CMP, CMPA, CMPM, EOR.
    {0xf0c0, 0xb0c0, "cmpa", SZ_8, EA_ALL, "E,A"},
    {0xf138, 0xb108, "cmpm", SZ_76, 0, "+,*"},
    {0xf100, 0xb000, "cmp", SZ_76, EA_ALL, "E,D"},
    {0xf100, 0xb100, "eor", SZ_76, EA_DALT, "D,E"},

    // Line C: AND, MULx.W, ABCD, EXG.
    {0xf1c0, 0xc0c0, "mulu", SZ_W, EA_DATA, "E,D"},
    {0xf1c0, 0xc1c0, "muls", SZ_W, EA_DATA, "E,D"},
    {0xf1f8, 0xc100, "abcd", SZ_NONE, 0, "d,D"},
    {0xf1f8, 0xc108, "abcd", SZ_NONE, 0, "p,P"},
    {0xf1f8, 0xc140, "exg", SZ_NONE, 0, "D,d"},
    {0xf1f8, 0xc148, "exg", SZ_NONE, 0, "A,a"},
    {0xf1f8, 0xc188, "exg", SZ_NONE, 0, "D,a"},
    {0xf100, 0xc000, "and", SZ_76, EA_DATA, "E,D"},
    {0xf100, 0xc100, "and", SZ_76, EA_MALT, "D,E"},

    // Line D: ADD, ADDA, ADDX.
    {0xf0c0, 0xd0c0, "adda", SZ_8, EA_ALL, "E,A"},
    {0xf138, 0xd100, "addx", SZ_76, 0, "d,D"},
    {0xf138, 0xd108, "addx", SZ_76, 0, "p,P"},
    {0xf100, 0xd000, "add", SZ_76, EA_ALL, "E,D"},
    {0xf100, 0xd100, "add", SZ_76, EA_MALT, "D,E"},

    // Line E: bit fields, then shifts and rotates of memory and of registers.
    {0xffc0, 0xe8c0, "bftst", SZ_NONE, EA_CTRL | EA_DN, "EF", 1, 0xf000, 0x0000},
    {0xffc0, 0xe9c0, "bfextu", SZ_NONE, EA_CTRL | EA_DN, "EF,y", 1, 0x8000, 0x0000},
    {0xffc0, 0xeac0, "bfchg", SZ_NONE, EA_CALT | EA_DN, "EF", 1, 0xf000, 0x0000},
    {0xffc0, 0xebc0, "bfexts", SZ_NONE, EA_CTRL | EA_DN, "EF,y", 1, 0x8000, 0x0000},
    {0xffc0, 0xecc0, "bfclr", SZ_NONE, EA_CALT | EA_DN, "EF", 1, 0xf000, 0x0000},
    {0xffc0, 0xedc0, "bfffo", SZ_NONE, EA_CTRL | EA_DN, "EF,y", 1, 0x8000, 0x0000},
    {0xffc0, 0xeec0, "bfset", SZ_NONE, EA_CALT | EA_DN, "EF", 1, 0xf000, 0x0000},
    {0xffc0, 0xefc0, "bfins", SZ_NONE, EA_CALT | EA_DN, "y,EF", 1, 0x8000, 0x0000},
    {0xffc0, 0xe0c0, "asr", SZ_W, EA_MALT, "E"},
    {0xffc0, 0xe1c0, "asl", SZ_W, EA_MALT, "E"},
    {0xffc0, 0xe2c0, "lsr", SZ_W, EA_MALT, "E"},
    {0xffc0, 0xe3c0, "lsl", SZ_W, EA_MALT, "E"},
    {0xffc0, 0xe4c0, "roxr", SZ_W, EA_MALT, "E"},
    {0xffc0, 0xe5c0, "roxl", SZ_W, EA_MALT, "E"},
    {0xffc0, 0xe6c0, "ror", SZ_W, EA_MALT, "E"},
    {0xffc0, 0xe7c0, "rol", SZ_W, EA_MALT, "E"},
    {0xf118, 0xe000, "asr", SZ_76, 0, "s,d"},
    {0xf118, 0xe100, "asl", SZ_76, 0, "s,d"},
    {0xf118, 0xe008, "lsr", SZ_76, 0, "s,d"},
    {0xf118, 0xe108, "lsl", SZ_76, 0, "s,d"},
    {0xf118, 0xe010, "roxr", SZ_76, 0, "s,d"},
    {0xf118, 0xe110, "roxl", SZ_76, 0, "s,d"},
    {0xf118, 0xe018, "ror", SZ_76, 0, "s,d"},
    {0xf118, 0xe118, "rol", SZ_76, 0, "s,d"},
};

const char *const k_conditions[16] = {"t",  "f",  "hi", "ls", "cc", "cs", "ne", "eq",
                                      "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};

const char *const k_registers[16] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7",
                                     "a0", "a1", "a2", "a3", "a4", "a5", "a6", "sp"};

struct disasm_control_register {
    uint16_t code;
    const char *name;
};

const disasm_control_register k_control_registers[] = {
    {0x000, "sfc"}, {0x001, "dfc"}, {0x002, "cacr"}, {0x800, "usp"},
    {0x801, "vbr"}, {0x802, "caar"}, {0x803, "msp"}, {0x804, "isp"},
};

// A bounded text accumulator: appends past the end are dropped, the text stays terminated.
struct disasm_text {
    char buf[192];
    size_t len;
};

void text_add(disasm_text &t, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

void text_add(disasm_text &t, const char *fmt, ...) {
    if (t.len + 1 >= sizeof t.buf)
        return;
    va_list args;
    va_start(args, fmt);
    const size_t room = sizeof t.buf - t.len;
    const int n = std::vsnprintf(t.buf + t.len, room, fmt, args);
    va_end(args);
    if (n > 0)
        t.len += static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room - 1;
}

void text_signed(disasm_text &t, int32_t v) {
    if (v < 0)
        text_add(t, "-$%x", 0u - static_cast<uint32_t>(v));
    else
        text_add(t, "$%x", static_cast<uint32_t>(v));
}

void text_address(disasm_text &t, uint32_t a) { text_add(t, a <= 0xffffff ? "$%06x" : "$%08x", a); }

struct disasm_state {
    uint32_t pc;   // address of the opcode word
    uint32_t next; // address of the next unread word
    uint16_t op;
    uint16_t ext[2];
    unsigned size; // operand size in bytes, 0 when unsized
    const char *suffix;
    char mnemonic[16];
    disasm_text operands;
};

uint32_t read16(disasm_state &st) {
    uint32_t v = m68k_read_disassembler_16(st.next) & 0xffff;
    st.next += 2;
    return v;
}

uint32_t read32(disasm_state &st) {
    uint32_t v = m68k_read_disassembler_32(st.next);
    st.next += 4;
    return v;
}

// Index register of an extension word, as "d1.w*4".
void text_index(disasm_text &t, uint16_t ext) {
    text_add(t, "%s.%c", k_registers[ext >> 12], (ext & 0x0800) ? 'l' : 'w');
    if (ext & 0x0600)
        text_add(t, "*%u", 1u << ((ext >> 9) & 3));
}

// Modes 6 and 7.3: the brief format, or the 68020 full format with its base and index suppress
// bits, null/word/long base and outer displacements and pre- or post-indexed memory indirection.
// PC-relative base displacements show as the address they reach.
bool put_indexed(disasm_state &st, int areg) {
    disasm_text &t = st.operands;
    const bool pc_base = areg < 0;
    const uint32_t ext_address = st.next;
    const uint16_t ext = static_cast<uint16_t>(read16(st));
    const char *base = pc_base ? "pc" : k_registers[8 + areg];
    if (!(ext & 0x0100)) {
        const int32_t d8 = static_cast<int8_t>(ext & 0xff);
        text_add(t, "(");
        if (pc_base)
            text_address(t, ext_address + static_cast<uint32_t>(d8));
        else
            text_signed(t, d8);
        text_add(t, ",%s,", base);
        text_index(t, ext);
        text_add(t, ")");
        return true;
    }
    const bool base_suppressed = ext & 0x0080, index_suppressed = ext & 0x0040;
    const unsigned bd_size = (ext >> 4) & 3, iis = ext & 7;
    if ((ext & 0x0008) || bd_size == 0 || (index_suppressed && iis > 3) || (!index_suppressed && iis == 4))
        return false;
    int32_t bd = 0;
    if (bd_size == 2)
        bd = static_cast<int16_t>(read16(st));
    else if (bd_size == 3)
        bd = static_cast<int32_t>(read32(st));
    const bool has_od = (iis & 3) >= 2;
    int32_t od = 0;
    if ((iis & 3) == 2)
        od = static_cast<int16_t>(read16(st));
    else if ((iis & 3) == 3)
        od = static_cast<int32_t>(read32(st));

    const bool indirect = iis != 0, post_indexed = iis >= 5;
    text_add(t, indirect ? "([" : "(");
    const size_t inner = t.len;
    if (pc_base && !base_suppressed)
        text_address(t, ext_address + static_cast<uint32_t>(bd));
    else if (bd_size > 1)
        text_signed(t, bd);
    if (pc_base || !base_suppressed)
        text_add(t, "%s%s", t.len > inner ? "," : "", base_suppressed ? "zpc" : base);
    if (!index_suppressed && !post_indexed) {
        text_add(t, "%s", t.len > inner ? "," : "");
        text_index(t, ext);
    }
    if (t.len == inner)
        text_add(t, "0");
    if (indirect)
        text_add(t, "]");
    if (post_indexed) {
        text_add(t, ",");
        text_index(t, ext);
    }
    if (has_od) {
        text_add(t, ",");
        text_signed(t, od);
    }
    text_add(t, ")");
    return true;
}

// The EA_* bit number of a mode/register pair (above 11 for the unused mode 7 registers).
unsigned ea_class(unsigned mode, unsigned reg) { return mode < 7 ? mode : 7 + reg; }

// Whether `allowed` takes the mode/register pair; byte operations never take An.
bool ea_accepts(unsigned mode, unsigned reg, uint16_t allowed, unsigned size) {
    const unsigned cls = ea_class(mode, reg);
    return cls <= 11 && (allowed & (1u << cls)) && !(cls == 1 && size == 1);
}

// An effective address given its mode and register fields, if `allowed` accepts it.
bool put_ea(disasm_state &st, unsigned mode, unsigned reg, uint16_t allowed) {
    if (!ea_accepts(mode, reg, allowed, st.size))
        return false;
    const unsigned cls = ea_class(mode, reg);
    disasm_text &t = st.operands;
    switch (cls) {
    case 0:
    case 1: text_add(t, "%s", k_registers[mode * 8 + reg]); return true;
    case 2: text_add(t, "(%s)", k_registers[8 + reg]); return true;
    case 3: text_add(t, "(%s)+", k_registers[8 + reg]); return true;
    case 4: text_add(t, "-(%s)", k_registers[8 + reg]); return true;
    case 5:
        text_add(t, "(");
        text_signed(t, static_cast<int16_t>(read16(st)));
        text_add(t, ",%s)", k_registers[8 + reg]);
        return true;
    case 6: return put_indexed(st, static_cast<int>(reg));
    case 7: text_add(t, "($%04x).w", read16(st)); return true;
    case 8: text_add(t, "($%08x).l", read32(st)); return true;
    case 9: {
        const uint32_t ext_address = st.next;
        text_add(t, "(");
        text_address(t, ext_address + static_cast<uint32_t>(static_cast<int16_t>(read16(st))));
        text_add(t, ",pc)");
        return true;
    }
    case 10: return put_indexed(st, -1);
    default: // #data, only for sized operations
        if (st.size == 0)
            return false;
        text_add(t, "#$%x", st.size == 4 ? read32(st) : read16(st) & (st.size == 1 ? 0xffu : 0xffffu));
        return true;
    }
}

// MOVEM's register list; for -(An) the mask runs from a7 down to d0.
void put_register_list(disasm_state &st) {
    disasm_text &t = st.operands;
    unsigned mask = st.ext[0];
    if ((st.op & 0x38) == 0x20) {
        unsigned reversed = 0;
        for (unsigned i = 0; i < 16; i++)
            if (mask & (1u << i))
                reversed |= 0x8000u >> i;
        mask = reversed;
    }
    if (mask == 0) {
        text_add(t, "#$0");
        return;
    }
    const size_t start = t.len;
    for (unsigned bank = 0; bank < 16; bank += 8) {
        const char kind = bank ? 'a' : 'd';
        for (unsigned i = 0; i < 8; i++) {
            if (!(mask & (1u << (bank + i))))
                continue;
            unsigned last = i;
            while (last < 7 && (mask & (1u << (bank + last + 1))))
                last++;
            text_add(t, "%s%c%u", t.len > start ? "/" : "", kind, i);
            if (last > i)
                text_add(t, "-%c%u", kind, last);
            i = last;
        }
    }
}

void put_branch(disasm_state &st) {
    int32_t disp = static_cast<int8_t>(st.op & 0xff);
    if (disp == 0) {
        disp = static_cast<int16_t>(read16(st));
        st.suffix = ".w";
    } else if (disp == -1) {
        disp = static_cast<int32_t>(read32(st));
        st.suffix = ".l";
    } else {
        st.suffix = ".s";
    }
    text_address(st.operands, st.pc + 2 + static_cast<uint32_t>(disp));
}

// DIVx.L: "Dq" (32/32), "Dr:Dq" (64/32, or DIVxL's 32/32 with remainder, which renames it).
void put_divide_registers(disasm_state &st) {
    const unsigned q = (st.ext[0] >> 12) & 7, r = st.ext[0] & 7;
    if (!(st.ext[0] & 0x0400) && q == r) {
        text_add(st.operands, "d%u", q);
        return;
    }
    if (!(st.ext[0] & 0x0400))
        std::strcat(st.mnemonic, "l");
    text_add(st.operands, "d%u:d%u", r, q);
}

bool put_cas2(disasm_state &st) {
    const uint16_t e1 = st.ext[0], e2 = st.ext[1];
    if ((e1 & 0x0e38) || (e2 & 0x0e38))
        return false;
    text_add(st.operands, "d%u:d%u,d%u:d%u,(%s):(%s)", e1 & 7, e2 & 7, (e1 >> 6) & 7, (e2 >> 6) & 7,
             k_registers[e1 >> 12], k_registers[e2 >> 12]);
    return true;
}

void put_bitfield(disasm_state &st) {
    const uint16_t e = st.ext[0];
    disasm_text &t = st.operands;
    if (e & 0x0800)
        text_add(t, "{d%u:", (e >> 6) & 7);
    else
        text_add(t, "{%u:", (e >> 6) & 31);
    if (e & 0x0020)
        text_add(t, "d%u}", e & 7);
    else
        text_add(t, "%u}", (e & 31) ? (e & 31) : 32u);
}

bool put_control_register(disasm_state &st) {
    for (const auto &cr : k_control_registers)
        if (cr.code == (st.ext[0] & 0x0fff)) {
            text_add(st.operands, "%s", cr.name);
            return true;
        }
    return false;
}

bool put_operand(disasm_state &st, char code, uint16_t ea_modes) {
    disasm_text &t = st.operands;
    const unsigned op = st.op, ext = st.ext[0];
    const unsigned hi = (op >> 9) & 7, lo = op & 7;
    switch (code) {
    case 'E': return put_ea(st, (op >> 3) & 7, lo, ea_modes);
    case 'M': return put_ea(st, (op >> 6) & 7, hi, EA_DALT);
    case 'D': text_add(t, "d%u", hi); return true;
    case 'd': text_add(t, "d%u", lo); return true;
    case 'A': text_add(t, "%s", k_registers[8 + hi]); return true;
    case 'a': text_add(t, "%s", k_registers[8 + lo]); return true;
    case 'P': text_add(t, "-(%s)", k_registers[8 + hi]); return true;
    case 'p': text_add(t, "-(%s)", k_registers[8 + lo]); return true;
    case '*': text_add(t, "(%s)+", k_registers[8 + hi]); return true;
    case '+': text_add(t, "(%s)+", k_registers[8 + lo]); return true;
    case 'o': return put_ea(st, 5, lo, EA_DI);
    case 'I': return put_ea(st, 7, 4, EA_IM);
    case 'Q': text_add(t, "#%u", hi ? hi : 8u); return true;
    case 'q': text_add(t, "#%d", static_cast<int8_t>(op & 0xff)); return true;
    case 's':
        if (op & 0x20)
            text_add(t, "d%u", hi);
        else
            text_add(t, "#%u", hi ? hi : 8u);
        return true;
    case 'T': text_add(t, "#%u", op & 15); return true;
    case 'K': text_add(t, "#%u", lo); return true;
    case 'N': text_add(t, "#%u", read16(st) & 0xff); return true;
    case 'w': text_add(t, "#"); text_signed(t, static_cast<int16_t>(read16(st))); return true;
    case 'l': text_add(t, "#"); text_signed(t, static_cast<int32_t>(read32(st))); return true;
    case 'B': put_branch(st); return true;
    case 'W': {
        const uint32_t base = st.next;
        text_address(t, base + static_cast<uint32_t>(static_cast<int16_t>(read16(st))));
        return true;
    }
    case 'C': text_add(t, "ccr"); return true;
    case 'S': text_add(t, "sr"); return true;
    case 'U': text_add(t, "usp"); return true;
    case 'G': text_add(t, "%s", k_registers[op & 15]); return true;
    case 'x': text_add(t, "%s", k_registers[ext >> 12]); return true;
    case 'y': text_add(t, "d%u", (ext >> 12) & 7); return true;
    case 'g': text_add(t, "d%u", ext & 7); return true;
    case 'h': text_add(t, "d%u", (ext >> 6) & 7); return true;
    case 'c': return put_control_register(st);
    case 'R': put_register_list(st); return true;
    case 'F': put_bitfield(st); return true;
    case 'n': text_add(t, "#%u", ext & 0xff); return true;
    case 'm':
        if (ext & 0x0400)
            text_add(t, "d%u:d%u", ext & 7, (ext >> 12) & 7);
        else
            text_add(t, "d%u", (ext >> 12) & 7);
        return true;
    case 'V': put_divide_registers(st); return true;
    case '2': return put_cas2(st);
    default: text_add(t, "%c", code); return true;
    }
}

// Decodes the word at st.pc as `e`; false when the entry does not accept the encoding.
bool decode(disasm_state &st, const disasm_entry &e) {
    const disasm_size_field &sf = k_size_fields[e.size];
    const uint8_t bytes = sf.bytes[(st.op >> sf.shift) & sf.bits];
    if (bytes == SZ_BAD)
        return false;
    st.size = bytes;
    static const char *const k_suffixes[5] = {"", ".b", ".w", "", ".l"};
    st.suffix = sf.shown ? k_suffixes[bytes] : "";

    size_t n = 0;
    for (const char *s = e.name; *s; s++) {
        if (*s != '%') {
            st.mnemonic[n++] = *s;
            continue;
        }
        for (const char *c = k_conditions[(st.op >> 8) & 15]; *c; c++)
            st.mnemonic[n++] = *c;
    }
    st.mnemonic[n] = 0;

    // Modes are checked before any extension word is read, so that only what the extension
    // words say can make a word dc.w after reading past it.
    const unsigned op = st.op;
    if ((std::strchr(e.operands, 'E') && !ea_accepts((op >> 3) & 7, op & 7, e.ea, bytes)) ||
        (std::strchr(e.operands, 'M') && !ea_accepts((op >> 6) & 7, (op >> 9) & 7, EA_DALT, bytes)))
        return false;

    for (unsigned i = 0; i < e.ext_words; i++)
        st.ext[i] = static_cast<uint16_t>(read16(st));
    if ((st.ext[0] & e.ext_mask) != e.ext_match)
        return false;

    for (const char *c = e.operands; *c; c++)
        if (!put_operand(st, *c, e.ea))
            return false;
    return true;
}

void copy_out(char *text, size_t size, const char *s) {
    if (size == 0)
        return;
    size_t n = std::strlen(s);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(text, s, n);
    text[n] = 0;
}

} // namespace

unsigned m68k_disassemble(char *text, size_t size, uint32_t pc) {
    const uint16_t op = static_cast<uint16_t>(m68k_read_disassembler_16(pc));
    for (const disasm_entry &e : k_entries) {
        if ((op & e.mask) != e.match)
            continue;
        disasm_state st{};
        st.pc = pc;
        st.next = pc + 2;
        st.op = op;
        if (!decode(st, e))
            continue;
        disasm_text line{};
        text_add(line, "%s%s%s%s", st.mnemonic, st.suffix, st.operands.len ? " " : "", st.operands.buf);
        copy_out(text, size, line.buf);
        return st.next - pc;
    }
    disasm_text line{};
    text_add(line, "dc.w $%04x", op);
    copy_out(text, size, line.buf);
    return 2;
}
