// kit_test.cpp - the kit's example as add_amiga_program and add_amiga_disk build it: the hunks
// the loader will see, and the disk that carries the program.
#include "hunk_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// The code hunk opens with the startup code, and every RELOC32 entry patches a longword inside
// its hunk with an offset inside the hunk it names.
TEST(Kit, ProgramStartsWithTheStartupCode) {
    const Bytes program = read_bytes(HELLO);
    hunk_file::File file;
    ASSERT_EQ(hunk_file::parse(program, file), "");
    ASSERT_EQ(file.segments.size(), 1u);
    const auto &hunks = file.segments[0].hunks;
    ASSERT_GE(hunks.size(), 2u);
    EXPECT_EQ(hunks[0].block, hunk_file::CODE);
    const Bytes movem_saving_d2_to_a6 = {0x48, 0xE7, 0x3F, 0x3E};
    EXPECT_EQ(Bytes(hunks[0].contents.begin(), hunks[0].contents.begin() + 4), movem_saving_d2_to_a6);
    size_t relocations = 0;
    for (const hunk_file::Hunk &h : hunks)
        for (const auto &[target, offsets] : h.relocs) {
            ASSERT_LT(target, hunks.size());
            for (uint32_t offset : offsets) {
                ASSERT_LE(offset + 4, h.contents.size());
                EXPECT_LT(tool_get32(h.contents.data() + offset), hunks[target].contents.size());
                ++relocations;
            }
        }
    EXPECT_GT(relocations, 0u);
}

TEST(Kit, DiskCarriesTheProgram) {
    CommandResult listing = run_command(std::string(MKADF) + " --list " + HELLO_DISK);
    ASSERT_EQ(listing.status, 0) << listing.output;
    const std::string size = std::to_string(read_bytes(HELLO).size());
    const std::string lines[] = {"Volume Hello (OFS)", "  " + size + "  C/hello\n", "  S/Startup-Sequence\n",
                                 "(dir)  Devs\n",      "(dir)  L\n",              "(dir)  Libs\n"};
    for (const std::string &line : lines) EXPECT_NE(listing.output.find(line), std::string::npos) << line << listing.output;
    if (std::string(UNADF).empty()) GTEST_SKIP() << "unadf is not installed; skipped the check against it";
    ScratchFolder scratch("kit");
    CommandResult extracted = run_command(std::string(UNADF) + " " + HELLO_DISK + " C/hello -d " + scratch.path);
    ASSERT_EQ(extracted.status, 0) << extracted.output;
    EXPECT_EQ(read_bytes(scratch.path + "/C/hello"), read_bytes(HELLO));
}

} // namespace
