// mkadf_test.cpp - mkadf's images read back by Debian's unadf and by mkadf's own reader:
// listings, byte-exact contents, extension blocks, deep folders, shared hash chains, boot
// blocks, and the inputs it must refuse.
#include "adf.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

namespace {

using Tree = std::map<std::string, Bytes>; // path on the volume -> contents

Bytes pattern(size_t size, uint32_t seed) {
    Bytes bytes(size);
    for (uint8_t &b : bytes) {
        seed = seed * 1103515245 + 12345;
        b = uint8_t(seed >> 16);
    }
    return bytes;
}

void write_tree(const std::string &folder, const Tree &tree) {
    for (const auto &[path, data] : tree) write_bytes(folder + "/" + path, data);
}

// Three names that share one hash chain.
std::vector<std::string> chained_names() {
    std::vector<std::string> names;
    uint32_t slot = adf_hash("Chain0");
    for (int i = 0; names.size() < 3; ++i)
        if (adf_hash("Chain" + std::to_string(i)) == slot) names.push_back("Chain" + std::to_string(i));
    return names;
}

// Sizes around the OFS (488) and FFS (512) block, exactly 72 OFS blocks (no extension block),
// one more, and enough for five extension blocks; a folder seven levels deep, names sharing a
// hash chain, a name of the full 30 characters and one with a space.
Tree sample_tree() {
    Tree tree;
    const size_t sizes[] = {0, 1, 488, 489, 512, 513, 72 * 488, 72 * 488 + 1, 200000};
    for (size_t size : sizes) tree["C/Size" + std::to_string(size)] = pattern(size, uint32_t(size));
    tree["S/Startup-Sequence"] = {'C', '/', 'H', 'e', 'l', 'l', 'o', '\n'};
    tree["a/b/c/d/e/f/g/Deep"] = pattern(1000, 7);
    for (const std::string &name : chained_names()) tree[name] = pattern(100, uint32_t(name.size() + name.back()));
    tree[std::string(30, 'N')] = pattern(3, 3);
    tree["Read Me"] = pattern(10, 10);
    return tree;
}

// The folders on the way to every file, and the empty one added with --dir.
std::set<std::string> folders_of(const Tree &tree) {
    std::set<std::string> folders = {"Devs"};
    for (const auto &[path, data] : tree)
        for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
            folders.insert(path.substr(0, slash));
    return folders;
}

void expect_same_files(const std::string &folder, const Tree &tree, const std::set<std::string> &folders) {
    for (const auto &[path, data] : tree) EXPECT_EQ(read_bytes(folder + "/" + path), data) << path;
    for (const std::string &dir : folders) EXPECT_TRUE(std::filesystem::is_directory(folder + "/" + dir)) << dir;
}

uint32_t boot_checksum(const Bytes &image) {
    uint64_t sum = 0;
    for (size_t i = 0; i < 1024; i += 4) {
        sum += i == 4 ? 0 : tool_get32(image.data() + i);
        sum = (sum & 0xFFFFFFFF) + (sum >> 32);
    }
    return ~uint32_t(sum);
}

std::string mkadf(const std::string &args) { return std::string(MKADF) + " " + args; }

class MkadfRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(MkadfRoundTrip, ReadsBackByteForByte) {
    const bool ffs = GetParam();
    ScratchFolder scratch(ffs ? "ffs" : "ofs");
    const std::string &folder = scratch.path;
    const Tree tree = sample_tree();
    const std::set<std::string> folders = folders_of(tree);
    write_tree(folder + "/in", tree);
    const std::string image = folder + "/disk.adf";
    const std::string build = mkadf("-o " + image + (ffs ? " --ffs" : "") +
                                    " --volume 'Test Disk' --date '2001-02-03 04:05:06' --dir Devs " + folder + "/in");
    CommandResult made = run_command(build);
    ASSERT_EQ(made.status, 0) << made.output;
    const Bytes bytes = read_bytes(image);
    ASSERT_EQ(bytes.size(), 901120u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), std::string("DOS") + char(ffs));
    EXPECT_EQ(tool_get32(bytes.data() + 8), 880u);
    EXPECT_EQ(tool_get32(bytes.data() + 4), boot_checksum(bytes));

    // A second build is identical: no host time or order leaks in.
    ASSERT_EQ(run_command(build).status, 0);
    EXPECT_EQ(read_bytes(image), bytes);

    if (std::string(UNADF).empty()) {
        GTEST_SKIP() << "unadf is not installed; skipped the check against it";
    }
    // unadf -lr: "SIZE  YYYY/MM/DD  H:MM:SS  PATH" for files, no size and a trailing '/' for folders.
    CommandResult listing = run_command(std::string(UNADF) + " -lr " + image);
    ASSERT_EQ(listing.status, 0) << listing.output;
    EXPECT_NE(listing.output.find("\"Test Disk\""), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find(ffs ? "FFS" : "OFS"), std::string::npos) << listing.output;
    Tree listed;
    std::set<std::string> listed_folders;
    std::istringstream lines(listing.output);
    const std::string stamp = "2001/02/03   4:05:06  ";
    for (std::string text; std::getline(lines, text);) {
        size_t at = text.find(stamp);
        if (at == std::string::npos) continue;
        std::string path = text.substr(at + stamp.size());
        if (path.back() == '/')
            listed_folders.insert(path.substr(0, path.size() - 1));
        else
            listed[path] = Bytes(std::stoul(text.substr(0, at)));
    }
    EXPECT_EQ(listed_folders, folders);
    ASSERT_EQ(listed.size(), tree.size());
    for (const auto &[path, data] : tree) EXPECT_EQ(listed[path].size(), data.size()) << path;

    // unadf extracts every file but the empty ones: ADFlib reads block 0 as the first data block
    // of an empty file and warns about it. It also adds the boot block's carries with the host's
    // ULONG_MAX, so on a 64-bit host it calls a correct checksum wrong whenever the sum carries;
    // that warning is no finding either. Any other warning (entry, data or bitmap blocks) is.
    Tree nonempty;
    std::string names;
    for (const auto &[path, data] : tree)
        if (!data.empty()) nonempty[path] = data, names += " " + quoted(path);
    CommandResult extracted = run_command("cd " + folder + " && mkdir unadf && " + UNADF + " disk.adf" + names + " -d unadf");
    ASSERT_EQ(extracted.status, 0) << extracted.output;
    std::string warnings = extracted.output + listing.output;
    const std::string boot_warning = "Warning <adfReadBootBlock : incorrect checksum>";
    for (size_t at; (at = warnings.find(boot_warning)) != std::string::npos;) warnings.erase(at, boot_warning.size());
    EXPECT_EQ(warnings.find("Warning"), std::string::npos) << warnings;
    expect_same_files(folder + "/unadf", nonempty, {});

    CommandResult own = run_command(mkadf("--extract " + image + " " + folder + "/own"));
    ASSERT_EQ(own.status, 0) << own.output;
    expect_same_files(folder + "/own", tree, folders);
    CommandResult listed_own = run_command(mkadf("--list " + image));
    EXPECT_NE(listed_own.output.find("    200000  C/Size200000\n"), std::string::npos) << listed_own.output;
    EXPECT_NE(listed_own.output.find("     (dir)  a/b/c/d/e/f/g\n"), std::string::npos) << listed_own.output;
}

INSTANTIATE_TEST_SUITE_P(FileSystems, MkadfRoundTrip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &file_system) { return file_system.param ? "FFS" : "OFS"; });

// The standard boot code, a piece of code placed after the DOS header, and a whole block.
TEST(Mkadf, BootBlockIsWrittenWithItsChecksum) {
    ScratchFolder scratch("boot");
    const std::string &folder = scratch.path;
    Bytes whole(1024, 0x11);
    whole[0] = 'D', whole[1] = 'O', whole[2] = 'S', whole[3] = 1;
    write_bytes(folder + "/whole", whole);
    write_bytes(folder + "/code", {0x70, 0x00, 0x4E, 0x75});
    struct Case {
        std::string args;
        size_t offset;
        Bytes expected;
    };
    const Case cases[] = {
        {"", 12, {0x43, 0xFA}}, // lea dos_name(pc),a1
        {"--bootblock " + folder + "/code", 12, {0x70, 0x00, 0x4E, 0x75, 0x00}},
        {"--ffs --bootblock " + folder + "/whole", 0, {'D', 'O', 'S', 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        CommandResult result = run_command(mkadf("-o " + folder + "/disk.adf " + c.args));
        ASSERT_EQ(result.status, 0) << result.output;
        Bytes image = read_bytes(folder + "/disk.adf");
        EXPECT_EQ(Bytes(image.begin() + long(c.offset), image.begin() + long(c.offset + c.expected.size())), c.expected);
        EXPECT_EQ(tool_get32(image.data() + 4), boot_checksum(image));
        EXPECT_EQ(run_command(mkadf("--list " + folder + "/disk.adf")).status, 0);
    }
}

// Each refusal names what is wrong and where it came from, and leaves no image behind.
TEST(Mkadf, RefusesWhatAnAmigaDiskCannotHold) {
    struct Case {
        const char *what;
        Tree tree;
        std::string args;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"too big", {{"Big", Bytes(860000)}}, "", {"need 1788 blocks", "1756"}},
        {"long name", {{std::string(31, 'x'), {1}}}, "", {std::string(31, 'x'), "31 characters"}},
        {"colon", {{"a:b", {1}}}, "", {"in/a:b", "0x3A"}},
        {"case clash", {{"S/ReadMe", {1}}, {"S/README", {2}}}, "", {"'ReadMe'", "'README'", "ignore case"}},
        {"long volume name", {}, "--volume " + std::string(31, 'v'), {"volume name", "31 characters"}},
        {"file over folder", {{"S", {1}}}, "--file S/x=/dev/null", {"'S' is a file"}},
        {"odd boot block", {{"boot", Bytes(1020)}}, "--bootblock BOOT", {"1020 bytes"}},
        {"boot block of the other system", {{"boot", Bytes{'D', 'O', 'S', 0}}}, "--ffs --bootblock BOOT", {"/boot: ", "FFS"}},
        {"bad date", {}, "--date 1977-12-31", {"--date"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch("refusal");
        const std::string &folder = scratch.path;
        Tree tree = c.tree;
        std::string args = c.args;
        if (tree.count("boot")) {
            Bytes boot = tree["boot"];
            if (boot.size() == 4) boot.resize(1024);
            write_bytes(folder + "/boot", boot);
            tree.erase("boot");
            args.replace(args.find("BOOT"), 4, folder + "/boot");
        }
        write_tree(folder + "/in", tree);
        std::filesystem::create_directories(folder + "/in");
        const std::string image = folder + "/disk.adf";
        write_bytes(image, {1});
        CommandResult result = run_command(mkadf("-o " + image + " " + args + " " + folder + "/in"));
        EXPECT_NE(result.status, 0);
        for (const std::string &part : c.expected) EXPECT_NE(result.output.find(part), std::string::npos) << result.output;
        EXPECT_FALSE(std::filesystem::exists(image));
    }
}

} // namespace
