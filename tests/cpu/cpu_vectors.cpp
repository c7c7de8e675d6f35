// cpu_vectors.cpp - runs the 68000 single-step test vectors on the 68EC020 interpreter: every
// vector sets up registers and memory, executes one instruction and compares registers, SR, PC
// and the listed memory words. Cases where a 68020 legitimately differs from the 68000 are
// skipped or masked (each with its reason below). Prints per file and in total
// "N passed, M failed, K skipped"; fails when any applicable vector fails.
//
// Usage: cpu_vectors [vector folder] [file name filter]
#include "m68k.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// ---- flat 24-bit memory ----------------------------------------------------------------------

uint8_t g_ram[1 << 24];

uint32_t ram8(uint32_t a) { return g_ram[a & 0xFFFFFF]; }
uint32_t ram16(uint32_t a) { return ram8(a) << 8 | ram8(a + 1); }

} // namespace

unsigned m68k_read_memory_8(unsigned a) { return ram8(a); }
unsigned m68k_read_memory_16(unsigned a) { return ram16(a); }
unsigned m68k_read_memory_32(unsigned a) {
    return ram16(a) << 16 | ram16(a + 2);
}
void m68k_write_memory_8(unsigned a, unsigned v) { g_ram[a & 0xFFFFFF] = (uint8_t)v; }
void m68k_write_memory_16(unsigned a, unsigned v) {
    m68k_write_memory_8(a, v >> 8);
    m68k_write_memory_8(a + 1, v);
}
void m68k_write_memory_32(unsigned a, unsigned v) {
    m68k_write_memory_16(a, v >> 16);
    m68k_write_memory_16(a + 2, v);
}
unsigned m68k_read_disassembler_8(unsigned a) { return ram8(a); }
unsigned m68k_read_disassembler_16(unsigned a) { return ram16(a); }
unsigned m68k_read_disassembler_32(unsigned a) { return ram16(a) << 16 | ram16(a + 2); }

namespace {

// ---- vector file --------------------------------------------------------------------------------

struct State {
    uint32_t reg[19];  // D0-D7, A0-A6, USP, SSP, SR, PC
    uint32_t prefetch[2];
    std::vector<std::pair<uint32_t, uint16_t>> ram;
};
enum { R_A0 = 8, R_USP = 15, R_SSP = 16, R_SR = 17, R_PC = 18 };

struct Transaction {
    uint8_t kind;
    uint32_t fc, address, data;
};

struct Test {
    std::string name;
    State initial, final;
    std::vector<Transaction> transactions;
};

struct Reader {
    const std::vector<uint8_t> &data;
    size_t pos = 0;
    bool ok = true;
    // Little-endian unsigned integer of `bytes` bytes (0 past the end, which marks the reader bad).
    uint32_t le(unsigned bytes) {
        if (pos + bytes > data.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (unsigned i = 0; i < bytes; i++) v |= (uint32_t)data[pos + i] << (8 * i);
        pos += bytes;
        return v;
    }
    uint32_t u32() { return le(4); }
    uint16_t u16() { return (uint16_t)le(2); }
    uint8_t u8() { return (uint8_t)le(1); }
    State state() {
        State s;
        u32();
        u32();
        for (uint32_t &r : s.reg) r = u32();
        s.prefetch[0] = u32();
        s.prefetch[1] = u32();
        uint32_t count = u32();
        for (uint32_t i = 0; i < count && ok; i++) {
            uint32_t a = u32();
            s.ram.emplace_back(a, u16());
        }
        return s;
    }
};

bool load_tests(const std::filesystem::path &path, std::vector<Test> &tests) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reader r{data};
    if (r.u32() != 0x1A3F5D71) return false;
    uint32_t count = r.u32();
    for (uint32_t t = 0; t < count && r.ok; t++) {
        Test test;
        r.u32();
        r.u32();
        r.u32();
        r.u32();
        uint32_t len = r.u32();
        if (r.pos + len > data.size()) return false;
        test.name.assign((const char *)&data[r.pos], len);
        r.pos += len;
        test.initial = r.state();
        test.final = r.state();
        r.u32();
        r.u32();
        r.u32();
        uint32_t n = r.u32();
        for (uint32_t i = 0; i < n && r.ok; i++) {
            Transaction tr{r.u8(), 0, 0, 0};
            r.u32();
            if (tr.kind) {
                tr.fc = r.u32();
                tr.address = r.u32();
                tr.data = r.u32();
                r.u32();
                r.u32();
            }
            test.transactions.push_back(tr);
        }
        tests.push_back(std::move(test));
    }
    return r.ok;
}

// ---- which vectors apply to a 68020 ------------------------------------------------------------

// Initial memory word at `a` (0 when not listed).
uint32_t initial_word(const Test &t, uint32_t a) {
    for (auto &[addr, w] : t.initial.ram)
        if (addr == (a & 0xFFFFFF)) return w;
    return 0;
}

// Word of the instruction stream at `index` words after the opcode.
uint32_t stream_word(const Test &t, unsigned index) {
    if (index < 2) return t.initial.prefetch[index] & 0xFFFF;
    return initial_word(t, t.initial.reg[R_PC] + 2 * (index - 2));
}

unsigned ea_extension_words(unsigned mode, unsigned reg, bool is_long) {
    switch (mode) {
    case 5:
    case 6: return 1;
    case 7: return reg == 1 ? 2 : reg == 4 ? (is_long ? 2 : 1) : reg <= 3 ? 1 : 0;
    default: return 0;
    }
}
bool indexed(unsigned mode, unsigned reg) { return mode == 6 || (mode == 7 && reg == 3); }

// The 68000 ignores bits 8-10 of a brief extension word; the 68020 reads them as the index
// scale and the full-format flag.
bool has_68020_extension_bits(const Test &t) {
    uint32_t op = t.initial.prefetch[0] & 0xFFFF;
    unsigned line = op >> 12;
    if (line == 6 || line == 7) return false;                     // no effective address field
    if (line == 0xE && (op & 0xC0) != 0xC0) return false;         // register shifts
    if ((op & 0xFFF8) == 0x4E70) return false;                    // RESET..RTR
    unsigned mode = (op >> 3) & 7, reg = op & 7;
    unsigned first = 1;
    if (line == 0 && !(op & 0x100)) first += ((op >> 9) & 7) == 4 ? 1 : ((op >> 6) & 3) == 2 ? 2 : 1;
    if ((op & 0xFB80) == 0x4880) first += 1;                      // MOVEM register mask
    if (indexed(mode, reg) && (stream_word(t, first) & 0x700)) return true;
    if (line >= 1 && line <= 3) {
        unsigned dmode = (op >> 6) & 7, dreg = (op >> 9) & 7;
        unsigned dest = first + ea_extension_words(mode, reg, line == 2);
        if (indexed(dmode, dreg) && (stream_word(t, dest) & 0x700)) return true;
    }
    return false;
}

// MOVEM to -(An) with An in the list: the 68020 stores An less the operand size, the 68000 the
// initial An (the programmer's reference manual describes both; the 68020's behaviour holds).
bool movem_stores_base(const Test &t) {
    uint32_t op = t.initial.prefetch[0] & 0xFFFF;
    if ((op & 0xFBB8) != 0x48A0) return false;
    return (t.initial.prefetch[1] >> (7 - (op & 7))) & 1;
}

// The 68000 took an exception: it fetched a vector (supervisor data space) whose value is where
// it went.
bool takes_exception(const Test &t) {
    if (!(t.final.reg[R_SR] & 0x2000)) return false;
    uint32_t target = t.final.reg[R_PC] - 4;
    std::map<uint32_t, uint32_t> reads;
    for (const Transaction &tr : t.transactions)
        if (tr.kind == 2 && tr.fc == 5 && tr.address < 0x400) reads[tr.address] = tr.data & 0xFFFF;
    for (auto &[a, w] : reads)
        if ((a & 3) == 0 && reads.count(a + 2) && (w << 16 | reads[a + 2]) == target) return true;
    return false;
}

enum Verdict { PASS, FAIL, SKIP };

struct Masks {
    uint32_t ccr = 0x1F;  // condition codes compared
    bool exception = false;
    bool untraced = false;  // run with T1 cleared, which the final SR then regains
    bool stopped = false;   // STOP executed: the 68000 model stops without refilling its prefetch
};

// The vectors were generated without tracing: with T1 set the 68000 model takes no trace
// exception, where a 68020 would. Those vectors run with T1 cleared and it is restored for the
// comparison, except for the instructions that read or replace the whole SR: they are skipped.
bool reads_or_replaces_sr(const std::string &group) {
    static const char *const groups[] = {"MOVEfromSR", "MOVEtoSR", "ANDItoSR", "EORItoSR",
                                         "ORItoSR",    "RTE",      "STOP"};
    return std::find(std::begin(groups), std::end(groups), group) != std::end(groups);
}

// Skip reasons and masks for one vector of group `group`.
Verdict classify(const std::string &group, const Test &t, Masks &m) {
    for (const Transaction &tr : t.transactions)
        if (tr.kind == 4 || tr.kind == 5) return SKIP;  // address error: the 68020 does the access
    bool user = !(t.initial.reg[R_SR] & 0x2000);
    if (group == "MOVEfromSR" && user) return SKIP;  // privileged on the 68020
    uint32_t op = t.initial.prefetch[0] & 0xFFFF;
    if ((group == "Bcc" || group == "BSR") && (op & 0xFF) == 0xFF) return SKIP;  // 32-bit displacement
    if (has_68020_extension_bits(t)) return SKIP;
    if (movem_stores_base(t)) return SKIP;
    m.exception = takes_exception(t);
    if (t.initial.reg[R_SR] & 0x8000) {
        if (reads_or_replaces_sr(group)) return SKIP;
        m.untraced = true;
    }
    if (group == "RTE" && !user) {
        // The 68020 reads a format word and pops 8 or 12 bytes; formats other than 0 and 2
        // raise a format error.
        uint32_t format = initial_word(t, t.initial.reg[R_SSP] + 6) >> 12;
        if (format != 0 && format != 2) return SKIP;
        m.exception = true;
    }
    m.stopped = group == "STOP" && !m.exception;
    if (group == "ABCD" || group == "SBCD" || group == "NBCD") m.ccr &= ~0x0Au;  // N, V undefined
    if (group == "CHK") m.ccr &= ~0x07u;                                        // Z, V, C undefined
    if ((group == "DIVS" || group == "DIVU") && !m.exception && (t.final.reg[R_SR] & 2))
        m.ccr = 0x10;  // flags after an overflow are undefined
    return PASS;
}

void load_state(const Test &t, const Masks &m) {
    const State &s = t.initial;
    // Bytes a vector lists only in its final state start as zero.
    for (auto &[a, w] : t.final.ram) {
        g_ram[a & 0xFFFFFF] = 0;
        g_ram[(a + 1) & 0xFFFFFF] = 0;
    }
    // RTE on a 68020 reads a format word after the 68000's frame; unless the vector lists that
    // word, it is format 0.
    uint32_t format_word = s.reg[R_SSP] + 6;
    g_ram[format_word & 0xFFFFFF] = 0;
    g_ram[(format_word + 1) & 0xFFFFFF] = 0;
    for (auto &[a, w] : s.ram) {
        g_ram[a & 0xFFFFFF] = (uint8_t)(w >> 8);
        g_ram[(a + 1) & 0xFFFFFF] = (uint8_t)w;
    }
    uint32_t pc = s.reg[R_PC] - 4;
    for (int i = 0; i < 2; i++) {
        g_ram[(pc + 2 * i) & 0xFFFFFF] = (uint8_t)(s.prefetch[i] >> 8);
        g_ram[(pc + 2 * i + 1) & 0xFFFFFF] = (uint8_t)s.prefetch[i];
    }
    m68k_set_reg(M68K_REG_SR, m.untraced ? s.reg[R_SR] & ~0x8000u : s.reg[R_SR]);
    m68k_set_reg(M68K_REG_USP, s.reg[R_USP]);
    m68k_set_reg(M68K_REG_ISP, s.reg[R_SSP]);
    m68k_set_reg(M68K_REG_MSP, s.reg[R_SSP]);
    for (int i = 0; i < 15; i++) m68k_set_reg((m68k_register_t)i, s.reg[i]);
    m68k_set_reg(M68K_REG_PC, pc);
    m68k_set_reg(M68K_REG_VBR, 0);
    m68k_set_stopped(0);
}

// Compares the final state; returns a description of the first difference or "".
std::string compare(const Test &t, const Masks &m) {
    const State &f = t.final;
    char text[160];
    static const char *names[19] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "A0", "A1",
                                    "A2", "A3", "A4", "A5", "A6", "USP", "SSP", "SR", "PC"};
    uint32_t got[19];
    for (int i = 0; i < 15; i++) got[i] = m68k_get_reg((m68k_register_t)i);
    got[R_USP] = m68k_get_reg(M68K_REG_USP);
    got[R_SSP] = m68k_get_reg(M68K_REG_ISP);
    got[R_SR] = m68k_get_reg(M68K_REG_SR) | (m.untraced && !m.exception ? 0x8000 : 0);
    got[R_PC] = m68k_get_reg(M68K_REG_PC);
    for (int i = 0; i < 19; i++) {
        uint32_t want = f.reg[i], have = got[i];
        if (i == R_SSP && m.exception) continue;  // 68020 frames are larger
        if (i == R_PC && !m.stopped) want -= 4;
        if (i == R_SR) {
            // T0 and M do not exist on the 68000.
            uint32_t mask = 0xA700 | m.ccr;
            want &= mask;
            have &= mask;
        }
        if (want != have) {
            std::snprintf(text, sizeof text, "%s: want %08x got %08x", names[i], want, have);
            return text;
        }
    }
    uint32_t ssp = f.reg[R_SSP] & 0xFFFFFF;
    for (auto &[a, w] : f.ram) {
        if (m.exception && a >= ssp - 16 && a < ssp + 16) continue;  // stacked frame
        uint32_t have = g_ram[a & 0xFFFFFF] << 8 | g_ram[(a + 1) & 0xFFFFFF];
        uint32_t want = w;
        if (want != have) {
            std::snprintf(text, sizeof text, "RAM %06x: want %04x got %04x", a, want, have);
            return text;
        }
    }
    return "";
}

} // namespace

int main(int argc, char **argv) {
    std::filesystem::path dir = argc > 1 ? argv[1] : M68K_VECTORS_DIR;
    std::string filter = argc > 2 ? argv[2] : "";
    if (!std::filesystem::is_directory(dir)) {
        std::printf("test vectors not found at %s: skipped\n", dir.c_str());
        std::printf("0 passed, 0 failed, 0 skipped\n");
        return 0;
    }
    std::vector<std::filesystem::path> files;
    for (auto &e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().ends_with(".json.bin")) files.push_back(e.path());
    std::sort(files.begin(), files.end());

    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68EC020);
    long total[3] = {0, 0, 0};
    for (auto &path : files) {
        std::string file = path.filename().string();
        std::string group = file.substr(0, file.size() - std::strlen(".json.bin"));
        if (!filter.empty() && file.find(filter) == std::string::npos) continue;
        std::vector<Test> tests;
        if (!load_tests(path, tests)) {
            std::printf("%s: unreadable\n", file.c_str());
            total[FAIL]++;
            continue;
        }
        long count[3] = {0, 0, 0};
        int reported = 0;
        for (const Test &t : tests) {
            Masks m;
            Verdict v = classify(group, t, m);
            if (v == PASS) {
                load_state(t, m);
                m68k_execute(1);
                std::string diff = compare(t, m);
                if (!diff.empty()) {
                    v = FAIL;
                    if (reported++ < 5) std::printf("  FAIL %s: %s\n", t.name.c_str(), diff.c_str());
                }
            }
            count[v]++;
        }
        std::printf("%s: %ld passed, %ld failed, %ld skipped\n", group.c_str(), count[PASS], count[FAIL],
                    count[SKIP]);
        for (int i = 0; i < 3; i++) total[i] += count[i];
    }
    std::printf("%ld passed, %ld failed, %ld skipped\n", total[PASS], total[FAIL], total[SKIP]);
    return total[FAIL] ? 1 : 0;
}
