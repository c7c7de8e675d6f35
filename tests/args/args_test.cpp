// args_test.cpp - ReadArgs and FreeArgs on a built system: templates and argument lines against
// the result arrays and IoErr codes they give (values read back from Amiga memory), the result
// block with and without the caller's RDArgs, and a 68k command calling them through dos's
// vectors (programs/readargs.s).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hle.h"
#include "hle_args.h"
#include "machine_fixture.h"

namespace {

constexpr uint32_t TEMPLATE = 0x2000, LINE = 0x2200, ARRAY = 0x2800, RDARGS = 0x2900,
                   KEPT = 0xDEADBEEF, ALL = ~0u;
constexpr uint32_t DONE = 0x5F8, FAILED = 0x5FC, RESULTS = 0x600;

uint32_t r32(uint32_t a) { return mem_read32(&machine, a); }

std::string amiga_string(uint32_t a) {
    std::string s;
    while (char c = char(mem_read8(&machine, a++))) s += c;
    return s;
}

void put_string(uint32_t a, const std::string &s) { hle_string(&machine, a, s.c_str()); }

Machine *system_up() {
    Machine *m = fresh();
    interp_init(m);
    hle_build(m);
    return m;
}

// Where the next small allocation lands: unchanged after a call means nothing leaked.
uint32_t probe(Machine *m) {
    uint32_t p = hle_alloc(m, 8, MEMF_PUBLIC, 0);
    hle_free(m, p, 8);
    return p;
}

// A slot as the expectation spells it: KEPT, ON (-1), OFF (0), s:text, n:number, m:a|b (strings),
// mn:1|2 (numbers).
std::string value_text(uint32_t v, bool number) {
    return number ? std::to_string(int32_t(r32(v))) : amiga_string(v);
}
std::string slot_text(uint32_t v, const std::string &expected) {
    if (v == KEPT) return "KEPT";
    if (expected == "ON" || expected == "OFF") return v == ~0u ? "ON" : v == 0 ? "OFF" : "?";
    bool multiple = expected.rfind("m", 0) == 0, number = expected.rfind("n:", 0) == 0 ||
                                                          expected.rfind("mn:", 0) == 0;
    if (!multiple) return (number ? "n:" : "s:") + value_text(v, number);
    std::string out = number ? "mn:" : "m:";
    for (uint32_t p = v, first = 1; r32(p); p += 4, first = 0) out += (first ? "" : "|") + value_text(r32(p), number);
    return out;
}

struct Case {
    std::string templ, line;
    uint32_t code;
    std::vector<std::string> slots; // expected slots; on failure every slot is KEPT unless listed
};

const Case cases[] = {
    {"FROM/A,TO/A", "x y", 0, {"s:x", "s:y"}},
    {"FILES/M,TO/A", "a b c d", 0, {"m:a|b|c", "s:d"}},
    {"FILES/M,TO/A", "a b c TO=d", 0, {"m:a|b|c", "s:d"}},
    {"A/M,B/A", "A x y z", 0, {"m:x|y", "s:z"}},
    {"A/M,B/A,C/K,D/S,E/A", "1 2 3 4 5", 0, {"m:1|2|3", "s:4", "KEPT", "KEPT", "s:5"}},
    {"A/M,B/A", "x", ARGS_REQUIRED_MISSING, {"KEPT", "KEPT"}}, // positions go in template order
    {"A/M", "", 0, {"KEPT"}},
    {"N/M/N", "1 -2 +3", 0, {"mn:1|-2|3"}},
    {"NAME/K", "NAME=x", 0, {"s:x"}},
    {"NAME/K", "name \"x y\"", 0, {"s:x y"}},
    {"NAME/K", "NAME=\"x y\"", 0, {"s:x y"}},
    {"NAME/K", "NAME", ARGS_KEY_NEEDS_ARG, {"KEPT"}},
    {"NAME/K", "NAME= x", ARGS_KEY_NEEDS_ARG, {"KEPT"}},
    {"NAME/K", "NAME=", ARGS_KEY_NEEDS_ARG, {"KEPT"}},
    {"NAME/K", "x", ARGS_TOO_MANY, {"KEPT"}},
    {"NAME/K", "\"NAME\" x", ARGS_TOO_MANY, {"KEPT"}},
    {"FROM/K", "FRO x", ARGS_TOO_MANY, {"KEPT"}},
    {"FROM=F/A", "f x", 0, {"s:x"}},
    {"FROM=F/A", "from=x", 0, {"s:x"}},
    {"A,B", "B=1 2", 0, {"s:2", "s:1"}},
    {"A,B", "x\ty", 0, {"s:x", "s:y"}},
    {",B", "x y", 0, {"s:x", "s:y"}},
    {"A", "a\"b", 0, {"s:a\"b"}},
    {"A", "=x", ARGS_TOO_MANY, {"KEPT"}}, // an empty word before '=', then x
    {"QUICK/S", "QuIcK", 0, {"ON"}},
    {"QUICK/S", "", 0, {"KEPT"}},
    {"QUICK/S", "Q", ARGS_TOO_MANY, {"KEPT"}},
    {"QUICK/S", "QUICK=1", ARGS_TOO_MANY, {"KEPT"}},
    {"V/T", "V OFF", 0, {"OFF"}},
    {"V/T", "v no", 0, {"OFF"}},
    {"V/T", "V on", 0, {"ON"}},
    {"V/T", "noway", 0, {"ON"}},
    {"V/T", "Off", 0, {"OFF"}},
    {"N/N", "-12", 0, {"n:-12"}},
    {"N/N", "+7", 0, {"n:7"}},
    {"N/N", "4294967297", 0, {"n:1"}},
    {"N/N", "12x", ARGS_BAD_NUMBER, {"KEPT"}},
    {"N/N", "-", ARGS_BAD_NUMBER, {"KEPT"}},
    {"N/N", "\"\"", ARGS_BAD_NUMBER, {"KEPT"}},
    {"A,N/N", "x 1.5", ARGS_BAD_NUMBER, {"s:x", "KEPT"}}, // slots before the bad number stay written
    {"TEXT/F", "one  two three", 0, {"s:one  two three"}},
    {"TEXT/F", "a b\nc", 0, {"s:a b"}},
    {"TEXT/F", "\"a b\" c", 0, {"s:\"a b\" c"}},
    {"CMD/K,TEXT/F", "CMD=x rest of  it", 0, {"s:x", "s:rest of  it"}},
    {"TEXT/F,Q/S", "TEXT Q x", 0, {"s:Q x", "KEPT"}},
    {"S", "\"a*Nb\"", 0, {"s:a\nb"}},
    {"S", "\"*E*\"**x\"", 0, {"s:\x1b\"*x"}},
    {"S", "\"a b\"", 0, {"s:a b"}},
    {"S,T", "\"a\"b", 0, {"s:a", "s:b"}},
    {"S", "\"abc", ARGS_UNMATCHED_QUOTES, {"KEPT"}},
    {"S", "\"abc*", ARGS_UNMATCHED_QUOTES, {"KEPT"}},
    {"S", "\"a\nb\"", ARGS_UNMATCHED_QUOTES, {"KEPT"}},
    {"S", "x\ny", 0, {"s:x"}},
    {"", "", 0, {}},
    {"", "x", ARGS_TOO_MANY, {}},
    {"A/A,B/A", "x", ARGS_REQUIRED_MISSING, {"KEPT", "KEPT"}},
    {"A,B", "x y z", ARGS_TOO_MANY, {"KEPT", "KEPT"}},
    {"a/a/k", "A=1", 0, {"s:1"}},
    {"A,", "x", 0, {"s:x"}},
    {"A/X", "", ARGS_BAD_TEMPLATE, {"KEPT"}},
    {"A/", "", ARGS_BAD_TEMPLATE, {"KEPT"}},
    {"A/Sx,B", "", ARGS_BAD_TEMPLATE, {"KEPT", "KEPT"}},
    {"A/S B", "", ARGS_BAD_TEMPLATE, {"KEPT"}},
};

// Runs one ReadArgs with the line as the CLI argument string; checks the code, the slots, and
// that FreeArgs (or the failure) left no memory behind.
void run_case(const Case &c) {
    SCOPED_TRACE(std::string("template \"") + c.templ + "\" line \"" + c.line + "\"");
    Machine *m = system_up();
    put_string(TEMPLATE, c.templ);
    put_string(LINE, c.line);
    for (uint32_t i = 0; i < 40; i++) mem_write32(m, ARRAY + 4 * i, KEPT);
    uint32_t before = probe(m), code = 1;
    uint32_t rdargs = hle_args_read(m, TEMPLATE, ARRAY, 0, LINE, ALL, &code);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(rdargs != 0, c.code == 0);
    EXPECT_FALSE(m->fatal) << m->fatal_text;
    for (size_t i = 0; i < c.slots.size(); i++)
        EXPECT_EQ(slot_text(r32(ARRAY + 4 * uint32_t(i)), c.slots[i]), c.slots[i]) << "slot " << i;
    EXPECT_EQ(r32(ARRAY + 4 * uint32_t(c.slots.size())), KEPT) << "beyond the template";
    hle_args_free(m, rdargs);
    EXPECT_EQ(probe(m), before) << "the result block was not given back";
}

} // namespace

TEST(ReadArgs, TemplatesAndLines) {
    for (const Case &c : cases) run_case(c);
}

// Limits of the template, the line and the word table, each at its edge and one past it.
TEST(ReadArgs, Limits) {
    std::string name63(63, 'N'), items32, items33;
    for (int i = 0; i < 32; i++) items32 += std::string(i ? "," : "") + char('A' + i % 26) + std::to_string(i);
    items33 = items32 + ",X";
    std::string words64, words65, all64 = "m:w";
    for (int i = 0; i < 64; i++) words64 += "w ";
    for (int i = 1; i < 64; i++) all64 += "|w";
    words65 = words64 + "w";
    const Case limits[] = {
        {name63, "x", 0, {"s:x"}},
        {name63 + "N", "x", ARGS_BAD_TEMPLATE, {"KEPT"}},
        {items32, "", 0, {}},
        {items33, "", ARGS_BAD_TEMPLATE, {}},
        {"S/F", std::string(510, 'x'), 0, {"s:" + std::string(510, 'x')}},
        {"S/F", std::string(511, 'x'), ARGS_LINE_TOO_LONG, {"KEPT"}},
        {"X/M", words64, 0, {all64}},
        {"X/M", words65, ARGS_LINE_TOO_LONG, {"KEPT"}},
    };
    for (const Case &c : limits) run_case(c);
}

TEST(ReadArgs, TemplateReadUpTo255Characters) {
    Machine *m = system_up();
    std::string templ;
    for (int i = 0; i < 28; i++) templ += "NAME" + std::to_string(10 + i) + "/S,";
    templ += "Q/S/X"; // the bad modifier lies past the 255th character
    put_string(TEMPLATE, templ);
    put_string(LINE, "");
    uint32_t code = 1;
    EXPECT_NE(hle_args_read(m, TEMPLATE, ARRAY, 0, LINE, ALL, &code), 0u);
    EXPECT_EQ(code, 0u);
}

// The block: its size first, the inner RDArgs when the caller gave none, the data after it.
TEST(ReadArgs, ResultBlockLayout) {
    Machine *m = system_up();
    uint32_t code;
    put_string(TEMPLATE, "FROM/A,TO/A,FILES/M,N/N");
    put_string(LINE, "abc defgh 1 22 N=7");
    uint32_t inner = hle_args_read(m, TEMPLATE, ARRAY, 0, LINE, ALL, &code);
    ASSERT_NE(inner, 0u);
    uint32_t block = inner - 4;
    EXPECT_EQ(r32(inner + RDA_DALIST), block);
    // FROM 4, TO 8, FILES its array of 3 pointers and two 4-byte strings, N 4.
    EXPECT_EQ(r32(block), 4u + 32 + 4 + 8 + (12 + 4 + 4) + 4);
    EXPECT_EQ(r32(ARRAY), block + 36);
    EXPECT_EQ(r32(ARRAY + 4), block + 40);
    EXPECT_EQ(r32(ARRAY + 8), block + 48);
    EXPECT_EQ(r32(block + 48), block + 60);
    EXPECT_EQ(r32(block + 52), block + 64);
    EXPECT_EQ(r32(block + 56), 0u);
    EXPECT_EQ(r32(ARRAY + 12), block + 68);
    EXPECT_EQ(r32(block + 68), 7u);
    hle_args_free(m, inner);
    EXPECT_EQ(r32(inner + RDA_DALIST), 0u);

    // With the caller's RDArgs: no inner one, and the empty template's block is 4 bytes.
    put_string(TEMPLATE, "");
    put_string(LINE, "");
    EXPECT_EQ(hle_args_read(m, TEMPLATE, ARRAY, RDARGS, LINE, ALL, &code), RDARGS);
    block = r32(RDARGS + RDA_DALIST);
    EXPECT_EQ(r32(block), 4u);
    hle_args_free(m, RDARGS);
    EXPECT_EQ(r32(RDARGS + RDA_DALIST), 0u);
    EXPECT_EQ(probe(m), block); // the block's memory is free again
    hle_args_free(m, RDARGS);        // already freed: nothing happens
    hle_args_free(m, 0);
    EXPECT_FALSE(m->fatal) << m->fatal_text;

    inner = hle_args_read(m, TEMPLATE, ARRAY, 0, LINE, ALL, &code);
    EXPECT_EQ(r32(inner - 4), 36u);
    hle_args_free(m, inner);
}

// The caller's CSource replaces the CLI line; cs_CurChr past cs_Length gives an empty line, and
// the CLI string is read only up to its length.
TEST(ReadArgs, Sources) {
    Machine *m = system_up();
    uint32_t code;
    put_string(TEMPLATE, "A,B");
    put_string(LINE, "cli words");
    put_string(0x2400, "..x y z");
    struct {
        uint32_t buffer, length, current, cli_args, cli_length;
        const char *a, *b;
    } const sources[] = {
        {0x2400, 5, 2, LINE, ALL, "s:x", "s:y"}, // "x y" of "..x y z"
        {0x2400, 2, 5, LINE, ALL, "KEPT", "KEPT"},
        {0, 0, 0, LINE, ALL, "s:cli", "s:words"}, // no buffer: the CLI line
        {0, 0, 0, LINE, 5, "s:cli", "s:w"},
        {0, 0, 0, 0, ALL, "KEPT", "KEPT"},         // no command running
    };
    for (const auto &s : sources) {
        mem_write32(m, ARRAY, KEPT);
        mem_write32(m, ARRAY + 4, KEPT);
        mem_write32(m, RDARGS + RDA_CS_BUFFER, s.buffer);
        mem_write32(m, RDARGS + RDA_CS_LENGTH, s.length);
        mem_write32(m, RDARGS + RDA_CS_CURCHR, s.current);
        ASSERT_EQ(hle_args_read(m, TEMPLATE, ARRAY, RDARGS, s.cli_args, s.cli_length, &code), RDARGS);
        EXPECT_EQ(slot_text(r32(ARRAY), s.a), s.a);
        EXPECT_EQ(slot_text(r32(ARRAY + 4), s.b), s.b);
        hle_args_free(m, RDARGS);
    }
    // A null template, and no result array for a template with items.
    EXPECT_EQ(hle_args_read(m, 0, ARRAY, 0, LINE, ALL, &code), 0u);
    EXPECT_EQ(code, ARGS_BAD_TEMPLATE);
    EXPECT_EQ(hle_args_read(m, TEMPLATE, 0, 0, LINE, ALL, &code), 0u);
    EXPECT_EQ(code, ARGS_BAD_TEMPLATE);
}

TEST(ReadArgs, NoFreeStore) {
    Machine *m = system_up();
    put_string(TEMPLATE, "A");
    put_string(LINE, "word");
    std::vector<std::pair<uint32_t, uint32_t>> taken;
    for (uint32_t size = 0x100000; size >= 8; size /= 2)
        while (uint32_t p = hle_alloc(m, size, MEMF_PUBLIC, 0)) taken.emplace_back(p, size);
    uint32_t code;
    mem_write32(m, ARRAY, KEPT);
    EXPECT_EQ(hle_args_read(m, TEMPLATE, ARRAY, 0, LINE, ALL, &code), 0u);
    EXPECT_EQ(code, ARGS_NO_FREE_STORE);
    EXPECT_EQ(r32(ARRAY), KEPT);
    for (auto [p, size] : taken) hle_free(m, p, size);
    EXPECT_FALSE(m->fatal) << m->fatal_text;
}

TEST(ReadArgs, LoneQuestionMarkStopsTheMachine) {
    Machine *m = system_up();
    put_string(TEMPLATE, "FROM/A");
    put_string(LINE, " ? ");
    uint32_t code;
    EXPECT_EQ(hle_args_read(m, TEMPLATE, ARRAY, 0, LINE, ALL, &code), 0u);
    ASSERT_TRUE(m->fatal);
    EXPECT_STREQ(m->fatal_text,
                 "dos: ReadArgs(\"FROM/A\") was asked for help (\"?\"), which prompts on the console");

    m = system_up(); // a quoted "?" is an ordinary word
    put_string(TEMPLATE, "FROM/A");
    put_string(LINE, "\"?\"");
    EXPECT_NE(hle_args_read(m, TEMPLATE, ARRAY, 0, LINE, ALL, &code), 0u);
    EXPECT_EQ(amiga_string(r32(ARRAY)), "?");
    EXPECT_FALSE(m->fatal);
}

// A 68k command calls ReadArgs, FreeArgs and IoErr through dos's vectors; the host answers them
// as dos does (D1-D3 in, D0 out and copied to D1, the code kept for IoErr) and exec's calls go to
// the dispatcher.
TEST(ReadArgs, CalledFromA68kCommand) {
    Machine *m = system_up();
    load_program(m, "readargs", 0x1000, 0x1000);
    put_string(LINE, "a b c TO=d quiet");
    m->cpu.sr = 0x2700;
    m->cpu.a[7] = HLE_BOOT_STACK;
    m->cpu.sp_other = HLE_SYS_STACK_UPPER;
    m->cpu.pc = 0x1000;
    auto vector = [&](uint32_t lvo) { return r32(HLE_DOS_BASE - lvo + 2); };
    uint32_t io_err = 0, calls = 0;
    for (int steps = 0; steps < 1000 && !m->fatal && r32(DONE) != 0xD0E; steps++) {
        interp_run(m, 10000, ~0ull);
        Cpu &c = m->cpu;
        if (c.pc == vector(798)) {
            uint32_t code;
            c.d[0] = c.d[1] = hle_args_read(m, c.d[1], c.d[2], c.d[3], LINE, ALL, &code);
            if (!c.d[0]) io_err = code;
            calls++;
            hle_rts(m);
        } else if (c.pc == vector(858)) {
            hle_args_free(m, c.d[1]);
            hle_rts(m);
        } else if (c.pc == vector(132)) {
            c.d[0] = c.d[1] = io_err;
            hle_rts(m);
        } else if (c.pc >= 0xF00000 && c.pc < 0xF20000) {
            hle_dispatch(m);
        }
    }
    EXPECT_FALSE(m->fatal) << m->fatal_text;
    ASSERT_EQ(r32(DONE), 0xD0Eu);
    EXPECT_EQ(r32(FAILED), 0u);
    EXPECT_EQ(calls, 3u);
    EXPECT_NE(r32(RESULTS), 0u);
}
