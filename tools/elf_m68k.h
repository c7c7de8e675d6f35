// elf_m68k.h - reads a big-endian 32-bit m68k ELF file whose relocations were kept: a relocatable
// object (`ld -r`, or straight from the assembler) or an executable linked with --emit-relocs.
//
// Only what hunkify needs is kept: the sections, the symbol table and the RELA entries of
// allocated sections. Every structural fault is reported with the file's name.
#pragma once

#include "tool_io.h"

#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t {
    ELF_SHT_PROGBITS = 1, ELF_SHT_SYMTAB = 2, ELF_SHT_RELA = 4, ELF_SHT_NOTE = 7, ELF_SHT_NOBITS = 8,
    ELF_SHT_REL = 9,
    ELF_SHF_WRITE = 1, ELF_SHF_ALLOC = 2, ELF_SHF_EXECINSTR = 4,
    ELF_SHN_UNDEF = 0, ELF_SHN_ABS = 0xFFF1, ELF_SHN_COMMON = 0xFFF2,
    ELF_STB_LOCAL = 0, ELF_STB_GLOBAL = 1, ELF_STB_WEAK = 2,
    ELF_STT_SECTION = 3, ELF_STT_FILE = 4,
};

// Relocation types of the m68k ELF ABI that can appear in our objects.
enum : uint32_t {
    R_68K_NONE = 0, R_68K_32 = 1, R_68K_16 = 2, R_68K_8 = 3,
    R_68K_PC32 = 4, R_68K_PC16 = 5, R_68K_PC8 = 6,
};

struct ElfSection {
    std::string name;
    uint32_t type = 0, flags = 0, addr = 0, offset = 0, size = 0, align = 0;
};

struct ElfSymbol {
    std::string name;
    uint32_t value = 0;
    uint16_t shndx = 0;
    uint8_t bind = 0, type = 0;
};

struct ElfReloc {
    uint32_t section = 0; // index of the section the relocation patches
    uint32_t offset = 0;  // offset inside that section (not an address, even in an executable)
    uint32_t type = 0;
    uint32_t symbol = 0;
    int32_t addend = 0;
};

struct ElfObject {
    std::string path;
    bool executable = false; // symbol values and section addresses are absolute
    Bytes bytes;
    std::vector<ElfSection> sections;
    std::vector<ElfSymbol> symbols;
    std::vector<ElfReloc> relocs;
};

bool elf_load(const std::string &path, ElfObject &elf, std::string &err);
// The relocation type's ABI name ("R_68K_PC16"), or "type N" for one we have no name for.
std::string elf_reloc_name(uint32_t type);
// A symbol's printable name: its own, or its section's name for a section symbol.
std::string elf_symbol_name(const ElfObject &elf, uint32_t symbol);
// A symbol's offset from the start of its section.
uint32_t elf_symbol_offset(const ElfObject &elf, const ElfSymbol &sym);
