// hle_hunk.h - the hunk loader: an AmigaDOS executable turned into a segment list in Amiga
// memory as LoadSeg lays it out, including the classic overlay scheme (the root loaded with its
// overlay table and hunk table, the nodes loaded later from the same open file).
//
// The loader knows nothing of files: it pulls bytes through the reader, allocates through exec
// and writes Amiga memory through the HLE accessors.
#pragma once

#include "amiga.h"

// Block identifiers (the top two bits of an identifier or a hunk size are memory flags).
inline constexpr uint32_t HUNK_CODE = 0x3E9, HUNK_DATA = 0x3EA, HUNK_BSS = 0x3EB, HUNK_RELOC32 = 0x3EC,
                          HUNK_SYMBOL = 0x3F0, HUNK_DEBUG = 0x3F1, HUNK_END = 0x3F2, HUNK_HEADER = 0x3F3,
                          HUNK_OVERLAY = 0x3F5, HUNK_BREAK = 0x3F6;
inline constexpr uint32_t HUNKF_CHIP = 1u << 30, HUNKF_FAST = 1u << 31;

// The IoErr codes a load can end with.
inline constexpr uint32_t HUNK_ERROR_NO_FREE_STORE = 103, HUNK_ERROR_WRONG_TYPE = 212;

// Delivers up to `count` bytes of the file into `buffer` and returns how many it delivered; a
// short count is the end of the file.
typedef uint32_t (*HunkReadFn)(Machine *m, void *user, uint8_t *buffer, uint32_t count);
struct HunkReader {
    HunkReadFn read;
    void *user; // handed back on every call
};

// What a root load that met HUNK_OVERLAY leaves for the overlay manager's later node loads.
struct HunkOverlay {
    uint32_t table, table_size; // the overlay table (address, bytes); 0 without overlays
    uint32_t hunks, hunks_size; // the hunk table, kept allocated (address, bytes)
    uint32_t file;              // the file handle (BCPL) the program was loaded from
};

// Loads a whole program; returns its segment list (BCPL), or 0 with *error set to 212 (not a
// hunk file) or 103 (no memory), or to 0 after a fatal error.
uint32_t hle_hunk_load(Machine *m, const HunkReader &reader, uint32_t file, uint32_t *error, HunkOverlay *overlay);
// Loads the overlay node at the reader's position into the hunk table (address and size in
// bytes, as HunkOverlay holds them); returns the node's segment list or 0 (as above).
uint32_t hle_hunk_node(Machine *m, const HunkReader &reader, uint32_t table, uint32_t table_size, uint32_t *error);
// Frees every hunk of a segment list.
void hle_hunk_unload(Machine *m, uint32_t seglist);
