// hunkify.cpp - ELF sections to hunks, relocations to RELOC32, and the overlay layout.
#include "hunkify.h"

#include "elf_m68k.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// Converts one or more ELF files into a single AmigaDOS load file. hunkify_build loads each input
// into a Unit and lets layout merge its sections into at most one code, one data and one BSS hunk,
// numbered across all inputs. check_levels then builds the overlay tree, relocate patches the
// contents through resolve_symbol, and collect_symbols gathers the names. Finally each unit is
// serialised on its own and, with more than one input, the nodes are joined behind the root by an
// overlay table. The order is fixed: resolving needs finished placements and parent links, and the
// headers need the total hunk count.
const uint32_t kind_block[HUNKIFY_KINDS] = {HUNK_CODE, HUNK_DATA, HUNK_BSS};

// The loader fills these contents bytes of an overlaid root's first hunk: the file handle, the
// overlay table, the hunk table and the global vector.
const uint32_t overlay_slots_begin = 8, overlay_slots_end = 24;

struct Hunk {
    HunkifyKind kind = HUNKIFY_CODE;
    uint32_t slot = 0;
    // Exact byte count; the contents and the output file round it up to longwords.
    uint32_t size = 0;
    Bytes contents;                                   // empty for BSS
    std::map<uint32_t, std::vector<uint32_t>> relocs; // target slot -> patched offsets
    std::vector<std::pair<uint32_t, std::string>> symbols;
};

struct Placement {
    int hunk = -1; // index into Unit::hunks; -1 for a section that is not loaded
    uint32_t offset = 0;
};

// One input file: the root (level 0) or an overlay node.
struct Unit {
    ElfObject elf;
    unsigned level = 0;
    int parent = -1; // the unit above a node in the overlay tree
    std::vector<Placement> place;
    std::vector<Hunk> hunks;
    std::map<std::string, uint32_t> globals; // defined global symbols -> symbol index
    Bytes file;                               // this unit's part of the output
};

// Where a relocation's symbol lies: an absolute value, or an offset in a hunk.
struct Target {
    bool absolute = false;
    uint32_t value = 0; // the absolute value, or the offset inside the hunk
    uint32_t slot = 0;
    const Unit *unit = nullptr;
};

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

bool fail(const Unit &u, std::string &err, const std::string &what) {
    err = u.elf.path + ": " + what;
    return false;
}

std::string site(const Unit &u, const ElfReloc &r) {
    return "relocation " + elf_reloc_name(r.type) + " against '" + elf_symbol_name(u.elf, r.symbol) + "' at " +
           u.elf.sections[r.section].name + "+" + hex(r.offset);
}

// Works in two passes over the sections: the first adds up each kind's size, the second places and
// copies. Both must apply the same skipping and rounding, or the copies would not fit the buffers
// sized by the first.
bool layout(Unit &u, uint32_t &next_slot, std::string &err) {
    const ElfObject &elf = u.elf;
    uint32_t size[HUNKIFY_KINDS] = {};
    std::vector<int> kind_of(elf.sections.size(), -1);
    for (size_t i = 0; i < elf.sections.size(); ++i) {
        const ElfSection &s = elf.sections[i];
        if (!(s.flags & ELF_SHF_ALLOC) || s.type == ELF_SHT_NOTE) continue;
        if (s.type != ELF_SHT_PROGBITS && s.type != ELF_SHT_NOBITS)
            return fail(u, err, "section " + s.name + " (ELF section type " + std::to_string(s.type) +
                                    ") has no place in a hunk");
        if (s.align > 4)
            return fail(u, err, "section " + s.name + " asks for " + std::to_string(s.align) +
                                    "-byte alignment; hunks are only longword aligned");
        // Read-only data has no EXECINSTR flag and so goes to the data hunk. NOBITS is tested
        // first because such a section has no bytes to copy, whatever its flags.
        int kind = s.type == ELF_SHT_NOBITS ? HUNKIFY_BSS : (s.flags & ELF_SHF_EXECINSTR) ? HUNKIFY_CODE : HUNKIFY_DATA;
        kind_of[i] = kind;
        // ELF allows an alignment of 0 for no constraint; 1 avoids a division by zero.
        uint32_t align = s.align ? s.align : 1;
        // With 6 bytes so far, a 10-byte section aligned to 4 starts at (6 + 3) / 4 * 4 = 8 and
        // brings the size to 18.
        size[kind] = (size[kind] + align - 1) / align * align + s.size;
    }
    int hunk_of_kind[HUNKIFY_KINDS];
    for (int k = 0; k < HUNKIFY_KINDS; ++k) {
        hunk_of_kind[k] = -1;
        // A kind with no bytes gets no hunk and uses up no slot. Its sections stay unplaced, so a
        // symbol in one counts as not loaded.
        if (!size[k]) continue;
        hunk_of_kind[k] = int(u.hunks.size());
        Hunk h;
        h.kind = HunkifyKind(k);
        // The counter carries on from the previous unit and a unit's slots are consecutive;
        // write_header relies on that to give just the first and last.
        h.slot = next_slot++;
        h.size = size[k];
        // Padded with zeros to a longword: 18 bytes become 20, matching the length that
        // write_hunks states.
        if (k != HUNKIFY_BSS) h.contents.assign((size[k] + 3) & ~3u, 0);
        u.hunks.push_back(std::move(h));
    }
    uint32_t used[HUNKIFY_KINDS] = {};
    u.place.assign(elf.sections.size(), Placement{});
    for (size_t i = 0; i < elf.sections.size(); ++i) {
        int kind = kind_of[i];
        if (kind < 0 || hunk_of_kind[kind] < 0) continue;
        const ElfSection &s = elf.sections[i];
        uint32_t align = s.align ? s.align : 1;
        used[kind] = (used[kind] + align - 1) / align * align;
        u.place[i] = {hunk_of_kind[kind], used[kind]};
        Hunk &h = u.hunks[size_t(hunk_of_kind[kind])];
        if (kind != HUNKIFY_BSS)
            std::copy_n(elf.bytes.begin() + s.offset, s.size, h.contents.begin() + used[kind]);
        used[kind] += s.size;
    }
    // Weak definitions count too. emplace keeps the first symbol of a name and ignores later ones.
    for (uint32_t i = 0; i < elf.symbols.size(); ++i) {
        const ElfSymbol &sym = elf.symbols[i];
        if ((sym.bind == ELF_STB_GLOBAL || sym.bind == ELF_STB_WEAK) && sym.shndx != ELF_SHN_UNDEF)
            u.globals.emplace(sym.name, i);
    }
    return true;
}

// A symbol defined in unit u, or (undefined there) in the units above it in the overlay tree.
bool resolve_symbol(const std::vector<Unit> &units, const Unit &u, uint32_t index, const ElfReloc &r, Target &t,
                    std::string &err) {
    const ElfSymbol &sym = u.elf.symbols[index];
    if (sym.shndx == ELF_SHN_ABS) {
        t = {true, sym.value, 0, &u};
        return true;
    }
    if (sym.shndx == ELF_SHN_COMMON)
        return fail(u, err, site(u, r) + ": '" + sym.name + "' is a common symbol; compile with -fno-common");
    if (sym.shndx != ELF_SHN_UNDEF) {
        const Placement &p = u.place[sym.shndx];
        if (p.hunk < 0)
            return fail(u, err, site(u, r) + ": section " + u.elf.sections[sym.shndx].name + " is not loaded");
        t = {false, p.offset + elf_symbol_offset(u.elf, sym), u.hunks[size_t(p.hunk)].slot, &u};
        return true;
    }
    // The nearest unit above wins. globals holds no undefined symbols, so the nested call settles
    // the matter without climbing further. A node's siblings and children are not searched, as
    // they need not be in memory with it.
    for (int up = u.parent; up >= 0; up = units[size_t(up)].parent) {
        const Unit &owner = units[size_t(up)];
        auto it = owner.globals.find(sym.name);
        if (it != owner.globals.end()) return resolve_symbol(units, owner, it->second, r, t, err);
    }
    // Tested after the climb, so a weak reference still finds a definition above; otherwise it
    // becomes plain 0.
    if (sym.bind == ELF_STB_WEAK) {
        t = {true, 0, 0, &u};
        return true;
    }
    std::string where = u.level == 0 && units.size() > 1 ? " (the root of an overlaid program cannot refer to its nodes)"
                        : u.level > 0 ? " (a node can refer to the root and to the nodes above it)"
                                      : "";
    return fail(u, err, site(u, r) + ": the symbol is undefined" + where);
}

// An absolute field may hold a signed or an unsigned value, a displacement just a signed one: 16
// bits allow -32768 to 65535 or -32768 to 32767.
bool fits(int64_t value, uint32_t width, bool pc_relative) {
    int64_t low = -(int64_t(1) << (width * 8 - 1));
    int64_t high = pc_relative ? -low - 1 : (int64_t(1) << (width * 8)) - 1;
    return value >= low && value <= high;
}

// Writes big-endian: 0x1234 at width 2 is stored as 0x12, 0x34. Old bytes are overwritten, not
// added to, because a RELA entry carries its addend itself.
void patch(Bytes &contents, uint32_t offset, uint32_t width, uint32_t value) {
    for (uint32_t i = 0; i < width; ++i) contents[offset + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

bool relocate(const std::vector<Unit> &units, Unit &u, std::string &err) {
    for (const ElfReloc &r : u.elf.relocs) {
        const Placement &p = u.place[r.section];
        if (r.type == R_68K_NONE || p.hunk < 0) continue;
        Hunk &h = u.hunks[size_t(p.hunk)];
        uint32_t at = p.offset + r.offset;
        Target t;
        if (!resolve_symbol(units, u, r.symbol, r, t, err)) return false;
        // 64 bits keep the true sum, so fits sees an overflow that 32 bits would hide.
        int64_t value = int64_t(t.value) + r.addend;
        switch (r.type) {
        // Stores the offset inside the target hunk; the loader adds that hunk's address. Symbol
        // offset 0x2C with addend 4 stores 0x30 and lists this place under the target's slot.
        // Absolute values are final and get no entry.
        case R_68K_32:
            patch(h.contents, at, 4, uint32_t(value));
            if (!t.absolute) h.relocs[t.slot].push_back(at);
            continue;
        case R_68K_16:
        case R_68K_8: {
            uint32_t width = r.type == R_68K_16 ? 2 : 1;
            if (!t.absolute)
                return fail(u, err, site(u, r) + ": a " + std::to_string(width * 8) +
                                        "-bit absolute address cannot be relocated by the loader (only 32-bit "
                                        "addresses become HUNK_RELOC32 entries)");
            if (!fits(value, width, false))
                return fail(u, err, site(u, r) + ": the value " + hex(uint32_t(value)) + " does not fit");
            patch(h.contents, at, width, uint32_t(value));
            continue;
        }
        case R_68K_PC32:
        case R_68K_PC16:
        case R_68K_PC8: {
            uint32_t width = r.type == R_68K_PC32 ? 4 : r.type == R_68K_PC16 ? 2 : 1;
            // The distance is known now just when both ends lie in the same hunk, since the loader
            // places each hunk separately.
            if (t.absolute || t.unit != &u || t.slot != h.slot)
                return fail(u, err, site(u, r) + ": a PC-relative reference " +
                                        (t.absolute ? std::string("to an absolute symbol")
                                                    : "from hunk " + std::to_string(h.slot) + " to hunk " +
                                                          std::to_string(t.slot)) +
                                        " changes with where the loader puts the hunks");
            // The displacement counts from the patched field: a target at 0x40 and a field at 0x12
            // give 0x2E.
            value -= at;
            if (width < 4 && !fits(value, width, true))
                return fail(u, err, site(u, r) + ": the displacement " + std::to_string(value) + " does not fit");
            patch(h.contents, at, width, uint32_t(value));
            continue;
        }
        default:
            return fail(u, err, site(u, r) + ": this relocation type cannot be expressed in a hunk file");
        }
    }
    return true;
}

void collect_symbols(Unit &u) {
    const ElfObject &elf = u.elf;
    for (const ElfSymbol &sym : elf.symbols) {
        // An empty name would be written with length 0, which is the mark that ends a HUNK_SYMBOL
        // block.
        if (sym.name.empty() || sym.type == ELF_STT_SECTION || sym.type == ELF_STT_FILE) continue;
        // Absolute and common symbols have reserved indexes beyond the sections, so they drop out
        // here.
        if (sym.shndx == ELF_SHN_UNDEF || sym.shndx >= elf.sections.size()) continue;
        const Placement &p = u.place[sym.shndx];
        if (p.hunk >= 0) u.hunks[size_t(p.hunk)].symbols.emplace_back(p.offset + elf_symbol_offset(elf, sym), sym.name);
    }
    for (Hunk &h : u.hunks) std::sort(h.symbols.begin(), h.symbols.end());
}

// The root's first hunk must leave the loader's four longwords alone.
bool check_overlay_root(const Unit &root, std::string &err) {
    const Hunk &first = root.hunks.front();
    if (first.size < overlay_slots_end)
        return fail(root, err, "the first hunk of an overlaid root is " + std::to_string(first.size) +
                                   " bytes long; the loader writes its file handle, overlay table, hunk table "
                                   "and global vector at contents offsets 8-23, so it needs at least 24");
    for (uint32_t i = overlay_slots_begin; i < overlay_slots_end && !first.contents.empty(); ++i)
        if (first.contents[i])
            return fail(root, err, "the first hunk of an overlaid root holds data at offset " + hex(i) +
                                       "; contents offsets 8-23 belong to the loader and must be zero");
    // Each entry covers four bytes, so overlap counts: one at 6 reaches byte 9 and is refused,
    // while those at 4 and 24 just miss the range.
    for (const auto &[slot, offsets] : first.relocs)
        for (uint32_t at : offsets)
            if (at + 4 > overlay_slots_begin && at < overlay_slots_end)
                return fail(root, err, "the first hunk of an overlaid root is relocated at offset " + hex(at) +
                                           "; contents offsets 8-23 belong to the loader");
    return true;
}

uint32_t chip_bit(const Hunk &h, const HunkifyOptions &options) { return options.chip[h.kind] ? uint32_t(HUNKF_CHIP) : 0; }

// The table size counts the hunks of all units, while first and last cover just this one: after a
// root with 3 hunks, a node with 2 writes 5, 3, 4.
void write_header(Bytes &out, const Unit &u, uint32_t table_size, const HunkifyOptions &options) {
    tool_append32(out, HUNK_HEADER);
    tool_append32(out, 0); // no resident library names
    tool_append32(out, table_size);
    tool_append32(out, u.hunks.front().slot);
    tool_append32(out, u.hunks.back().slot);
    for (const Hunk &h : u.hunks) tool_append32(out, (h.size + 3) / 4 | chip_bit(h, options));
}

void write_hunks(Bytes &out, const Unit &u, const HunkifyOptions &options) {
    for (const Hunk &h : u.hunks) {
        tool_append32(out, kind_block[h.kind] | chip_bit(h, options));
        tool_append32(out, (h.size + 3) / 4);
        out.insert(out.end(), h.contents.begin(), h.contents.end());
        if (!h.relocs.empty()) {
            tool_append32(out, HUNK_RELOC32);
            // The pair is copied, not referenced, so that the offsets can be sorted while the hunk
            // stays const.
            for (auto [slot, offsets] : h.relocs) {
                std::sort(offsets.begin(), offsets.end());
                tool_append32(out, uint32_t(offsets.size()));
                tool_append32(out, slot);
                for (uint32_t at : offsets) tool_append32(out, at);
            }
            tool_append32(out, 0);
        }
        if (options.symbols && !h.symbols.empty()) {
            tool_append32(out, HUNK_SYMBOL);
            for (const auto &[value, name] : h.symbols) {
                // Name lengths are in longwords, with zero padding: 5 characters take (5 + 3) / 4
                // = 2 longwords.
                uint32_t longs = uint32_t(name.size() + 3) / 4;
                tool_append32(out, longs);
                Bytes padded(longs * 4, 0);
                std::copy(name.begin(), name.end(), padded.begin());
                out.insert(out.end(), padded.begin(), padded.end());
                tool_append32(out, value);
            }
            tool_append32(out, 0);
        }
        tool_append32(out, HUNK_END);
    }
}

// The overlay table: M + 2 (where the data entries start, M being the deepest level), M + 1
// zero longwords for the overlay manager's record of the node loaded at each level, then eight
// longwords per global symbol of every node: the node's file offset, two reserved zeros, its
// level and ordinate, its first hunk, the symbol's hunk and the symbol's offset in that hunk.
Bytes overlay_table(const std::vector<Unit> &units, const std::vector<uint32_t> &node_offsets) {
    unsigned deepest = 0;
    for (const Unit &u : units) deepest = std::max(deepest, u.level);
    Bytes table;
    tool_append32(table, deepest + 2);
    for (unsigned i = 0; i <= deepest; ++i) tool_append32(table, 0);
    // Ordinates count from 1 within a level over the whole tree; they do not restart under a new
    // parent.
    std::vector<uint32_t> ordinates(deepest + 1, 0);
    for (size_t n = 1; n < units.size(); ++n) {
        const Unit &u = units[n];
        uint32_t ordinate = ++ordinates[u.level];
        for (const auto &[name, index] : u.globals) {
            const ElfSymbol &sym = u.elf.symbols[index];
            if (sym.shndx >= u.elf.sections.size() || u.place[sym.shndx].hunk < 0) continue;
            const Placement &p = u.place[sym.shndx];
            const uint32_t entry[8] = {node_offsets[n - 1], 0, 0, u.level, ordinate, u.hunks.front().slot,
                                       u.hunks[size_t(p.hunk)].slot, p.offset + elf_symbol_offset(u.elf, sym)};
            for (uint32_t v : entry) tool_append32(table, v);
        }
    }
    return table;
}

// Finds each node's parent from the order of the inputs: the nearest earlier unit of a lower
// level. For levels 1, 2, 2, 1 the parents are the root, node 1, node 1 and the root.
bool check_levels(std::vector<Unit> &units, std::string &err) {
    for (size_t n = 1; n < units.size(); ++n) {
        Unit &u = units[n];
        unsigned above = units[n - 1].level;
        if (u.level == 0 || u.level > above + 1)
            return fail(u, err, "an overlay node of level " + std::to_string(u.level) + " cannot follow " +
                                    (n == 1 ? std::string("the root") : "a node of level " + std::to_string(above)) +
                                    "; levels start at 1 and grow by one at most from one node to the next");
        // The root has level 0 and u.level is at least 1 here, so the walk back stops at the root
        // at the latest.
        size_t p = n - 1;
        while (units[p].level >= u.level) --p;
        u.parent = int(p);
    }
    return true;
}

} // namespace

bool hunkify_build(const std::vector<HunkifyInput> &inputs, const HunkifyOptions &options, Bytes &out,
                   std::string &err) {
    // out is filled after all checks have passed, so it stays empty on failure.
    out.clear();
    if (inputs.empty()) {
        err = "no input file";
        return false;
    }
    // Sized once and never resized, since Target holds pointers into it.
    std::vector<Unit> units(inputs.size());
    uint32_t slots = 0;
    for (size_t n = 0; n < inputs.size(); ++n) {
        Unit &u = units[n];
        u.level = n ? inputs[n].level : 0;
        if (!elf_load(inputs[n].path, u.elf, err) || !layout(u, slots, err)) return false;
        // Later steps take the front and back hunk without asking, so each unit needs at least
        // one.
        if (u.hunks.empty()) return fail(u, err, "no code or data to put in a hunk");
    }
    if (!check_levels(units, err)) return false;
    for (Unit &u : units) {
        if (!relocate(units, u, err)) return false;
        // Runs after relocate, as it inspects the patched contents and the list of RELOC32
        // offsets.
        if (&u == &units[0] && units.size() > 1 && !check_overlay_root(u, err)) return false;
        collect_symbols(u);
    }

    for (Unit &u : units) {
        write_header(u.file, u, slots, options);
        write_hunks(u.file, u, options);
        if (u.level > 0) tool_append32(u.file, HUNK_BREAK);
    }
    out = units[0].file;
    if (units.size() == 1) return true;

    // The table's size does not depend on the node offsets it holds, so a first pass measures it.
    std::vector<uint32_t> node_offsets(units.size() - 1, 0);
    uint32_t table_bytes = uint32_t(overlay_table(units, node_offsets).size());
    // The 8 bytes are HUNK_OVERLAY and the length longword. With a 1000-byte root and a 76-byte
    // table, the first node starts at 1084, and each later one right after its predecessor.
    uint32_t at = uint32_t(out.size()) + 8 + table_bytes;
    for (size_t n = 1; n < units.size(); ++n) {
        node_offsets[n - 1] = at;
        at += uint32_t(units[n].file.size());
    }
    Bytes table = overlay_table(units, node_offsets);
    tool_append32(out, HUNK_OVERLAY);
    tool_append32(out, uint32_t(table.size() / 4 - 1)); // the loader reads this many longwords plus one
    out.insert(out.end(), table.begin(), table.end());
    // Same order as the loop that computed node_offsets, or the table would point to the wrong
    // nodes.
    for (size_t n = 1; n < units.size(); ++n) out.insert(out.end(), units[n].file.begin(), units[n].file.end());
    return true;
}
