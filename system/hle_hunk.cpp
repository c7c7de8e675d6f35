// hle_hunk.cpp - the hunk loader: HUNK_HEADER allocates every hunk it declares (size, link to the
// next hunk, contents), the blocks after it fill and relocate them, and an overlaid program
// keeps its hunk table and overlay table for the nodes its overlay manager loads later.
//
// A failed load is undone before its fatal message is raised: exec frees nothing once the
// machine has stopped.
#include "hle_hunk.h"

#include "hle.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr uint32_t MEMORY_BITS = HUNKF_CHIP | HUNKF_FAST;
// The exec requirement asked for by the memory bits of a hunk size (both bits: refused).
constexpr uint32_t hunk_memory[4] = {0, MEMF_CHIP, MEMF_FAST, 0};
// The overlay manager's longs in the root's first hunk: file handle, overlay table, hunk table
// and global vector at contents offsets 8-20.
constexpr uint32_t OVERLAY_LONGS = 8, OVERLAY_LONGS_END = 24;

// One load: the table every HUNK_HEADER fills, the slots of the current header and its first
// hunk, and how the load failed.
struct HunkLoad {
    Machine *m;
    const HunkReader *reader;
    bool node;              // loading into an existing table, not allocating one
    uint32_t table, slots;  // the hunk table and its size in slots
    uint32_t first = 1, last = 0; // the current header's slots (none until it is read)
    uint32_t seglist = 0;   // the current header's first hunk
    uint32_t error = 0;     // 103 or 212 for the caller
    char fatal[160] = "";   // raised once the load is undone
};

bool fail(HunkLoad &l, const char *format, ...) __attribute__((format(printf, 2, 3)));
bool fail(HunkLoad &l, const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(l.fatal, sizeof l.fatal, format, args);
    va_end(args);
    return false;
}

bool out_of_memory(HunkLoad &l) {
    l.error = HUNK_ERROR_NO_FREE_STORE;
    return false;
}

bool read_exact(HunkLoad &l, uint8_t *buffer, uint32_t count) {
    return l.reader->read(l.m, l.reader->user, buffer, count) == count;
}

bool read_long(HunkLoad &l, uint32_t &value) {
    uint8_t b[4];
    if (!read_exact(l, b, 4)) return false;
    value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return true;
}

// A longword inside a block, where the end of the file is an error.
bool need_long(HunkLoad &l, uint32_t &value) {
    return read_long(l, value) || fail(l, "LoadSeg: the file ends inside a hunk");
}

bool skip_longs(HunkLoad &l, uint32_t count) {
    uint32_t ignored;
    for (uint32_t i = 0; i < count; i++)
        if (!need_long(l, ignored)) return false;
    return true;
}

// An allocation of a size computed in 64 bits; 0 for one beyond the 32-bit space.
uint32_t alloc(HunkLoad &l, uint64_t size, uint32_t requirements) {
    return size <= 0xFFFFFFFFu ? hle_alloc(l.m, uint32_t(size), requirements, 0) : 0;
}

// Reads `bytes` of the file straight into Amiga RAM at `address`, which must be one run of RAM.
bool read_into_ram(HunkLoad &l, uint32_t address, uint32_t bytes, bool &in_ram) {
    uint8_t *p = mem_ram_span(l.m, address, bytes);
    in_ram = p != nullptr;
    return in_ram && read_exact(l, p, bytes);
}

uint32_t slot(HunkLoad &l, uint32_t i) { return hle_r32(l.m, l.table + 4 * i); }
// A hunk's allocation from its segment-list pointer, and the bytes of contents it holds.
uint32_t allocation(uint32_t bptr) { return (bptr << 2) - 4; }
uint32_t capacity(HunkLoad &l, uint32_t bptr) { return hle_r32(l.m, allocation(bptr)) - 8; }

bool hunk_header(HunkLoad &l) {
    uint32_t names, size, first, last;
    if (!need_long(l, names)) return false;
    if (names) return fail(l, "LoadSeg: resident library names in HUNK_HEADER are not implemented");
    if (!need_long(l, size) || !need_long(l, first) || !need_long(l, last)) return false;
    if (!(first <= last && last < size)) return fail(l, "LoadSeg: HUNK_HEADER slots %u-%u in a table of %u", first, last, size);
    if (!l.node) {
        l.table = alloc(l, uint64_t(size) * 4, MEMF_PUBLIC | MEMF_CLEAR);
        if (!l.table) return out_of_memory(l);
        l.slots = size;
    } else if (last >= l.slots) {
        return fail(l, "LoadSeg: HUNK_HEADER slots %u-%u in a table of %u", first, last, l.slots);
    }
    l.first = first;
    l.last = last;
    uint32_t previous = 0;
    for (uint32_t i = first; i <= last; i++) {
        if (!need_long(l, size)) return false;
        if ((size & MEMORY_BITS) == MEMORY_BITS)
            return fail(l, "LoadSeg: a hunk size with both memory bits (extended attributes) is not implemented");
        uint64_t bytes = uint64_t(size & ~MEMORY_BITS) * 4 + 8;
        uint32_t hunk = alloc(l, bytes, MEMF_PUBLIC | MEMF_CLEAR | hunk_memory[size >> 30]);
        if (!hunk) return out_of_memory(l);
        hle_w32(l.m, hunk, uint32_t(bytes));
        hle_w32(l.m, hunk + 4, 0);
        uint32_t bptr = (hunk + 4) >> 2;
        hle_w32(l.m, l.table + 4 * i, bptr);
        if (previous) hle_w32(l.m, previous, bptr);
        else l.seglist = bptr;
        previous = hunk + 4;
    }
    return true;
}

bool hunk_reloc32(HunkLoad &l, uint32_t h) {
    uint32_t bptr = slot(l, h), contents = (bptr << 2) + 4, holds = capacity(l, bptr);
    for (;;) {
        uint32_t count, target, offset;
        if (!need_long(l, count)) return false;
        if (!count) return true;
        if (!need_long(l, target)) return false;
        uint32_t target_bptr = target < l.slots ? slot(l, target) : 0;
        if (!target_bptr) return fail(l, "LoadSeg: RELOC32 against hunk %u, which is not loaded", target);
        uint32_t base = (target_bptr << 2) + 4;
        for (uint32_t i = 0; i < count; i++) {
            if (!need_long(l, offset)) return false;
            // A longword outside the hunk would belong to other memory.
            if (uint64_t(offset) + 4 > holds)
                return fail(l, "LoadSeg: RELOC32 at offset %u of hunk %u, which holds %u bytes", offset, h, holds);
            hle_w32(l.m, contents + offset, hle_r32(l.m, contents + offset) + base);
        }
    }
}

bool hunk_symbols(HunkLoad &l) {
    for (;;) {
        uint32_t length;
        if (!need_long(l, length)) return false;
        if (!length) return true;
        if (!skip_longs(l, (length & 0xFFFFFF) + 1)) return false;
    }
}

// Reads the blocks after a header until the end of the file, HUNK_OVERLAY or HUNK_BREAK, which
// it leaves in `end` (0 for the end of the file).
bool hunk_bodies(HunkLoad &l, uint32_t &end) {
    uint32_t h = l.first, id, size, count;
    bool open = false;
    while (read_long(l, id)) {
        uint32_t type = id & ~MEMORY_BITS;
        switch (type) {
        case HUNK_CODE:
        case HUNK_DATA:
        case HUNK_BSS: {
            if (open) h++;
            if (h > l.last) return fail(l, "LoadSeg: more hunks than HUNK_HEADER lists");
            if (!need_long(l, size)) return false;
            uint32_t bytes = (size & ~MEMORY_BITS) * 4, holds = capacity(l, slot(l, h));
            if (holds < bytes) return fail(l, "LoadSeg: hunk %u holds %u bytes, HUNK_HEADER gave it %u", h, bytes, holds);
            open = true;
            if (type == HUNK_BSS || !bytes) break;
            bool in_ram;
            uint32_t contents = (slot(l, h) << 2) + 4;
            if (!read_into_ram(l, contents, bytes, in_ram))
                return in_ram ? fail(l, "LoadSeg: the file ends inside hunk %u", h)
                              : fail(l, "LoadSeg: hunk %u at 0x%06X is not in RAM", h, contents);
            break;
        }
        case HUNK_RELOC32:
            if (!open) return fail(l, "LoadSeg: HUNK_RELOC32 before any hunk");
            if (!hunk_reloc32(l, h)) return false;
            break;
        case HUNK_SYMBOL:
            if (!hunk_symbols(l)) return false;
            break;
        case HUNK_DEBUG:
            if (!need_long(l, count) || !skip_longs(l, count)) return false;
            break;
        case HUNK_END:
            if (!open) return fail(l, "LoadSeg: HUNK_END before any hunk");
            h++;
            open = false;
            break;
        case HUNK_OVERLAY:
        case HUNK_BREAK:
            if (h <= l.last) return fail(l, "LoadSeg: block 0x%X before hunk %u", type, h);
            end = type;
            return true;
        default:
            return fail(l, "LoadSeg: hunk type 0x%X is not implemented", type);
        }
    }
    if (h <= l.last) return fail(l, "LoadSeg: the file ends before hunk %u", h);
    end = 0;
    return true;
}

// HUNK_OVERLAY after the root's hunks: the overlay table, and the overlay manager's longs in
// the first hunk.
bool hunk_overlay(HunkLoad &l, uint32_t file, HunkOverlay *overlay) {
    uint32_t size, first = l.seglist << 2;
    if (!need_long(l, size)) return false;
    // The longs at contents offsets 8-23 must lie inside the first hunk.
    if (capacity(l, l.seglist) < OVERLAY_LONGS_END)
        return fail(l, "LoadSeg: the first hunk of an overlaid program holds %u bytes, fewer than %u",
                    capacity(l, l.seglist), OVERLAY_LONGS_END);
    uint64_t bytes = uint64_t(size) * 4 + 4;
    uint32_t table = alloc(l, bytes, MEMF_PUBLIC | MEMF_CLEAR);
    if (!table) return out_of_memory(l);
    bool in_ram;
    if (!read_into_ram(l, table, uint32_t(bytes), in_ram)) {
        hle_free(l.m, table, uint32_t(bytes));
        return in_ram ? fail(l, "LoadSeg: the file ends inside HUNK_OVERLAY")
                      : fail(l, "LoadSeg: the overlay table at 0x%06X is not in RAM", table);
    }
    *overlay = {table, uint32_t(bytes), l.table, l.slots * 4, file};
    const uint32_t longs[] = {file, table, l.table >> 2, 0};
    for (uint32_t i = 0; i < 4; i++) hle_w32(l.m, first + 4 + OVERLAY_LONGS + 4 * i, longs[i]);
    return true;
}

// Undoes a failed load (the root's hunks and table, or a node's hunks and slots), then reports.
uint32_t hunk_fail(HunkLoad &l, uint32_t *error) {
    hle_hunk_unload(l.m, l.seglist);
    if (l.node) {
        for (uint32_t i = l.first; i <= l.last; i++) hle_w32(l.m, l.table + 4 * i, 0);
    } else if (l.table) {
        hle_free(l.m, l.table, l.slots * 4);
    }
    if (l.fatal[0]) amiga_fatal(l.m, "%s", l.fatal);
    *error = l.error;
    return 0;
}

} // namespace

uint32_t hle_hunk_load(Machine *m, const HunkReader &reader, uint32_t file, uint32_t *error, HunkOverlay *overlay) {
    *error = 0;
    *overlay = {};
    HunkLoad l{m, &reader, false, 0, 0};
    uint32_t id, end = 0;
    if (!read_long(l, id) || (id & ~MEMORY_BITS) != HUNK_HEADER) {
        *error = HUNK_ERROR_WRONG_TYPE;
        return 0;
    }
    if (!hunk_header(l) || !hunk_bodies(l, end)) return hunk_fail(l, error);
    switch (end) {
    case 0:
        hle_free(m, l.table, l.slots * 4);
        return l.seglist;
    case HUNK_OVERLAY:
        if (!hunk_overlay(l, file, overlay)) return hunk_fail(l, error);
        return l.seglist;
    default:
        fail(l, "LoadSeg: HUNK_BREAK outside an overlay node");
        return hunk_fail(l, error);
    }
}

uint32_t hle_hunk_node(Machine *m, const HunkReader &reader, uint32_t table, uint32_t table_size, uint32_t *error) {
    *error = 0;
    HunkLoad l{m, &reader, true, table, table_size / 4};
    uint32_t id, end = 0;
    if (!read_long(l, id)) fail(l, "LoadSeg: the file ends inside a hunk");
    else if ((id &= ~MEMORY_BITS) != HUNK_HEADER) fail(l, "LoadSeg: an overlay node starts with 0x%X, not HUNK_HEADER", id);
    else if (hunk_header(l) && hunk_bodies(l, end) && end != HUNK_BREAK)
        fail(l, "LoadSeg: an overlay node ends without HUNK_BREAK");
    if (l.fatal[0] || l.error) return hunk_fail(l, error);
    return l.seglist;
}

void hle_hunk_unload(Machine *m, uint32_t seglist) {
    // A list unloaded twice reads its links from freed memory, which exec lets pass: the walk is
    // bounded for a list that runs in a circle.
    for (uint32_t bptr = seglist, steps = 0; bptr && hle_walk_on(m, steps, "the segment list", seglist << 2);) {
        uint32_t start = allocation(bptr), size = hle_r32(m, start), next = hle_r32(m, start + 4);
        // A size below the two longs of a hunk frees nothing, and a list looping back to it
        // would never end.
        if (size < 8) {
            amiga_fatal(m, "UnLoadSeg: the hunk at 0x%06X gives its size as %u", start, size);
            return;
        }
        hle_free(m, start, size);
        bptr = next;
    }
}
