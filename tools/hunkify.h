// hunkify.h - turns m68k ELF files with kept relocations into an AmigaDOS hunk executable.
//
// Each input file becomes up to three hunks, in this order: code (its executable sections),
// data (its other sections with contents) and BSS (its sections without contents); empty ones
// are left out. R_68K_32 references to another hunk become HUNK_RELOC32 entries, PC-relative
// references inside one hunk are resolved here, and every other relocation is refused.
//
// With more than one input the first is the root of an overlaid program and the others are its
// overlay nodes: the root's hunks, HUNK_OVERLAY and the overlay table, then each node as its own
// HUNK_HEADER and hunks closed by HUNK_BREAK. Hunk numbers are unique across the program, so a
// node's RELOC32 entries may name hunks of the root and of the nodes above it in the tree.
#pragma once

#include "tool_io.h"

#include <string>
#include <vector>

enum : uint32_t {
    HUNK_CODE = 0x3E9, HUNK_DATA = 0x3EA, HUNK_BSS = 0x3EB, HUNK_RELOC32 = 0x3EC,
    HUNK_SYMBOL = 0x3F0, HUNK_END = 0x3F2, HUNK_HEADER = 0x3F3, HUNK_OVERLAY = 0x3F5, HUNK_BREAK = 0x3F6,
    HUNKF_CHIP = 1u << 30,
};

enum HunkifyKind { HUNKIFY_CODE, HUNKIFY_DATA, HUNKIFY_BSS, HUNKIFY_KINDS };

struct HunkifyInput {
    std::string path;
    unsigned level = 0; // 0 for the root; an overlay node's level in the tree, from 1
};

struct HunkifyOptions {
    bool chip[HUNKIFY_KINDS] = {}; // hunks of that kind ask for chip memory
    bool symbols = false;          // add a HUNK_SYMBOL block to every hunk that has symbols
};

// Builds the whole hunk file in out. On failure returns false with err = "FILE: what is wrong".
bool hunkify_build(const std::vector<HunkifyInput> &inputs, const HunkifyOptions &options, Bytes &out,
                   std::string &err);
