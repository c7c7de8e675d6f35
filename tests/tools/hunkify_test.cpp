// hunkify_test.cpp - hunkify against the cross linker: a program's words once relocated, the
// relocations it must refuse, chip memory marks, symbols and the overlay layout the loader reads.
#include "hunk_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

const std::string fixtures = FIXTURES;

// Runs hunkify with args and an output file; returns its result and the file's hunks.
CommandResult hunkify(const std::string &args, hunk_file::File &file) {
    ScratchFolder scratch("hunkify");
    std::string output = scratch.path + "/out";
    CommandResult result = run_command(std::string(HUNKIFY) + " " + args + " -o " + output);
    if (result.status == 0) {
        std::string err = hunk_file::parse(read_bytes(output), file);
        EXPECT_EQ(err, "");
    }
    return result;
}

hunk_file::File hunkify_ok(const std::string &args) {
    hunk_file::File file;
    CommandResult result = hunkify(args, file);
    EXPECT_EQ(result.status, 0) << result.output;
    return file;
}

Bytes padded(Bytes bytes) {
    bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
    return bytes;
}

// The same object as it leaves the assembler, after ld -r and after a final link with
// --emit-relocs: loaded at 0x10000, 0x20000 and 0x30000, its code and data must hold what the
// linker put there when it placed the object's sections at those addresses itself.
TEST(Hunkify, RelocatedWordsMatchTheLinker) {
    const std::map<uint32_t, uint32_t> bases = {{0, 0x10000}, {1, 0x20000}, {2, 0x30000}};
    struct Case {
        const char *input, *oracle;
    };
    const Case cases[] = {{"reloc.o", "reloc"}, {"reloc_r.o", "reloc_r"}, {"reloc_exec.elf", "reloc"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        hunk_file::File file = hunkify_ok(fixtures + "/" + c.input);
        ASSERT_EQ(file.segments.size(), 1u);
        const hunk_file::Segment &seg = file.segments[0];
        EXPECT_EQ(seg.table_size, 3u);
        ASSERT_EQ(seg.hunks.size(), 3u);
        EXPECT_EQ(seg.hunks[0].block, hunk_file::CODE);
        EXPECT_EQ(seg.hunks[1].block, hunk_file::DATA);
        EXPECT_EQ(seg.hunks[2].block, hunk_file::BSS);
        for (const hunk_file::Hunk &h : seg.hunks) EXPECT_EQ(h.header_size * 4, h.contents.size());
        const std::string oracle = fixtures + "/" + c.oracle;
        EXPECT_EQ(hunk_file::relocated(seg.hunks[0], bases), padded(read_bytes(oracle + ".text")));
        EXPECT_EQ(hunk_file::relocated(seg.hunks[1], bases), padded(read_bytes(oracle + ".data")));
        EXPECT_EQ(seg.hunks[2].contents.size(), 64u);
    }
}

// Each refusal names the file, the relocation type, the symbol and the place, and leaves no
// output behind, not even the one an earlier run wrote.
TEST(Hunkify, RefusesWhatTheLoaderCannotRelocate) {
    struct Case {
        std::string input;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"bad_abs16.o", {"R_68K_16", "'counter'", ".text+0x2", "16-bit"}},
        {"bad_pc16.o", {"R_68K_PC16", "'counter'", ".text+0x2", "from hunk 0 to hunk 1"}},
        {"bad_undef.o", {"R_68K_32", "'missing_function'", ".text+0x2", "undefined"}},
        {"reloc.text", {"not an ELF file"}},
        {"absent.o", {"No such file"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        ScratchFolder scratch("refusal");
        std::string output = scratch.path + "/out";
        write_bytes(output, {1, 2, 3, 4});
        CommandResult result = run_command(std::string(HUNKIFY) + " " + fixtures + "/" + c.input + " -o " + output);
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.output.find(c.input + ": "), std::string::npos) << result.output;
        for (const std::string &part : c.expected) EXPECT_NE(result.output.find(part), std::string::npos) << result.output;
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// HUNKF_CHIP goes into both the header's size longword and the block identifier of the hunks
// asked for, and nowhere else.
TEST(Hunkify, ChipMarksTheHunksAskedFor) {
    struct Case {
        const char *option;
        bool chip[3]; // code, data, BSS
    };
    const Case cases[] = {{"--chip", {true, true, true}}, {"--chip=data", {false, true, false}},
                          {"--chip=code,bss", {true, false, true}}, {"", {false, false, false}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        hunk_file::File file = hunkify_ok(std::string(c.option) + " " + fixtures + "/reloc.o");
        ASSERT_EQ(file.segments.size(), 1u);
        ASSERT_EQ(file.segments[0].hunks.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const hunk_file::Hunk &h = file.segments[0].hunks[size_t(i)];
            uint32_t bits = c.chip[i] ? uint32_t(hunk_file::CHIP) : 0;
            EXPECT_EQ(h.header_size & hunk_file::MEMORY_BITS, bits) << "hunk " << i;
            EXPECT_EQ(h.block_bits, bits) << "hunk " << i;
        }
    }
}

// Symbols carry their offset in the hunk they ended in, sections merged into one hunk included.
TEST(Hunkify, SymbolsGiveOffsetsInTheirHunk) {
    hunk_file::File file = hunkify_ok("--symbols " + fixtures + "/reloc.o");
    ASSERT_EQ(file.segments.size(), 1u);
    const auto &hunks = file.segments[0].hunks;
    ASSERT_EQ(hunks.size(), 3u);
    const std::map<std::string, uint32_t> code = {{"_start", 0}, {"helper", 42}};
    const std::map<std::string, uint32_t> data = {{"counter", 0}, {"table", 4}, {"message", 22}};
    const std::map<std::string, uint32_t> bss = {{"buffer", 0}};
    EXPECT_EQ(hunks[0].symbols, code);
    EXPECT_EQ(hunks[1].symbols, data);
    EXPECT_EQ(hunks[2].symbols, bss);
}

uint32_t long_at(const Bytes &bytes, uint32_t offset) { return tool_get32(bytes.data() + offset); }

// A root, a node of level 1 with a child of level 2, and a second node of level 1: the file the
// loader and an overlay manager walk, with every hunk loaded at its own base.
TEST(Hunkify, OverlaidProgramHasTheLoadersLayout) {
    hunk_file::File file = hunkify_ok("--symbols " + fixtures + "/ov_root.o --node " + fixtures + "/ov_a.o --node " +
                                      fixtures + "/ov_b.o@2 --node " + fixtures + "/ov_c.o");
    const auto &segs = file.segments;
    ASSERT_EQ(segs.size(), 4u);
    struct Expected {
        uint32_t first, last, end;
    };
    const Expected layout[] = {{0, 1, hunk_file::OVERLAY}, {2, 2, hunk_file::BREAK}, {3, 4, hunk_file::BREAK},
                               {5, 5, hunk_file::BREAK}};
    for (size_t i = 0; i < segs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segs[i].table_size, 6u);
        EXPECT_EQ(segs[i].first, layout[i].first);
        EXPECT_EQ(segs[i].last, layout[i].last);
        EXPECT_EQ(segs[i].end, layout[i].end);
    }
    for (uint32_t offset = 8; offset < 24; offset += 4) EXPECT_EQ(long_at(segs[0].hunks[0].contents, offset), 0u);

    // M + 2 with M = 2, three zeros, then one entry per global symbol of each node.
    const std::vector<uint32_t> &table = file.overlay_table;
    ASSERT_EQ(table.size(), 4u + 4 * 8);
    EXPECT_EQ(std::vector<uint32_t>(table.begin(), table.begin() + 4), (std::vector<uint32_t>{4, 0, 0, 0}));
    struct Entry {
        const char *symbol;
        size_t node;
        uint32_t level, ordinate, symbol_hunk;
    };
    const Entry entries[] = {{"a_entry", 1, 1, 1, 2}, {"a_helper", 1, 1, 1, 2}, {"b_entry", 2, 2, 1, 3},
                             {"c_entry", 3, 1, 2, 5}};
    for (size_t i = 0; i < 4; ++i) {
        const Entry &e = entries[i];
        SCOPED_TRACE(e.symbol);
        const uint32_t *entry = table.data() + 4 + 8 * i;
        const hunk_file::Segment &node = segs[e.node];
        EXPECT_EQ(entry[0], node.offset);
        EXPECT_EQ(entry[1], 0u);
        EXPECT_EQ(entry[2], 0u);
        EXPECT_EQ(entry[3], e.level);
        EXPECT_EQ(entry[4], e.ordinate);
        EXPECT_EQ(entry[5], node.first);
        EXPECT_EQ(entry[6], e.symbol_hunk);
        EXPECT_EQ(entry[7], node.hunks[e.symbol_hunk - node.first].symbols.at(e.symbol));
    }

    // Nodes reach the root and the node above them through RELOC32 entries.
    std::map<uint32_t, uint32_t> bases;
    std::map<uint32_t, const hunk_file::Hunk *> hunks;
    for (const hunk_file::Segment &seg : segs)
        for (uint32_t slot = seg.first; slot <= seg.last; ++slot) {
            bases[slot] = 0x100000 * (slot + 1);
            hunks[slot] = &seg.hunks[slot - seg.first];
        }
    auto address = [&](uint32_t slot, const char *symbol) { return bases[slot] + hunks[slot]->symbols.at(symbol); };
    Bytes a = hunk_file::relocated(*hunks[2], bases), b = hunk_file::relocated(*hunks[3], bases);
    Bytes b_data = hunk_file::relocated(*hunks[4], bases);
    EXPECT_EQ(long_at(a, hunks[2]->symbols.at("a_entry") + 2), address(0, "root_function"));
    EXPECT_EQ(long_at(a, hunks[2]->symbols.at("a_entry") + 8), address(1, "root_data"));
    EXPECT_EQ(long_at(b, 2), address(2, "a_helper"));
    EXPECT_EQ(long_at(b, 8), address(1, "root_data") + 4);
    EXPECT_EQ(long_at(b_data, 0), address(3, "b_entry"));
}

TEST(Hunkify, RefusesOverlaysTheLoaderCannotServe) {
    struct Case {
        std::string args;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"ov_root.o --node FIX/ov_a.o --node FIX/ov_sibling.o", {"ov_sibling.o: ", "'a_helper'", "undefined"}},
        {"ov_short.o --node FIX/ov_c.o", {"ov_short.o: ", "2 bytes long", "8-23"}},
        {"ov_root.o --node FIX/ov_a.o --node FIX/ov_b.o@3", {"ov_b.o: ", "level 3"}},
        {"ov_a.o", {"ov_a.o: ", "undefined"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        std::string args = fixtures + "/" + c.args;
        for (size_t at; (at = args.find("FIX/")) != std::string::npos;) args.replace(at, 3, fixtures);
        hunk_file::File file;
        CommandResult result = hunkify(args, file);
        EXPECT_NE(result.status, 0);
        for (const std::string &part : c.expected) EXPECT_NE(result.output.find(part), std::string::npos) << result.output;
    }
}

} // namespace
