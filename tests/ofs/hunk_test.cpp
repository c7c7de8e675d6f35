// hunk_test.cpp - the hunk loader on a freshly built system: hunkify's programs loaded (from
// memory and from OFS and FFS disks through the volume reader) and run, their memory, segment
// lists and hunk tables checked against an independent parse of the file; an overlaid program
// and its nodes; every refusal on hand-built files, each load undone; random damage to real
// files, always refused or loaded, never leaking or writing outside the memory it owns.
#include "hle.h"
#include "hle_hunk.h"
#include "hle_ofs.h"
#include "hunk_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

constexpr uint32_t DONE = 0x5F8, DONE_MARK = 0xD0E, RESULTS = 0x600; // as programs/results.i
constexpr uint32_t MH_ATTRIBUTES = 14, MH_FIRST = 16, MH_LOWER = 20, MH_UPPER = 24, MH_FREE = 28;
constexpr uint32_t MC_NEXT = 0, MC_BYTES = 4;
// A region of slow RAM handed to exec as fast memory, ahead of chip memory in MemList.
constexpr uint32_t FAST_HEADER = 0xC40000, FAST_LOWER = 0xC40100, FAST_UPPER = 0xC78000;
constexpr uint32_t FILE_HANDLE = 0x1234;

Machine machine;

uint32_t r32(uint32_t a) { return mem_read32(&machine, a); }

Bytes memory(uint32_t address, size_t length) {
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = mem_read8(&machine, address + uint32_t(i));
    return bytes;
}

Bytes program(const char *name) { return read_bytes(std::string(PROGRAMS) + "/" + name); }

Bytes longs(std::initializer_list<uint32_t> values) {
    Bytes bytes;
    for (uint32_t v : values) tool_append32(bytes, v);
    return bytes;
}

Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Machine *fresh() {
    Machine *m = amiga_init(&machine);
    interp_init(m);
    hle_build(m);
    return m;
}

void add_memory(uint32_t header, uint32_t lower, uint32_t upper, uint16_t attributes, int8_t priority = 0) {
    Machine *m = &machine;
    hle_w8(m, header + LN_TYPE, NT_MEMORY);
    hle_w8(m, header + LN_PRI, uint8_t(priority));
    hle_w16(m, header + MH_ATTRIBUTES, attributes);
    hle_w32(m, header + MH_FIRST, lower);
    hle_w32(m, header + MH_LOWER, lower);
    hle_w32(m, header + MH_UPPER, upper);
    hle_w32(m, header + MH_FREE, upper - lower);
    hle_w32(m, lower + MC_NEXT, 0);
    hle_w32(m, lower + MC_BYTES, upper - lower);
    hle_enqueue(m, HLE_EXEC_BASE + EB_MEMLIST, header);
}

uint32_t free_bytes(uint32_t header) { return r32(header + MH_FREE); }

// The chip memory is one free chunk of its whole size again.
void expect_chip_whole(uint32_t expected_free) {
    EXPECT_EQ(free_bytes(HLE_MEM_HEADER), expected_free);
    EXPECT_EQ(r32(HLE_MEM_HEADER + MH_FIRST), HLE_CHIP_FREE);
    EXPECT_EQ(r32(HLE_CHIP_FREE + MC_BYTES), expected_free);
}

// Readers: bytes in host memory from a position, and a file on a disk through the volume reader.
struct Source {
    const Bytes *bytes;
    size_t at = 0;
};
uint32_t read_source(Machine *, void *user, uint8_t *buffer, uint32_t count) {
    Source *s = static_cast<Source *>(user);
    size_t n = s->at < s->bytes->size() ? std::min<size_t>(count, s->bytes->size() - s->at) : 0;
    if (n) std::memcpy(buffer, s->bytes->data() + s->at, n);
    s->at += n;
    return uint32_t(n);
}

struct DiskFile {
    const uint8_t *image;
    uint32_t header, at;
};
uint32_t read_disk(Machine *, void *user, uint8_t *buffer, uint32_t count) {
    DiskFile *f = static_cast<DiskFile *>(user);
    uint32_t n = hle_ofs_read(f->image, f->header, f->at, buffer, count);
    f->at += n;
    return n;
}

struct Loaded {
    uint32_t seglist, error;
    HunkOverlay overlay;
};

Loaded load(const HunkReader &reader) {
    Loaded l;
    l.seglist = hle_hunk_load(&machine, reader, FILE_HANDLE, &l.error, &l.overlay);
    return l;
}

Loaded load(const Bytes &file) {
    Source source{&file};
    return load(HunkReader{read_source, &source});
}

uint32_t load_node(const Bytes &file, size_t offset, const HunkOverlay &overlay, uint32_t *error) {
    Source source{&file, offset};
    return hle_hunk_node(&machine, HunkReader{read_source, &source}, overlay.hunks, overlay.hunks_size, error);
}

// The allocation of every hunk of a segment list, in list order.
std::vector<uint32_t> hunks_of(uint32_t seglist) {
    std::vector<uint32_t> hunks;
    for (uint32_t bptr = seglist; bptr && hunks.size() < 64; bptr = r32(bptr << 2)) hunks.push_back((bptr << 2) - 4);
    return hunks;
}

uint32_t contents(uint32_t allocation) { return allocation + 8; }

// Each hunk of a segment has an allocation of its HUNK_HEADER size plus 8 holding its contents
// relocated against the hunks at `bases` (slot -> contents address); `skip` leaves out the
// bytes the loader itself writes (the overlay manager's longs).
void expect_segment(const hunk_file::Segment &seg, const std::vector<uint32_t> &allocations,
                    const std::map<uint32_t, uint32_t> &bases, std::pair<uint32_t, uint32_t> skip = {0, 0}) {
    ASSERT_EQ(allocations.size(), seg.hunks.size());
    for (size_t i = 0; i < allocations.size(); ++i) {
        SCOPED_TRACE(i);
        const hunk_file::Hunk &h = seg.hunks[i];
        EXPECT_EQ(r32(allocations[i]), (h.header_size & ~hunk_file::MEMORY_BITS) * 4 + 8);
        Bytes expected = hunk_file::relocated(h, bases), loaded = memory(contents(allocations[i]), expected.size());
        if (i == 0)
            for (uint32_t at = skip.first; at < skip.second; ++at) loaded[at] = expected[at];
        EXPECT_EQ(loaded, expected);
    }
}

std::map<uint32_t, uint32_t> bases_of(uint32_t first, const std::vector<uint32_t> &allocations,
                                      std::map<uint32_t, uint32_t> bases = {}) {
    for (size_t i = 0; i < allocations.size(); ++i) bases[first + uint32_t(i)] = contents(allocations[i]);
    return bases;
}

// Runs 68k code at pc, started as the boot leaves the machine, until it marks its end.
bool run_at(uint32_t pc) {
    Machine *m = &machine;
    for (uint32_t a = RESULTS; a < RESULTS + 16; a += 4) mem_write32(m, a, 0xFFFFFFFF);
    m->paula.intena = 0x602C;
    m->paula.dmacon = 0x02D0;
    m->cpu.sr = 0;
    m->cpu.a[6] = HLE_EXEC_BASE;
    m->cpu.a[7] = HLE_BOOT_STACK;
    m->cpu.sp_other = HLE_SYS_STACK_UPPER;
    m->cpu.pc = pc;
    for (int i = 0; i < 30 && !m->fatal && r32(DONE) != DONE_MARK; i++) amiga_run_frame(m);
    EXPECT_EQ(m->fatal, 0) << m->fatal_text;
    return r32(DONE) == DONE_MARK;
}

uint32_t round8(uint32_t size) { return (size + 7) & ~7u; }

// ---- Whole programs.

Bytes with_fast_bits(Bytes file) {
    const uint32_t hunks = tool_get32(file.data() + 16) - tool_get32(file.data() + 12) + 1;
    for (uint32_t i = 0; i < hunks; ++i) tool_put32(file.data() + 20 + 4 * i, tool_get32(file.data() + 20 + 4 * i) | HUNKF_FAST);
    return file;
}

// plain.s reads its data through relocated addresses, follows a pointer back into its code and
// reads its BSS; where each hunk lands follows its memory bits and the memory exec has.
TEST(HunkLoad, ProgramsLoadWhereTheirMemoryBitsSayAndRun) {
    struct Case {
        const char *what;
        Bytes file;
        bool fast_memory, in_chip;
    };
    const Bytes plain = program("plain");
    const Case cases[] = {
        {"no bits, chip memory only", plain, false, true},
        {"no bits, fast memory first", plain, true, false},
        {"chip bits", program("plain_chip"), true, true},
        {"fast bits", with_fast_bits(plain), true, false},
        {"symbols skipped", program("plain_symbols"), true, false},
    };
    hunk_file::File parsed, with_symbols;
    ASSERT_EQ(hunk_file::parse(plain, parsed), "");
    ASSERT_EQ(hunk_file::parse(cases[4].file, with_symbols), "");
    ASSERT_EQ(with_symbols.segments[0].hunks[0].symbols.count("_start"), 1u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        if (c.fast_memory) add_memory(FAST_HEADER, FAST_LOWER, FAST_UPPER, MEMF_PUBLIC | MEMF_FAST);
        const uint32_t chip_before = free_bytes(HLE_MEM_HEADER), fast_before = free_bytes(FAST_HEADER);
        Loaded l = load(c.file);
        ASSERT_NE(l.seglist, 0u) << machine.fatal_text;
        EXPECT_EQ(l.error, 0u);
        EXPECT_EQ(l.overlay.table, 0u);
        const std::vector<uint32_t> hunks = hunks_of(l.seglist);
        expect_segment(parsed.segments[0], hunks, bases_of(0, hunks));
        uint32_t used = 0;
        for (uint32_t hunk : hunks) {
            EXPECT_EQ(hunk < AMIGA_CHIP_SIZE, c.in_chip) << std::hex << hunk;
            used += round8(r32(hunk));
        }
        // Only the hunks stay allocated: the hunk table is gone.
        EXPECT_EQ(chip_before + fast_before - free_bytes(HLE_MEM_HEADER) - free_bytes(FAST_HEADER), used);

        ASSERT_TRUE(run_at(contents(hunks[0])));
        EXPECT_EQ(r32(RESULTS), 0x12345678u);
        EXPECT_EQ(r32(RESULTS + 4), 0xC0DEC0DEu);
        EXPECT_EQ(r32(RESULTS + 8), 0u);
        EXPECT_EQ(r32(RESULTS + 12), contents(hunks[2]));

        hle_hunk_unload(&machine, l.seglist);
        EXPECT_EQ(machine.fatal, 0) << machine.fatal_text;
        expect_chip_whole(chip_before);
        EXPECT_EQ(free_bytes(FAST_HEADER), fast_before);
    }
}

TEST(HunkLoad, FastHunksWithoutFastMemoryRunOutOfStore) {
    fresh();
    const uint32_t before = free_bytes(HLE_MEM_HEADER);
    Loaded l = load(with_fast_bits(program("plain")));
    EXPECT_EQ(l.seglist, 0u);
    EXPECT_EQ(l.error, HUNK_ERROR_NO_FREE_STORE);
    EXPECT_EQ(machine.fatal, 0) << machine.fatal_text;
    expect_chip_whole(before);
}

uint32_t slot(const HunkOverlay &o, uint32_t i) { return r32(o.hunks + 4 * i); }

// The way dos loads: the file read through the volume reader from OFS and FFS disks, and an
// overlay node read on from the same open file.
TEST(HunkLoad, ProgramsLoadFromOfsAndFfsDisks) {
    hunk_file::File parsed, overlaid;
    ASSERT_EQ(hunk_file::parse(program("plain"), parsed), "");
    ASSERT_EQ(hunk_file::parse(program("overlaid"), overlaid), "");
    for (const char *disk : {DISK_OFS, DISK_FFS}) {
        SCOPED_TRACE(disk);
        const Bytes image = read_bytes(disk);
        ASSERT_EQ(image.size(), size_t(AMIGA_DISK_SIZE));
        char volume[32];
        ASSERT_EQ(hle_ofs_volume(image.data(), volume), 0u);
        EXPECT_STREQ(volume, "Programs");
        uint32_t dir = hle_ofs_lookup(image.data(), OFS_ROOT, "c");
        DiskFile file{image.data(), hle_ofs_lookup(image.data(), dir, "PLAIN"), 0};
        fresh();
        Loaded l = load(HunkReader{read_disk, &file});
        ASSERT_NE(l.seglist, 0u) << machine.fatal_text;
        const std::vector<uint32_t> hunks = hunks_of(l.seglist);
        expect_segment(parsed.segments[0], hunks, bases_of(0, hunks));
        ASSERT_TRUE(run_at(contents(hunks[0])));
        EXPECT_EQ(r32(RESULTS), 0x12345678u);

        dir = hle_ofs_lookup(image.data(), OFS_ROOT, "Overlays");
        DiskFile open_file{image.data(), hle_ofs_lookup(image.data(), dir, "overlaid"), 0};
        const HunkReader reader{read_disk, &open_file};
        Loaded root = load(reader);
        ASSERT_NE(root.seglist, 0u) << machine.fatal_text;
        EXPECT_EQ(open_file.at, overlaid.segments[1].offset);
        uint32_t error;
        const uint32_t node = hle_hunk_node(&machine, reader, root.overlay.hunks, root.overlay.hunks_size, &error);
        ASSERT_NE(node, 0u) << machine.fatal_text;
        EXPECT_EQ(node, slot(root.overlay, overlaid.segments[1].first));
        expect_segment(overlaid.segments[1], hunks_of(node),
                       bases_of(overlaid.segments[1].first, hunks_of(node), bases_of(0, hunks_of(root.seglist))));
    }
}

// Two content blocks in a row are two hunks; HUNK_SYMBOL and HUNK_DEBUG are skipped; memory bits
// on the block identifiers are ignored; the file may end right after the last HUNK_END.
TEST(HunkLoad, ConsecutiveContentBlocksAreConsecutiveHunks) {
    fresh();
    const uint32_t before = free_bytes(HLE_MEM_HEADER);
    const Bytes file = longs({HUNK_HEADER, 0, 3, 0, 2, 1, 2, 3,
                              HUNK_CODE, 1, 0x4E754E75,
                              HUNK_DATA | HUNKF_CHIP, 2, 0x11111111, 0x100,
                              HUNK_RELOC32, 1, 0, 4, 1, 1, 0, 0,
                              HUNK_SYMBOL, 1, 0x41424300, 4, 0,
                              HUNK_DEBUG, 2, 0xDEB06000, 0xDEB06001,
                              HUNK_BSS, 2, HUNK_END});
    Loaded l = load(file);
    ASSERT_NE(l.seglist, 0u) << machine.fatal_text;
    const std::vector<uint32_t> hunks = hunks_of(l.seglist);
    ASSERT_EQ(hunks.size(), 3u);
    EXPECT_EQ(r32(hunks[0]), 12u);
    EXPECT_EQ(r32(hunks[1]), 16u);
    EXPECT_EQ(r32(hunks[2]), 20u);
    EXPECT_EQ(r32(contents(hunks[0])), 0x4E754E75u);
    EXPECT_EQ(r32(contents(hunks[1])), 0x11111111u + contents(hunks[1]));
    EXPECT_EQ(r32(contents(hunks[1]) + 4), 0x100u + contents(hunks[0]));
    EXPECT_EQ(memory(contents(hunks[2]), 12), Bytes(12, 0));
    hle_hunk_unload(&machine, l.seglist);
    expect_chip_whole(before);
}

// ---- Refusals: each undone, with its error code or fatal message.

struct Refusal {
    const char *what;
    Bytes file;
    uint32_t error;
    const char *fatal; // "" for none
};

const uint32_t H = HUNK_HEADER, CODE = HUNK_CODE, DATA = HUNK_DATA, END = HUNK_END;
// A one-hunk header whose hunk of six longwords can hold the overlay manager's longs.
const Bytes root6 = longs({H, 0, 1, 0, 0, 6, CODE, 6, 0, 0, 0, 0, 0, 0, END});

TEST(HunkLoad, RefusalsUndoThePartialLoad) {
    const Bytes one = longs({H, 0, 1, 0, 0, 1}), two = longs({H, 0, 2, 0, 1, 1, 1});
    const Bytes code = longs({CODE, 1, 0});
    const Refusal cases[] = {
        {"an empty file", {}, 212, ""},
        {"three bytes", {0, 0, 3}, 212, ""},
        {"not HUNK_HEADER", longs({CODE, 1, 0, END}), 212, ""},
        {"resident library names", longs({H, 1, 0, 0, 0, 0}), 0,
         "LoadSeg: resident library names in HUNK_HEADER are not implemented"},
        {"first slot after the last", longs({H, 0, 2, 1, 0}), 0, "LoadSeg: HUNK_HEADER slots 1-0 in a table of 2"},
        {"last slot outside the table", longs({H, 0, 1, 0, 1, 1, 1}), 0, "LoadSeg: HUNK_HEADER slots 0-1 in a table of 1"},
        {"header cut short", longs({H, 0, 2, 0, 1, 1}), 0, "LoadSeg: the file ends inside a hunk"},
        {"both memory bits", longs({H, 0, 2, 0, 1, 1, 0xC0000001}), 0,
         "LoadSeg: a hunk size with both memory bits (extended attributes) is not implemented"},
        {"more hunks than declared", one + code + longs({END, DATA, 1, 0, END}), 0, "LoadSeg: more hunks than HUNK_HEADER lists"},
        {"two content blocks for one hunk", one + code + longs({DATA, 1, 0, END}), 0,
         "LoadSeg: more hunks than HUNK_HEADER lists"},
        {"contents larger than declared", one + longs({CODE, 2, 0, 0, END}), 0,
         "LoadSeg: hunk 0 holds 8 bytes, HUNK_HEADER gave it 4"},
        {"contents cut short", longs({H, 0, 1, 0, 0, 2, CODE, 2, 0}), 0, "LoadSeg: the file ends inside hunk 0"},
        {"content size cut short", one + longs({CODE}), 0, "LoadSeg: the file ends inside a hunk"},
        {"RELOC32 before any hunk", one + longs({HUNK_RELOC32, 0}) + code + longs({END}), 0,
         "LoadSeg: HUNK_RELOC32 before any hunk"},
        {"RELOC32 to an empty slot", longs({H, 0, 3, 0, 1, 1, 1}) + code + longs({HUNK_RELOC32, 1, 2, 0, 0, END, DATA, 1, 0, END}),
         0, "LoadSeg: RELOC32 against hunk 2, which is not loaded"},
        {"RELOC32 to a later hunk of the header", two + code + longs({HUNK_RELOC32, 1, 1, 0, 0, END, DATA, 1, 0, END}), 0, ""},
        {"RELOC32 outside the table", one + code + longs({HUNK_RELOC32, 1, 9, 0, 0, END}), 0,
         "LoadSeg: RELOC32 against hunk 9, which is not loaded"},
        {"RELOC32 outside its hunk", one + code + longs({HUNK_RELOC32, 1, 0, 1, 0, END}), 0,
         "LoadSeg: RELOC32 at offset 1 of hunk 0, which holds 4 bytes"},
        {"RELOC32 cut short", one + code + longs({HUNK_RELOC32, 2, 0, 0}), 0, "LoadSeg: the file ends inside a hunk"},
        {"HUNK_SYMBOL cut short", one + code + longs({HUNK_SYMBOL, 2, 0x41414141}), 0, "LoadSeg: the file ends inside a hunk"},
        {"HUNK_DEBUG cut short", one + code + longs({HUNK_DEBUG, 3, 0}), 0, "LoadSeg: the file ends inside a hunk"},
        {"HUNK_END before any hunk", one + longs({END}), 0, "LoadSeg: HUNK_END before any hunk"},
        {"HUNK_END twice", one + code + longs({END, END}), 0, "LoadSeg: HUNK_END before any hunk"},
        {"HUNK_OVERLAY before the last hunk", two + code + longs({END, HUNK_OVERLAY, 0, 0}), 0,
         "LoadSeg: block 0x3F5 before hunk 1"},
        {"HUNK_BREAK inside an open hunk", one + code + longs({HUNK_BREAK}), 0, "LoadSeg: block 0x3F6 before hunk 0"},
        {"HUNK_BREAK in a program", one + code + longs({END, HUNK_BREAK}), 0, "LoadSeg: HUNK_BREAK outside an overlay node"},
        {"an unknown block", one + code + longs({0x3E7}), 0, "LoadSeg: hunk type 0x3E7 is not implemented"},
        {"a second HUNK_HEADER", one + code + longs({END}) + one, 0, "LoadSeg: hunk type 0x3F3 is not implemented"},
        {"the last HUNK_END missing", two + code + longs({END, DATA, 1, 0}), 0, "LoadSeg: the file ends before hunk 1"},
        {"the last hunk missing", two + code + longs({END}), 0, "LoadSeg: the file ends before hunk 1"},
        {"HUNK_OVERLAY without its size", root6 + longs({HUNK_OVERLAY}), 0, "LoadSeg: the file ends inside a hunk"},
        {"the overlay table cut short", root6 + longs({HUNK_OVERLAY, 2, 0, 0}), 0, "LoadSeg: the file ends inside HUNK_OVERLAY"},
        {"a first hunk too small for the overlay manager", one + code + longs({END, HUNK_OVERLAY, 0, 0}), 0,
         "LoadSeg: the first hunk of an overlaid program holds 4 bytes, fewer than 24"},
        {"a hunk beyond 32 bits", longs({H, 0, 1, 0, 0, 0x3FFFFFFF}), 103, ""},
        {"a hunk table beyond 32 bits", longs({H, 0, 0x40000001, 0, 0, 1}), 103, ""},
        {"a hunk table beyond memory", longs({H, 0, 0x100000, 0, 0, 1}), 103, ""},
        {"a second hunk beyond memory", longs({H, 0, 2, 0, 1, 1, 0x100000}), 103, ""},
        {"an overlay table beyond 32 bits", root6 + longs({HUNK_OVERLAY, 0x3FFFFFFF}), 103, ""},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        const uint32_t before = free_bytes(HLE_MEM_HEADER);
        Loaded l = load(c.file);
        EXPECT_EQ(l.error, c.error);
        EXPECT_STREQ(machine.fatal_text, c.fatal);
        if (!*c.fatal && !c.error) {
            // The one that loads: a RELOC32 may name a hunk whose contents come later.
            ASSERT_NE(l.seglist, 0u);
            const std::vector<uint32_t> hunks = hunks_of(l.seglist);
            EXPECT_EQ(r32(contents(hunks[0])), contents(hunks[1]));
            hle_hunk_unload(&machine, l.seglist);
        } else {
            EXPECT_EQ(l.seglist, 0u);
            EXPECT_EQ(l.overlay.table, 0u);
        }
        expect_chip_whole(before);
    }
}

// Memory that runs past the end of RAM (0xC80000): contents cannot be read straight into it,
// and nothing is written past the RAM into the rest of the machine.
TEST(HunkLoad, MemoryBeyondRamIsRefused) {
    const uint32_t lower = 0xC7F000, upper = lower + 0x1408;
    Bytes hunk = longs({H, 0, 1, 0, 0, 0x500 | HUNKF_FAST, CODE, 0x500});
    hunk.resize(hunk.size() + 0x500 * 4, 0xAB);
    struct Case {
        const char *what;
        int8_t priority; // of that memory against chip memory's -10
        Bytes file;
        const char *fatal;
    };
    const Case cases[] = {
        // The hunk table comes from chip memory, the fast hunk fills the region.
        {"a hunk", -20, hunk + longs({END}), "LoadSeg: hunk 0 at 0xC7F008 is not in RAM"},
        // Hunk table, hunk and overlay table fill the region in that order.
        {"an overlay table", 0, root6 + longs({HUNK_OVERLAY, 0x4F7}) + Bytes(0x13E0, 0xAB),
         "LoadSeg: the overlay table at 0xC7F028 is not in RAM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        add_memory(FAST_HEADER, lower, upper, MEMF_PUBLIC | MEMF_FAST, c.priority);
        const Cpu cpu_before = machine.cpu;
        Loaded l = load(c.file);
        EXPECT_EQ(l.seglist, 0u);
        EXPECT_STREQ(machine.fatal_text, c.fatal);
        EXPECT_EQ(std::memcmp(&machine.cpu, &cpu_before, sizeof cpu_before), 0);
        EXPECT_EQ(free_bytes(FAST_HEADER), upper - lower);
    }
}

TEST(HunkUnload, BrokenSegmentListsStop) {
    // A hunk on a list looping to itself, with a size that frees nothing, or with a real size: its
    // memory then joins the free chunk before it untouched, and every later free of it is let pass.
    struct Case {
        uint32_t size;
        const char *message; // %06X: the hunk, or the segment list
    } cases[] = {
        {0, "UnLoadSeg: the hunk at 0x%06X gives its size as 0"},
        {16, "the segment list at 0x%06X never ends: its links run in a circle"},
    };
    for (const Case &c : cases) {
        Machine *m = fresh();
        const uint32_t before = hle_alloc(m, 16, MEMF_PUBLIC, 0), hunk = hle_alloc(m, 16, MEMF_PUBLIC, 0);
        hle_free(m, before, 16);
        mem_write32(m, hunk, c.size);
        mem_write32(m, hunk + 4, (hunk + 4) >> 2);
        hle_hunk_unload(m, (hunk + 4) >> 2);
        char expected[96];
        std::snprintf(expected, sizeof expected, c.message, c.size ? hunk + 4 : hunk);
        EXPECT_STREQ(m->fatal_text, expected);
    }
}

// ---- Overlays.

// hunkify's overlaid program: the root with its overlay table, then node a (level 1) and node b
// below it, loaded the way the overlay manager asks for them, and b's code run.
TEST(HunkOverlay, RootThenNodesFromTheSameFile) {
    const Bytes file = program("overlaid");
    hunk_file::File parsed;
    ASSERT_EQ(hunk_file::parse(file, parsed), "");
    ASSERT_EQ(parsed.segments.size(), 3u);
    const hunk_file::Segment &root = parsed.segments[0], &a = parsed.segments[1], &b = parsed.segments[2];
    fresh();
    const uint32_t before = free_bytes(HLE_MEM_HEADER);

    Source source{&file};
    Loaded l = load(HunkReader{read_source, &source});
    ASSERT_NE(l.seglist, 0u) << machine.fatal_text;
    const HunkOverlay &o = l.overlay;
    // The reader stops right behind the overlay table, where the first node starts.
    EXPECT_EQ(source.at, a.offset);
    ASSERT_NE(o.table, 0u);
    EXPECT_EQ(o.table_size, parsed.overlay_table.size() * 4);
    for (size_t i = 0; i < parsed.overlay_table.size(); ++i) EXPECT_EQ(r32(o.table + 4 * uint32_t(i)), parsed.overlay_table[i]);
    EXPECT_EQ(o.hunks_size, root.table_size * 4);
    EXPECT_EQ(o.file, FILE_HANDLE);
    const std::vector<uint32_t> root_hunks = hunks_of(l.seglist);
    std::map<uint32_t, uint32_t> bases = bases_of(0, root_hunks);
    expect_segment(root, root_hunks, bases, {8, 24});
    const uint32_t first = contents(root_hunks[0]);
    EXPECT_EQ(r32(first + 8), FILE_HANDLE);
    EXPECT_EQ(r32(first + 12), o.table);
    EXPECT_EQ(r32(first + 16), o.hunks >> 2);
    EXPECT_EQ(r32(first + 20), 0u);
    for (uint32_t i = 0; i < root.table_size; ++i)
        EXPECT_EQ(slot(o, i), i < root_hunks.size() ? (root_hunks[i] + 4) >> 2 : 0u) << i;

    // The nodes, found through the overlay table's entries: file offset first, symbol hunk and
    // offset last.
    uint32_t error = 1;
    const uint32_t node_a = load_node(file, a.offset, o, &error);
    ASSERT_NE(node_a, 0u) << machine.fatal_text;
    EXPECT_EQ(error, 0u);
    const uint32_t node_b = load_node(file, b.offset, o, &error);
    ASSERT_NE(node_b, 0u) << machine.fatal_text;
    EXPECT_EQ(slot(o, a.first), node_a);
    EXPECT_EQ(slot(o, b.first), node_b);
    const std::vector<uint32_t> a_hunks = hunks_of(node_a), b_hunks = hunks_of(node_b);
    bases = bases_of(a.first, a_hunks, bases);
    bases = bases_of(b.first, b_hunks, bases);
    expect_segment(a, a_hunks, bases);
    expect_segment(b, b_hunks, bases);
    EXPECT_EQ(r32(root_hunks.back() + 4), 0u); // the nodes are not linked to the root's list
    uint32_t entry = 0;
    for (size_t e = 4; e + 8 <= parsed.overlay_table.size(); e += 8)
        if (parsed.overlay_table[e] == b.offset)
            entry = (slot(o, parsed.overlay_table[e + 6]) << 2) + 4 + parsed.overlay_table[e + 7];
    ASSERT_NE(entry, 0u);
    ASSERT_TRUE(run_at(entry));
    EXPECT_EQ(r32(RESULTS), 3u + 0x20);
    EXPECT_EQ(r32(RESULTS + 4), 42u);
    EXPECT_EQ(r32(RESULTS + 8), entry);

    // What dos and the overlay manager free at the end gives every byte back.
    hle_hunk_unload(&machine, node_b);
    hle_hunk_unload(&machine, node_a);
    hle_hunk_unload(&machine, l.seglist);
    hle_free(&machine, o.table, o.table_size);
    hle_free(&machine, o.hunks, o.hunks_size);
    EXPECT_EQ(machine.fatal, 0) << machine.fatal_text;
    expect_chip_whole(before);
}

// A hand-made root with a table of four slots, and nodes that fail in every way a node can:
// each failure frees the node and empties its slots, leaving the root as it was.
TEST(HunkOverlay, FailedNodesLeaveTheRootLoaded) {
    const Bytes root = longs({H, 0, 4, 0, 0, 6, CODE, 6, 0x4E754E75, 0, 0, 0, 0, 0x55555555, END, HUNK_OVERLAY, 1, 7, 8});
    const Bytes node_header = longs({H, 0, 4, 1, 2, 1, 1});
    const Refusal cases[] = {
        {"a good node", node_header + longs({CODE, 1, 0x10, HUNK_RELOC32, 1, 0, 0, 0, END, HUNK_BSS, 1, END, HUNK_BREAK}), 0, ""},
        {"an empty node", {}, 0, "LoadSeg: the file ends inside a hunk"},
        {"no HUNK_HEADER", longs({CODE, 1, 0, END, HUNK_BREAK}), 0,
         "LoadSeg: an overlay node starts with 0x3E9, not HUNK_HEADER"},
        {"the end of the file", node_header + longs({CODE, 1, 0, END, CODE, 1, 0, END}), 0,
         "LoadSeg: an overlay node ends without HUNK_BREAK"},
        {"HUNK_OVERLAY", node_header + longs({CODE, 1, 0, END, CODE, 1, 0, END, HUNK_OVERLAY, 0, 0}), 0,
         "LoadSeg: an overlay node ends without HUNK_BREAK"},
        {"slots beyond the root's table", longs({H, 0, 9, 4, 4, 1, CODE, 1, 0, END, HUNK_BREAK}), 0,
         "LoadSeg: HUNK_HEADER slots 4-4 in a table of 4"},
        {"RELOC32 to an empty slot", node_header + longs({CODE, 1, 0, HUNK_RELOC32, 1, 3, 0, 0, END}), 0,
         "LoadSeg: RELOC32 against hunk 3, which is not loaded"},
        {"a hunk beyond memory", longs({H, 0, 4, 1, 2, 1, 0x100000}), 103, ""},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        const uint32_t empty = free_bytes(HLE_MEM_HEADER);
        const Bytes file = root + c.file;
        Loaded l = load(file);
        ASSERT_NE(l.seglist, 0u) << machine.fatal_text;
        const uint32_t before = free_bytes(HLE_MEM_HEADER), first = contents(hunks_of(l.seglist)[0]);
        const Bytes root_contents = memory(first, 24);
        uint32_t error = 0;
        const uint32_t node = load_node(file, root.size(), l.overlay, &error);
        EXPECT_EQ(error, c.error);
        EXPECT_STREQ(machine.fatal_text, c.fatal);
        EXPECT_EQ(memory(first, 24), root_contents);
        EXPECT_EQ(r32(first - 4), 0u);
        EXPECT_EQ(slot(l.overlay, 0), l.seglist);
        if (!*c.fatal && !c.error) {
            ASSERT_EQ(node, slot(l.overlay, 1));
            const std::vector<uint32_t> hunks = hunks_of(node);
            ASSERT_EQ(hunks.size(), 2u);
            EXPECT_EQ(slot(l.overlay, 2), (hunks[1] + 4) >> 2);
            EXPECT_EQ(r32(contents(hunks[0])), 0x10 + first);
            hle_hunk_unload(&machine, node);
        } else {
            EXPECT_EQ(node, 0u);
            for (uint32_t i = 1; i < 4; ++i) EXPECT_EQ(slot(l.overlay, i), 0u) << i;
            EXPECT_EQ(free_bytes(HLE_MEM_HEADER), before);
        }
        if (machine.fatal) continue; // exec frees nothing once the machine has stopped
        for (uint32_t i = 1; i < 4; ++i) mem_write32(&machine, l.overlay.hunks + 4 * i, 0);
        hle_hunk_unload(&machine, l.seglist);
        hle_free(&machine, l.overlay.table, l.overlay.table_size);
        hle_free(&machine, l.overlay.hunks, l.overlay.hunks_size);
        expect_chip_whole(empty);
    }
}

// ---- Random damage to real files: every outcome leaves exec's memory exactly as it found it
// (or holding only what loaded), and nothing outside the loader's buffers is touched (ASan).

Bytes damaged(const Bytes &file, std::mt19937 &random) {
    Bytes out = file;
    const uint32_t values[] = {0, 1, 2, 3, 4, 0x3E9, 0x3EA, 0x3EB, 0x3EC, 0x3F0, 0x3F1, 0x3F2, 0x3F3, 0x3F5, 0x3F6,
                               0x40000001, 0x80000001, 0xC0000001, 0x3FFFFFFF, 0xFFFFFFFF};
    for (int n = 1 + int(random() % 4); n > 0 && out.size() >= 4; --n) {
        uint32_t at = uint32_t(random() % (out.size() / 4)) * 4;
        switch (random() % 4) {
        case 0: tool_put32(out.data() + at, values[random() % std::size(values)]); break;
        case 1: tool_put32(out.data() + at, uint32_t(random())); break;
        case 2: tool_put32(out.data() + at, tool_get32(out.data() + at) + (random() % 2 ? 1 : -1)); break;
        default: out.resize(random() % out.size()); break;
        }
    }
    return out;
}

TEST(HunkFuzz, DamagedFilesAreRefusedOrLoadedAndAlwaysUndone) {
    std::mt19937 random(4711);
    for (const char *name : {"plain_symbols", "overlaid"}) {
        const Bytes original = program(name);
        hunk_file::File parsed;
        ASSERT_EQ(hunk_file::parse(original, parsed), "");
        for (int round = 0; round < 200; ++round) {
            SCOPED_TRACE(round);
            const Bytes file = damaged(original, random);
            fresh();
            const uint32_t before = free_bytes(HLE_MEM_HEADER);
            Loaded l = load(file);
            if (!l.seglist) {
                expect_chip_whole(before);
                continue;
            }
            std::vector<uint32_t> nodes;
            for (size_t s = 1; s < parsed.segments.size() && l.overlay.table && !machine.fatal; ++s) {
                const uint32_t node_before = free_bytes(HLE_MEM_HEADER);
                uint32_t error;
                const uint32_t node = load_node(file, parsed.segments[s].offset, l.overlay, &error);
                if (node) nodes.push_back(node);
                else EXPECT_EQ(free_bytes(HLE_MEM_HEADER), node_before);
            }
            if (machine.fatal) continue;
            for (uint32_t node : nodes) hle_hunk_unload(&machine, node);
            hle_hunk_unload(&machine, l.seglist);
            if (l.overlay.table) {
                hle_free(&machine, l.overlay.table, l.overlay.table_size);
                hle_free(&machine, l.overlay.hunks, l.overlay.hunks_size);
            }
            EXPECT_EQ(machine.fatal, 0) << machine.fatal_text;
            expect_chip_whole(before);
            if (HasFailure()) return;
        }
    }
}

} // namespace
