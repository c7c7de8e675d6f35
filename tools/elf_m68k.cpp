// elf_m68k.cpp - the m68k ELF reader behind hunkify.
#include "elf_m68k.h"

#include <cstdio>

namespace {

// The ABI's relocation types by number, with the bytes each patches.
struct RelocType {
    const char *name;
    uint32_t width;
};
// Indexed by the type number itself, so the order is fixed: entry 5 is R_68K_PC16, matching the
// enum in the header.
const RelocType reloc_types[] = {
    {"R_68K_NONE", 0},    {"R_68K_32", 4},       {"R_68K_16", 2},       {"R_68K_8", 1},
    {"R_68K_PC32", 4},    {"R_68K_PC16", 2},     {"R_68K_PC8", 1},      {"R_68K_GOT32", 4},
    {"R_68K_GOT16", 2},   {"R_68K_GOT8", 1},     {"R_68K_GOT32O", 4},   {"R_68K_GOT16O", 2},
    {"R_68K_GOT8O", 1},   {"R_68K_PLT32", 4},    {"R_68K_PLT16", 2},    {"R_68K_PLT8", 1},
    {"R_68K_PLT32O", 4},  {"R_68K_PLT16O", 2},   {"R_68K_PLT8O", 1},    {"R_68K_COPY", 0},
    {"R_68K_GLOB_DAT", 4}, {"R_68K_JMP_SLOT", 4}, {"R_68K_RELATIVE", 4},
};
const uint32_t reloc_type_count = sizeof reloc_types / sizeof reloc_types[0];

// Takes 64-bit values and subtracts instead of adding, so a sum cannot wrap: 0xFFFFFFF0 + 0x20 in
// 32 bits would be 0x10 and look valid. The offset is tested first, which keeps the subtraction
// from going below zero.
bool in_file(const ElfObject &elf, uint64_t offset, uint64_t size) {
    return offset <= elf.bytes.size() && size <= elf.bytes.size() - offset;
}

bool fail(const ElfObject &elf, std::string &err, const std::string &what) {
    err = elf.path + ": " + what;
    return false;
}

// A NUL-terminated name at offset inside the string table section strtab.
bool read_name(const ElfObject &elf, uint32_t strtab_off, uint32_t strtab_size, uint32_t offset,
               std::string &name) {
    if (offset >= strtab_size) return false;
    const uint8_t *p = elf.bytes.data() + strtab_off + offset;
    const uint8_t *end = elf.bytes.data() + strtab_off + strtab_size;
    const uint8_t *q = p;
    while (q < end && *q) ++q;
    if (q == end) return false;
    name.assign(reinterpret_cast<const char *>(p), size_t(q - p));
    return true;
}

// Holds a section header's ten longwords in file order, which raw_section relies on for its
// positional braces. The link, info and entsize values are needed while loading and do not reach
// ElfSection.
struct RawSection {
    uint32_t name, type, flags, addr, offset, size, link, info, align, entsize;
};

RawSection raw_section(const uint8_t *p) {
    return {tool_get32(p), tool_get32(p + 4), tool_get32(p + 8), tool_get32(p + 12), tool_get32(p + 16),
            tool_get32(p + 20), tool_get32(p + 24), tool_get32(p + 28), tool_get32(p + 32), tool_get32(p + 36)};
}

bool read_symbols(ElfObject &elf, const RawSection &symtab, const RawSection &strtab, std::string &err) {
    if (symtab.entsize != 16 || symtab.size % 16 || !in_file(elf, symtab.offset, symtab.size))
        return fail(elf, err, "the symbol table is malformed");
    for (uint32_t off = symtab.offset; off < symtab.offset + symtab.size; off += 16) {
        const uint8_t *p = elf.bytes.data() + off;
        ElfSymbol sym;
        if (!read_name(elf, strtab.offset, strtab.size, tool_get32(p), sym.name))
            return fail(elf, err, "a symbol name lies outside the string table");
        sym.value = tool_get32(p + 4);
        // One byte holds both: 0x12 is binding 1 (global) and type 2.
        sym.bind = p[12] >> 4;
        sym.type = p[12] & 15;
        sym.shndx = tool_get16(p + 14);
        // Indexes from 0xFF00 up are reserved markers such as ELF_SHN_ABS, not sections, so they
        // are kept as they are. The test needs elf.sections to be complete.
        if (sym.shndx != ELF_SHN_UNDEF && sym.shndx < 0xFF00 && sym.shndx >= elf.sections.size())
            return fail(elf, err, "symbol '" + sym.name + "' names section " + std::to_string(sym.shndx) +
                                      ", which does not exist");
        // Every entry is kept, the empty first one too, because relocations name symbols by
        // position.
        elf.symbols.push_back(sym);
    }
    return true;
}

bool read_relocs(ElfObject &elf, const RawSection &rela, std::string &err) {
    const ElfSection &target = elf.sections[rela.info];
    if (rela.entsize != 12 || rela.size % 12 || !in_file(elf, rela.offset, rela.size))
        return fail(elf, err, "the relocation section for " + target.name + " is malformed");
    for (uint32_t off = rela.offset; off < rela.offset + rela.size; off += 12) {
        const uint8_t *p = elf.bytes.data() + off;
        ElfReloc r;
        r.section = rela.info;
        // In an executable the field is an address: 0x1010 in a section at 0x1000 becomes 0x10. An
        // address below the section wraps to a very large offset, for the range test further down
        // to refuse.
        r.offset = tool_get32(p) - (elf.executable ? target.addr : 0);
        // The low byte is the type and the upper 24 bits the symbol: 0x00000501 is type 1, symbol
        // 5.
        r.type = tool_get32(p + 4) & 0xFF;
        r.symbol = tool_get32(p + 4) >> 8;
        r.addend = int32_t(tool_get32(p + 8));
        if (r.symbol >= elf.symbols.size())
            return fail(elf, err, "a relocation in " + target.name + " names symbol " + std::to_string(r.symbol) +
                                      ", which does not exist");
        // Types beyond the table get width 0, so just their start is range-checked; relocate in
        // hunkify.cpp has no case for them.
        uint32_t width = r.type < reloc_type_count ? reloc_types[r.type].width : 0;
        if (r.offset > target.size || target.size - r.offset < width)
            return fail(elf, err, "a relocation lies outside " + target.name);
        elf.relocs.push_back(r);
    }
    return true;
}

} // namespace

std::string elf_reloc_name(uint32_t type) {
    if (type < reloc_type_count) return reloc_types[type].name;
    return "type " + std::to_string(type);
}

std::string elf_symbol_name(const ElfObject &elf, uint32_t symbol) {
    const ElfSymbol &sym = elf.symbols[symbol];
    if (sym.type == ELF_STT_SECTION && sym.shndx < elf.sections.size()) return elf.sections[sym.shndx].name;
    return sym.name;
}

// Relocatable objects already store section offsets, executables store addresses: 0x2010 in a
// section at 0x2000 gives 0x10. sym.shndx must be a real section index, so absolute and common
// symbols have to be dealt with before the call.
uint32_t elf_symbol_offset(const ElfObject &elf, const ElfSymbol &sym) {
    return sym.value - (elf.executable ? elf.sections[sym.shndx].addr : 0);
}

// Loads in dependency order: all raw section headers, then named sections, then symbols, which are
// checked against the sections, then relocations, which are checked against the symbols. On
// failure elf may be partly filled.
bool elf_load(const std::string &path, ElfObject &elf, std::string &err) {
    elf = ElfObject{};
    elf.path = path;
    if (!tool_read_file(path, elf.bytes, err)) return false;
    const uint8_t *h = elf.bytes.data();
    // The length is tested first because the fixed header fields read below reach up to byte 51.
    if (elf.bytes.size() < 52 || h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F')
        return fail(elf, err, "not an ELF file");
    if (h[4] != 1 || h[5] != 2 || tool_get16(h + 18) != 4)
        return fail(elf, err, "not a 32-bit big-endian m68k ELF file");
    uint16_t type = tool_get16(h + 16);
    if (type != 1 && type != 2)
        return fail(elf, err, "neither a relocatable object nor an executable (ELF type " + std::to_string(type) + ")");
    elf.executable = type == 2;
    uint32_t shoff = tool_get32(h + 32);
    uint16_t shentsize = tool_get16(h + 46), shnum = tool_get16(h + 48), shstrndx = tool_get16(h + 50);
    if (shentsize != 40 || shnum == 0 || shstrndx >= shnum || !in_file(elf, shoff, uint64_t(shnum) * 40))
        return fail(elf, err, "the section header table is malformed");

    std::vector<RawSection> raw;
    // All headers are read before the sections are named, since the name table may sit at any
    // index.
    for (uint16_t i = 0; i < shnum; ++i) raw.push_back(raw_section(h + shoff + i * 40u));
    const RawSection &names = raw[shstrndx];
    if (!in_file(elf, names.offset, names.size)) return fail(elf, err, "the section name table is malformed");
    int symtab = -1;
    // Every section is kept, unused ones too, so an index in elf.sections equals the index that
    // symbols and relocations use in the file.
    for (uint16_t i = 0; i < shnum; ++i) {
        ElfSection s;
        if (!read_name(elf, names.offset, names.size, raw[i].name, s.name))
            return fail(elf, err, "section " + std::to_string(i) + " has no readable name");
        s.type = raw[i].type;
        s.flags = raw[i].flags;
        s.addr = raw[i].addr;
        s.offset = raw[i].offset;
        s.size = raw[i].size;
        s.align = raw[i].align;
        // A NOBITS section has a size but takes up no bytes in the file, so its file range means
        // nothing.
        if (s.type != ELF_SHT_NOBITS && !in_file(elf, s.offset, s.size))
            return fail(elf, err, "section " + s.name + " lies outside the file");
        if (s.type == ELF_SHT_SYMTAB) {
            if (symtab >= 0) return fail(elf, err, "more than one symbol table");
            symtab = i;
        }
        elf.sections.push_back(s);
    }
    if (symtab < 0) return fail(elf, err, "no symbol table (was it stripped?)");
    if (raw[symtab].link >= shnum) return fail(elf, err, "the symbol table has no string table");
    if (!read_symbols(elf, raw[symtab], raw[raw[symtab].link], err)) return false;

    for (uint16_t i = 0; i < shnum; ++i) {
        if (raw[i].type != ELF_SHT_RELA && raw[i].type != ELF_SHT_REL) continue;
        if (raw[i].info == 0 || raw[i].info >= shnum)
            return fail(elf, err, "relocation section " + elf.sections[i].name + " patches no section");
        // Skipping comes before the checks below, so an odd relocation section for unloaded
        // contents does not fail the whole file.
        if (!(elf.sections[raw[i].info].flags & ELF_SHF_ALLOC)) continue; // debugging information
        if (raw[i].type == ELF_SHT_REL)
            return fail(elf, err, "relocation section " + elf.sections[i].name +
                                      " has no addends (SHT_REL); m68k objects use SHT_RELA");
        // Symbol numbers index the linked table, and just one table was loaded; numbers meant for
        // another would pick the wrong symbols.
        if (raw[i].link != uint32_t(symtab))
            return fail(elf, err, "relocation section " + elf.sections[i].name + " uses another symbol table");
        if (!read_relocs(elf, raw[i], err)) return false;
    }
    return true;
}
