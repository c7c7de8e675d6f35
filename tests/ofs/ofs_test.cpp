// ofs_test.cpp - the OFS/FFS volume reader: mkadf's volumes read entry by entry and byte by byte
// against Debian's unadf, the rules for damaged volumes on hand-corrupted images, writes checked
// by mkadf's verifying reader, and random damage that must never take the reader outside the
// image (run under ASan, with images allocated at their exact size).
#include "adf.h"
#include "hle_ofs.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

constexpr uint32_t BLOCK = 512, BLOCKS = 1760;
// Block fields the tests damage.
constexpr uint32_t TYPE = 0, HIGH_SEQ = 8, DATA_SIZE = 12, TABLE = 24, TABLE_LAST = 308, BM_FLAG = 312,
                   BM_PAGES = 316, BYTE_SIZE = 324, COMMENT = 328, NAME = 432, HASH_CHAIN = 496,
                   EXTENSION = 504, SEC_TYPE = 508;

uint32_t get32(const Bytes &image, uint32_t block, uint32_t offset) {
    return tool_get32(image.data() + block * BLOCK + offset);
}
void put32(Bytes &image, uint32_t block, uint32_t offset, uint32_t v) {
    tool_put32(image.data() + block * BLOCK + offset, v);
}

Bytes pattern(size_t size, uint32_t seed) {
    Bytes bytes(size);
    std::mt19937 random(seed);
    for (uint8_t &b : bytes) b = uint8_t(random());
    return bytes;
}

// Names sharing one hash slot, by the tools' own hash.
std::vector<std::string> chained_names(size_t count) {
    std::vector<std::string> names;
    uint32_t slot = adf_hash("Chain0");
    for (int i = 0; names.size() < count; ++i)
        if (adf_hash("Chain" + std::to_string(i)) == slot) names.push_back("Chain" + std::to_string(i));
    return names;
}

// The header block of a "/"-separated path, looked up component by component from the root.
uint32_t resolve(const Bytes &image, const std::string &path) {
    uint32_t block = OFS_ROOT;
    std::istringstream parts(path);
    for (std::string part; block != OFS_NONE && std::getline(parts, part, '/');)
        block = hle_ofs_lookup(image.data(), block, part.c_str());
    return block;
}

Bytes read_file(const Bytes &image, uint32_t header, uint32_t size) {
    Bytes data(size);
    data.resize(hle_ofs_read(image.data(), header, 0, data.data(), size));
    return data;
}

// Every entry below a directory (path -> header block), walking the hash tables and chains the
// test's own way. Each block is visited once, so damaged links cannot make it loop.
void walk(const Bytes &image, uint32_t dir, const std::string &prefix, std::map<std::string, uint32_t> &out,
          std::set<uint32_t> &seen) {
    for (uint32_t slot = 0; slot < 72; ++slot)
        for (uint32_t block = get32(image, dir, TABLE + 4 * slot); block >= 2 && block < BLOCKS;
             block = get32(image, block, HASH_CHAIN)) {
            OfsEntry entry;
            if (!seen.insert(block).second || hle_ofs_entry(image.data(), block, &entry) != 0) break;
            out[prefix + entry.name] = block;
            if (entry.type > 0) walk(image, block, prefix + entry.name + "/", out, seen);
        }
}

std::string date_text(uint32_t days, uint32_t minutes, uint32_t ticks) {
    using namespace std::chrono;
    year_month_day date{sys_days{year{1978} / 1 / 1} + std::chrono::days{days}};
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02u/%02u %u:%02u:%02u", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), minutes / 60, minutes % 60, ticks / 50);
    return text;
}

std::string upper_case(std::string text) {
    for (char &c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// ---- mkadf's volumes against unadf.

struct Listed {
    uint32_t block;
    bool dir;
    size_t size;
    std::string date;
};

class OfsAgainstUnadf : public ::testing::TestWithParam<bool> {};

TEST_P(OfsAgainstUnadf, SameEntriesBlocksDatesAndBytes) {
    const bool ffs = GetParam();
    const uint32_t per_block = ffs ? 512 : 488;
    ScratchFolder scratch(ffs ? "ofs_ffs" : "ofs_ofs");
    const std::string &folder = scratch.path;
    // Sizes around one data block of either system, a header's 72 blocks and one more (the first
    // extension block), several extension blocks; a path nine levels deep; names in one hash
    // chain; a name of the full 30 characters.
    std::map<std::string, Bytes> tree;
    for (size_t size : {0, 1, 487, 488, 489, 511, 512, 513, 72 * 488, 72 * 488 + 1, 72 * 512, 72 * 512 + 1, 150000})
        tree["Sizes/S" + std::to_string(size)] = pattern(size, uint32_t(size));
    tree["L1/L2/L3/L4/L5/L6/L7/L8/Deep.Data"] = pattern(2000, 9);
    for (const std::string &name : chained_names(3)) tree[name] = pattern(300, uint32_t(name.back()));
    tree[std::string(30, 'N')] = pattern(5, 5);
    tree["MixedCase.Name"] = pattern(600, 6);
    tree["Read Me"] = pattern(10, 10);
    for (const auto &[path, data] : tree) write_bytes(folder + "/in/" + path, data);
    const std::string image_path = folder + "/disk.adf";
    CommandResult made = run_command(std::string(MKADF) + " -o " + image_path + (ffs ? " --ffs" : "") +
                                     " --volume 'Compare Vol' --date '2021-07-15 13:45:30' --dir Empty/Inner " +
                                     folder + "/in");
    ASSERT_EQ(made.status, 0) << made.output;
    const Bytes image = read_bytes(image_path);
    ASSERT_EQ(image.size(), 901120u);

    char volume[32];
    ASSERT_EQ(hle_ofs_volume(image.data(), volume), 0u);
    uint32_t days, minutes, ticks;
    hle_ofs_volume_date(image.data(), &days, &minutes, &ticks);
    EXPECT_EQ(date_text(days, minutes, ticks), "2021/07/15 13:45:30");
    uint32_t total, used, bytes_per_block;
    ASSERT_EQ(hle_ofs_info(image.data(), &total, &used, &bytes_per_block), 0);
    AdfListing verified;
    std::string err;
    ASSERT_TRUE(adf_read(image, verified, err)) << err;
    EXPECT_EQ(total, 1758u);
    EXPECT_EQ(used, verified.used_blocks);
    EXPECT_EQ(bytes_per_block, per_block);

    if (std::string(UNADF).empty()) GTEST_SKIP() << "unadf is not installed; skipped the comparison with it";
    // unadf -lrs: "SIZE  YYYY/MM/DD  H:MM:SS  BLOCK  PATH", no size and a trailing '/' for folders.
    CommandResult listing = run_command(std::string(UNADF) + " -lrs " + image_path);
    ASSERT_EQ(listing.status, 0) << listing.output;
    EXPECT_NE(listing.output.find("\"" + std::string(volume) + "\" between"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find(ffs ? "]. FFS" : "]. OFS"), std::string::npos) << listing.output;
    std::map<std::string, Listed> listed;
    std::istringstream lines(listing.output);
    for (std::string text; std::getline(lines, text);) {
        std::istringstream words(text);
        std::string size, date, time, block, path;
        words >> size;
        if (size.find('/') != std::string::npos) date.swap(size);
        else words >> date;
        words >> time >> block;
        std::getline(words >> std::ws, path);
        if (date.size() != 10 || date[4] != '/' || time.find(':') == std::string::npos || path.empty() ||
            block.find_first_not_of("0123456789") != std::string::npos)
            continue;
        bool dir = path.back() == '/';
        if (dir) path.pop_back();
        listed[path] = {uint32_t(std::stoul(block)), dir, dir ? 0 : size_t(std::stoul(size)), date + " " + time};
    }
    ASSERT_EQ(listed.size(), tree.size() + 11); // the files, their 9 folders, Empty and Empty/Inner

    // Both ways: the reader's own walk finds exactly unadf's entries at the same blocks.
    std::map<std::string, uint32_t> walked, expected;
    std::set<uint32_t> seen;
    walk(image, OFS_ROOT, "", walked, seen);
    for (const auto &[path, entry] : listed) expected[path] = entry.block;
    EXPECT_EQ(walked, expected);

    std::string names;
    for (const auto &[path, data] : tree)
        if (!data.empty()) names += " " + quoted(path); // unadf does not extract empty files
    CommandResult extracted = run_command("cd " + folder + " && mkdir out && " + UNADF + " disk.adf" + names + " -d out");
    ASSERT_EQ(extracted.status, 0) << extracted.output;
    for (const auto &[path, entry] : listed) {
        SCOPED_TRACE(path);
        // Lookups ignore case.
        EXPECT_EQ(resolve(image, path), entry.block);
        EXPECT_EQ(resolve(image, upper_case(path)), entry.block);
        OfsEntry e;
        ASSERT_EQ(hle_ofs_entry(image.data(), entry.block, &e), 0);
        EXPECT_EQ(e.type > 0, entry.dir);
        EXPECT_EQ(e.size, entry.size);
        EXPECT_EQ(e.blocks, (entry.size + per_block - 1) / per_block);
        EXPECT_EQ(date_text(e.days, e.minutes, e.ticks), entry.date);
        EXPECT_EQ(path.substr(path.rfind('/') + 1), e.name);
        EXPECT_EQ(e.parent, path.find('/') == std::string::npos ? OFS_ROOT : resolve(image, path.substr(0, path.rfind('/'))));
        if (!entry.dir && entry.size) {
            EXPECT_EQ(read_file(image, entry.block, e.size), read_bytes(folder + "/out/" + path));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, OfsAgainstUnadf, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &fs) { return fs.param ? "FFS" : "OFS"; });

// ---- Hand-damaged volumes.

// A small volume built in memory: a file of 100 data blocks (one extension block), a small file,
// three names in one hash chain, and S/Startup-Sequence.
struct Volume {
    bool ffs;
    uint32_t per_block;
    Bytes image;
    std::vector<std::string> chain = chained_names(4); // the first three are on the volume
    Bytes big, small = pattern(1000, 2);

    explicit Volume(bool ffs_volume) : ffs(ffs_volume), per_block(ffs ? 512 : 488), big(pattern(100 * per_block, 1)) {
        AdfVolume v;
        v.name = "Damaged";
        v.ffs = ffs;
        auto file = [](const std::string &name, const Bytes &data) { return AdfNode{name, false, data, name, {}}; };
        v.root.children = {file("Big", big), file("Small", small), file(chain[0], {1}), file(chain[1], {2}),
                           file(chain[2], {3}),
                           AdfNode{"S", true, {}, "S", {file("Startup-Sequence", {'G', 'o', '\n'})}}};
        std::string err;
        EXPECT_TRUE(adf_build(v, image, err)) << err;
    }
    uint32_t header(const std::string &path) const { return resolve(image, path); }
    uint32_t data_block(const std::string &path, uint32_t k) const { return get32(image, header(path), TABLE_LAST - 4 * k); }
};

TEST(OfsDamage, LoopingHashChainEndsNotFound) {
    Volume v(false);
    const uint32_t a = v.header(v.chain[0]), b = v.header(v.chain[1]), c = v.header(v.chain[2]);
    ASSERT_EQ(get32(v.image, a, HASH_CHAIN), b);
    ASSERT_EQ(get32(v.image, b, HASH_CHAIN), c);
    put32(v.image, c, HASH_CHAIN, a); // a -> b -> c -> a
    EXPECT_EQ(hle_ofs_lookup(v.image.data(), OFS_ROOT, v.chain[3].c_str()), OFS_NONE);
    EXPECT_EQ(hle_ofs_lookup(v.image.data(), OFS_ROOT, v.chain[2].c_str()), c);
    put32(v.image, a, HASH_CHAIN, a); // a -> a
    EXPECT_EQ(hle_ofs_lookup(v.image.data(), OFS_ROOT, v.chain[3].c_str()), OFS_NONE);
    put32(v.image, a, HASH_CHAIN, 1760); // out of the disk
    EXPECT_EQ(hle_ofs_lookup(v.image.data(), OFS_ROOT, v.chain[1].c_str()), OFS_NONE);
    put32(v.image, a, HASH_CHAIN, b);
    put32(v.image, b, TYPE, 8); // a chain through a block that is no header ends there
    EXPECT_EQ(hle_ofs_lookup(v.image.data(), OFS_ROOT, v.chain[2].c_str()), OFS_NONE);
}

TEST(OfsDamage, LookupRefusesLongComponentsAndNonDirectories) {
    Volume v(true);
    const uint32_t small = v.header("Small");
    EXPECT_EQ(v.header("s"), v.header("S"));
    EXPECT_EQ(v.header("s/STARTUP-SEQUENCE"), v.header("S/Startup-Sequence"));
    EXPECT_EQ(hle_ofs_lookup(v.image.data(), 1760, "Small"), OFS_NONE);
    EXPECT_EQ(hle_ofs_lookup(v.image.data(), 1, "Small"), OFS_NONE);
    // A header renamed to 31 characters and hashed where that name belongs is still never found.
    const std::string long_name(31, 'Q');
    uint8_t *name = v.image.data() + small * BLOCK + NAME;
    name[0] = 31;
    std::memcpy(name + 1, long_name.data(), 31);
    put32(v.image, small, HASH_CHAIN, 0);
    put32(v.image, OFS_ROOT, TABLE + 4 * adf_hash(long_name), small);
    EXPECT_EQ(hle_ofs_lookup(v.image.data(), OFS_ROOT, long_name.c_str()), OFS_NONE);
    // A file header's table lists data blocks, not a hash table: nothing is found inside a file,
    // even where its table happens to name a header.
    const uint32_t big = v.header("Big");
    put32(v.image, big, TABLE + 4 * adf_hash("S"), v.header("S"));
    EXPECT_EQ(hle_ofs_lookup(v.image.data(), big, "S"), OFS_NONE);
}

TEST(OfsDamage, ExtensionOfTheWrongTypeEndsTheRead) {
    for (bool ffs : {false, true}) {
        SCOPED_TRACE(ffs ? "FFS" : "OFS");
        Volume v(ffs);
        const uint32_t big = v.header("Big"), extension = get32(v.image, big, EXTENSION);
        ASSERT_EQ(read_file(v.image, big, uint32_t(v.big.size())), v.big);
        const Bytes first72(v.big.begin(), v.big.begin() + 72 * v.per_block);
        const uint32_t breaks[][2] = {{extension, 8}, {big, 0}, {big, 1760}};
        for (const auto &[block, value] : breaks) {
            Bytes saved = v.image;
            put32(v.image, block, block == big ? EXTENSION : TYPE, value);
            EXPECT_EQ(read_file(v.image, big, uint32_t(v.big.size())), first72);
            v.image = saved;
        }
    }
}

TEST(OfsDamage, BrokenDataBlockEndsTheRead) {
    struct Case {
        const char *what;
        bool ffs;
        uint32_t field; // in data block 3, or in the header for HIGH_SEQ and TABLE_LAST
        uint32_t value;
        uint32_t expected; // bytes read
    };
    const Case cases[] = {
        {"OFS data block of another type", false, TYPE, 16, 3 * 488},
        {"OFS data size beyond 488", false, DATA_SIZE, 489, 3 * 488},
        {"OFS data block cut short", false, DATA_SIZE, 100, 3 * 488 + 100},
        {"pointer past the disk", false, TABLE_LAST, 1760, 3 * 488},
        {"pointer into the boot block", true, TABLE_LAST, 1, 3 * 512},
        {"high_seq below the block", true, HIGH_SEQ, 3, 3 * 512},
        {"OFS high_seq below the block", false, HIGH_SEQ, 3, 3 * 488},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Volume v(c.ffs);
        const uint32_t big = v.header("Big");
        if (c.field == TABLE_LAST) put32(v.image, big, TABLE_LAST - 4 * 3, c.value);
        else if (c.field == HIGH_SEQ) put32(v.image, big, HIGH_SEQ, c.value);
        else put32(v.image, v.data_block("Big", 3), c.field, c.value);
        const Bytes data = read_file(v.image, big, uint32_t(v.big.size()));
        EXPECT_EQ(data, Bytes(v.big.begin(), v.big.begin() + c.expected));
    }
}

// A file claiming 4 GB whose extension block links to itself: the data block index stops at the
// 1,758 blocks a floppy can hold, so the read ends there instead of walking on.
TEST(OfsDamage, LoopingExtensionChainIsBounded) {
    for (bool ffs : {false, true}) {
        SCOPED_TRACE(ffs ? "FFS" : "OFS");
        Volume v(ffs);
        const uint32_t big = v.header("Big"), extension = get32(v.image, big, EXTENSION), first = v.data_block("Big", 0);
        put32(v.image, big, BYTE_SIZE, 0xFFFFFFFF);
        put32(v.image, extension, EXTENSION, extension);
        put32(v.image, extension, HIGH_SEQ, 72);
        for (uint32_t k = 0; k < 72; ++k) put32(v.image, extension, TABLE_LAST - 4 * k, first);
        Bytes data(2u << 20);
        EXPECT_EQ(hle_ofs_read(v.image.data(), big, 0, data.data(), uint32_t(data.size())), 1758 * v.per_block);
        EXPECT_EQ(hle_ofs_read(v.image.data(), big, 2000 * v.per_block, data.data(), 100), 0u);
    }
}

TEST(OfsDamage, ByteThreeAndTheRootDecideTheVolume) {
    Volume v(false);
    struct Case {
        uint32_t block, offset, value;
        bool volume;
    };
    const Case cases[] = {
        {0, 0, 0x444F5300, true}, {0, 0, 0x444F5301, true}, {0, 0, 0x444F5302, false}, {0, 0, 0x444F5307, false},
        {0, 0, 0x444F5400, false}, {OFS_ROOT, TYPE, 8, false}, {OFS_ROOT, SEC_TYPE, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        Bytes image = v.image;
        put32(image, c.block, c.offset, c.value);
        char name[32];
        std::memset(name, 'X', sizeof name);
        EXPECT_EQ(hle_ofs_volume(image.data(), name), c.volume ? 0u : OFS_NONE);
        EXPECT_EQ(std::string(name, c.volume ? 8 : 32), c.volume ? std::string("Damaged\0", 8) : std::string(32, 'X'));
    }
}

TEST(OfsDamage, InfoNeedsTheBitmap) {
    Volume v(true);
    AdfListing verified;
    std::string err;
    ASSERT_TRUE(adf_read(v.image, verified, err)) << err;
    uint32_t total = 7, used = 7, bytes = 7;
    ASSERT_EQ(hle_ofs_info(v.image.data(), &total, &used, &bytes), 0);
    EXPECT_EQ(used, verified.used_blocks);
    EXPECT_EQ(bytes, 512u);
    const uint32_t breaks[][2] = {{BM_FLAG, 0}, {BM_PAGES, 1}, {BM_PAGES, 1760}, {BM_PAGES, 0xFFFFFFFF}};
    for (const auto &[field, value] : breaks) {
        Bytes image = v.image;
        put32(image, OFS_ROOT, field, value);
        EXPECT_EQ(hle_ofs_info(image.data(), &total, &used, &bytes), -1);
    }
    // Clearing a bitmap longword marks its free blocks used.
    const uint32_t bitmap = get32(v.image, OFS_ROOT, BM_PAGES), before = get32(v.image, bitmap, 4 + 4 * 10);
    put32(v.image, bitmap, 4 + 4 * 10, 0);
    ASSERT_EQ(hle_ofs_info(v.image.data(), &total, &used, &bytes), 0);
    EXPECT_EQ(used, verified.used_blocks + uint32_t(__builtin_popcount(before)));
}

// ---- Entries, reads and writes.

TEST(OfsEntries, FieldsAndCaps) {
    Volume v(false);
    const uint32_t small = v.header("Small");
    OfsEntry e;
    ASSERT_EQ(hle_ofs_entry(v.image.data(), small, &e), 0);
    EXPECT_LT(e.type, 0);
    EXPECT_EQ(e.size, 1000u);
    EXPECT_EQ(e.blocks, 3u);
    EXPECT_EQ(e.parent, OFS_ROOT);
    EXPECT_STREQ(e.name, "Small");
    EXPECT_STREQ(e.comment, "");
    ASSERT_EQ(hle_ofs_entry(v.image.data(), OFS_ROOT, &e), 0);
    EXPECT_EQ(e.type, 1);
    EXPECT_EQ(e.size, 0u);
    EXPECT_EQ(e.parent, 0u);
    EXPECT_STREQ(e.name, "Damaged");
    // Length bytes beyond the fields are cut to 31 and 79 characters.
    uint8_t *block = v.image.data() + small * BLOCK;
    block[NAME] = 200;
    std::memset(block + NAME + 1, 'n', 39);
    block[COMMENT] = 255;
    std::memset(block + COMMENT + 1, 'c', 91);
    ASSERT_EQ(hle_ofs_entry(v.image.data(), small, &e), 0);
    EXPECT_EQ(std::string(e.name), std::string(31, 'n'));
    EXPECT_EQ(std::string(e.comment), std::string(79, 'c'));
    // Not headers: the record stays untouched.
    for (uint32_t bad : {0u, 1u, 1760u, 0xFFFFFFFFu, v.data_block("Big", 0)}) {
        SCOPED_TRACE(bad);
        OfsEntry untouched, before;
        std::memset(&untouched, 0x5A, sizeof untouched);
        before = untouched;
        EXPECT_EQ(hle_ofs_entry(v.image.data(), bad, &untouched), -1);
        EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0);
    }
}

TEST(OfsEntries, BlocksRoundUpWithoutOverflow) {
    const uint32_t cases[][3] = {{0, 0, 0},        {488, 1, 1},   {489, 2, 1},       {512, 2, 1},
                                 {513, 2, 2},      {72 * 488 + 1, 73, 69},
                                 {0xFFFFFFFF, 8801163, 8388608}};
    for (bool ffs : {false, true}) {
        Volume v(ffs);
        const uint32_t small = v.header("Small");
        for (const auto &c : cases) {
            SCOPED_TRACE(c[0]);
            put32(v.image, small, BYTE_SIZE, c[0]);
            OfsEntry e;
            ASSERT_EQ(hle_ofs_entry(v.image.data(), small, &e), 0);
            EXPECT_EQ(e.size, c[0]);
            EXPECT_EQ(e.blocks, c[ffs ? 2 : 1]);
        }
    }
}

TEST(OfsFiles, ReadsStopAtTheEnd) {
    for (bool ffs : {false, true}) {
        SCOPED_TRACE(ffs ? "FFS" : "OFS");
        Volume v(ffs);
        const uint32_t small = v.header("Small"), size = uint32_t(v.small.size());
        uint8_t buffer[1000];
        EXPECT_EQ(hle_ofs_read(v.image.data(), small, size, buffer, 1000), 0u);
        EXPECT_EQ(hle_ofs_read(v.image.data(), small, size + 5, buffer, 1000), 0u);
        EXPECT_EQ(hle_ofs_read(v.image.data(), small, 0, buffer, 0), 0u);
        ASSERT_EQ(hle_ofs_read(v.image.data(), small, size - 10, buffer, 1000), 10u);
        EXPECT_EQ(Bytes(buffer, buffer + 10), Bytes(v.small.end() - 10, v.small.end()));
        // From the middle of a data block across the next one.
        ASSERT_EQ(hle_ofs_read(v.image.data(), small, 480, buffer, 300), 300u);
        EXPECT_EQ(Bytes(buffer, buffer + 300), Bytes(v.small.begin() + 480, v.small.begin() + 780));
        // Directories and the root hold no data.
        EXPECT_EQ(hle_ofs_read(v.image.data(), v.header("S"), 0, buffer, 10), 0u);
        EXPECT_EQ(hle_ofs_read(v.image.data(), OFS_ROOT, 0, buffer, 10), 0u);
        EXPECT_EQ(hle_ofs_read(v.image.data(), 1760, 0, buffer, 10), 0u);
    }
}

// Writes land in the file's own blocks, never grow it, and leave OFS checksums valid: mkadf's
// reader, which verifies every checksum, reads the new contents back.
TEST(OfsFiles, WritesInPlaceWithValidChecksums) {
    for (bool ffs : {false, true}) {
        SCOPED_TRACE(ffs ? "FFS" : "OFS");
        Volume v(ffs);
        const uint32_t small = v.header("Small"), big = v.header("Big");
        Bytes expected_small = v.small, expected_big = v.big;
        const Bytes fresh = pattern(1000, 77);
        EXPECT_EQ(hle_ofs_write(v.image.data(), small, 400, fresh.data(), 200), 200u);
        std::copy_n(fresh.begin(), 200, expected_small.begin() + 400);
        EXPECT_EQ(hle_ofs_write(v.image.data(), small, 990, fresh.data(), 1000), 10u);
        std::copy_n(fresh.begin(), 10, expected_small.begin() + 990);
        EXPECT_EQ(hle_ofs_write(v.image.data(), small, 1000, fresh.data(), 1000), 0u);
        // Across the header's last block into the extension block's first.
        const uint32_t at = 72 * v.per_block - 500;
        EXPECT_EQ(hle_ofs_write(v.image.data(), big, at, fresh.data(), 1000), 1000u);
        std::copy_n(fresh.begin(), 1000, expected_big.begin() + at);

        AdfListing listing;
        std::string err;
        ASSERT_TRUE(adf_read(v.image, listing, err)) << err;
        std::map<std::string, Bytes> files;
        for (const AdfEntry &entry : listing.entries) files[entry.path] = entry.data;
        EXPECT_EQ(files["Small"], expected_small);
        EXPECT_EQ(files["Big"], expected_big);
    }
}

TEST(OfsHash, MatchesTheToolsHash) {
    for (const char *name : {"", "s", "S", "Startup-Sequence", "c", "LIBS", "a.b-c_d 1", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz",
                             "~!@#$%^&*()[]{}", "Chain0"})
        EXPECT_EQ(hle_ofs_hash(name), adf_hash(name)) << name;
    EXPECT_EQ(hle_ofs_hash("startup-sequence"), hle_ofs_hash("STARTUP-SEQUENCE"));
    // Only ASCII letters fold: the byte 0xE4 and its Latin-1 capital 0xC4 hash apart.
    EXPECT_NE(hle_ofs_hash("\xE4"), hle_ofs_hash("\xC4"));
}

// ---- Random damage: every operation on every entry, on images with random fields broken.

void exercise(Bytes &image) {
    char name[32];
    uint32_t a, b, c;
    hle_ofs_volume(image.data(), name);
    hle_ofs_volume_date(image.data(), &a, &b, &c);
    hle_ofs_info(image.data(), &a, &b, &c);
    std::map<std::string, uint32_t> entries;
    std::set<uint32_t> seen;
    walk(image, OFS_ROOT, "", entries, seen);
    for (const auto &[path, block] : entries) {
        resolve(image, path);
        OfsEntry e;
        ASSERT_EQ(hle_ofs_entry(image.data(), block, &e), 0);
        // Reads into a buffer of exactly the size asked, then the same bytes written back.
        uint32_t asked = e.size < 300000 ? e.size : 300000;
        Bytes data(asked);
        uint32_t got = hle_ofs_read(image.data(), block, 0, data.data(), asked);
        ASSERT_LE(got, asked);
        EXPECT_EQ(hle_ofs_write(image.data(), block, 0, data.data(), got), got);
    }
}

TEST(OfsFuzz, RandomDamageStaysInsideTheImage) {
    const uint32_t offsets[] = {TYPE, HIGH_SEQ, DATA_SIZE, TABLE, TABLE + 4, TABLE_LAST, TABLE_LAST - 4, BM_FLAG,
                                BM_PAGES, BYTE_SIZE, COMMENT, NAME, HASH_CHAIN, EXTENSION, SEC_TYPE};
    const uint32_t values[] = {0, 1, 2, 8, 16, 72, 488, 489, 512, 879, 880, 1759, 1760, 0x7FFFFFFF, 0xFFFFFFFD,
                               0xFFFFFFFF};
    std::mt19937 random(20240601);
    for (bool ffs : {false, true}) {
        Volume v(ffs);
        // Mostly the blocks that hold the volume's structure: root, bitmap, headers, extensions.
        std::vector<uint32_t> targets = {OFS_ROOT, get32(v.image, OFS_ROOT, BM_PAGES)};
        std::map<std::string, uint32_t> entries;
        std::set<uint32_t> seen;
        walk(v.image, OFS_ROOT, "", entries, seen);
        for (const auto &[path, block] : entries) {
            targets.push_back(block);
            if (uint32_t extension = get32(v.image, block, EXTENSION)) targets.push_back(extension);
        }
        for (int round = 0; round < 300; ++round) {
            Bytes image = v.image;
            for (int n = 1 + int(random() % 6); n > 0; --n) {
                uint32_t block = random() % 4 ? targets[random() % targets.size()] : random() % BLOCKS;
                uint32_t offset = random() % 3 ? offsets[random() % std::size(offsets)] : random() % BLOCK & ~3u;
                uint32_t value = random() % 2 ? values[random() % std::size(values)] : uint32_t(random());
                if (random() % 8 == 0) image[block * BLOCK + random() % BLOCK] = uint8_t(random()); // a name byte, say
                else put32(image, block, offset, value);
            }
            if (random() % 10 == 0) image[3] = uint8_t(random() % 3);
            exercise(image);
            if (HasFatalFailure()) return;
        }
    }
}

} // namespace
