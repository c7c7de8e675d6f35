// hunk_file.h - a reader of hunk files for the tests, written from the loader's rules rather
// than from hunkify: the program and each overlay node as a segment of hunks with their
// relocations and symbols, and the overlay table.
#pragma once

#include "tool_io.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace hunk_file {

enum : uint32_t {
    CODE = 0x3E9, DATA = 0x3EA, BSS = 0x3EB, RELOC32 = 0x3EC, SYMBOL = 0x3F0, END = 0x3F2, HEADER = 0x3F3,
    OVERLAY = 0x3F5, BREAK = 0x3F6, MEMORY_BITS = 0xC0000000u, CHIP = 0x40000000u,
};

struct Hunk {
    uint32_t block = 0;       // CODE, DATA or BSS
    uint32_t block_bits = 0;  // the memory bits of the block identifier
    uint32_t header_size = 0; // the size longword from HUNK_HEADER, memory bits included
    Bytes contents;           // size x 4 bytes, zeros for BSS
    std::map<uint32_t, std::vector<uint32_t>> relocs; // target hunk -> offsets
    std::map<std::string, uint32_t> symbols;
};

struct Segment {
    uint32_t offset = 0; // where its HUNK_HEADER starts in the file
    uint32_t table_size = 0, first = 0, last = 0;
    std::vector<Hunk> hunks;
    uint32_t end = 0; // what closed it: 0 for the end of the file, OVERLAY or BREAK
};

struct File {
    std::vector<Segment> segments;
    std::vector<uint32_t> overlay_table;
};

struct Cursor {
    const Bytes &bytes;
    size_t at = 0;
    bool next(uint32_t &v) {
        if (at + 4 > bytes.size()) return false;
        v = tool_get32(bytes.data() + at);
        at += 4;
        return true;
    }
};

inline bool read_blocks(Cursor &in, Segment &seg, File &file, std::string &err) {
    bool open = false;
    uint32_t id;
    while (in.next(id)) {
        uint32_t v, n;
        switch (id & ~MEMORY_BITS) {
        case CODE:
        case DATA:
        case BSS: {
            if (open || seg.hunks.size() == seg.last - seg.first + 1) return err = "a hunk too many", false;
            Hunk &h = seg.hunks.emplace_back();
            h.block = id & ~MEMORY_BITS;
            h.block_bits = id & MEMORY_BITS;
            if (!in.next(v)) return err = "no hunk size", false;
            h.contents.assign(size_t(v & ~MEMORY_BITS) * 4, 0);
            if (h.block != BSS) {
                if (in.at + h.contents.size() > in.bytes.size()) return err = "contents cut short", false;
                std::copy_n(in.bytes.begin() + long(in.at), h.contents.size(), h.contents.begin());
                in.at += h.contents.size();
            }
            open = true;
            break;
        }
        case RELOC32:
            if (!open) return err = "RELOC32 outside a hunk", false;
            while (in.next(n) && n) {
                if (!in.next(v)) return err = "RELOC32 cut short", false;
                for (uint32_t i = 0, offset; i < n && in.next(offset); ++i) seg.hunks.back().relocs[v].push_back(offset);
            }
            break;
        case SYMBOL:
            if (!open) return err = "SYMBOL outside a hunk", false;
            while (in.next(n) && n) {
                std::string name(reinterpret_cast<const char *>(in.bytes.data() + in.at), n * 4);
                name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
                in.at += n * 4;
                if (!in.next(v)) return err = "SYMBOL cut short", false;
                seg.hunks.back().symbols[name] = v;
            }
            break;
        case END:
            if (!open) return err = "END outside a hunk", false;
            open = false;
            break;
        case OVERLAY:
            if (!in.next(n)) return err = "OVERLAY without a size", false;
            for (uint32_t i = 0; i <= n; ++i)
                if (!in.next(v)) return err = "the overlay table is cut short", false;
                else file.overlay_table.push_back(v);
            seg.end = OVERLAY;
            return true;
        case BREAK:
            seg.end = BREAK;
            return true;
        default:
            return err = "unknown block " + std::to_string(id), false;
        }
    }
    return true;
}

// Reads a whole file; returns "" or what is wrong.
inline std::string parse(const Bytes &bytes, File &file) {
    Cursor in{bytes};
    std::string err;
    while (in.at < bytes.size()) {
        Segment &seg = file.segments.emplace_back();
        seg.offset = uint32_t(in.at);
        uint32_t id, names;
        if (!in.next(id) || id != HEADER) return "no HUNK_HEADER at " + std::to_string(seg.offset);
        if (!in.next(names) || names || !in.next(seg.table_size) || !in.next(seg.first) || !in.next(seg.last) ||
            seg.last < seg.first)
            return "a malformed HUNK_HEADER at " + std::to_string(seg.offset);
        std::vector<uint32_t> sizes(seg.last - seg.first + 1);
        for (uint32_t &size : sizes)
            if (!in.next(size)) return "HUNK_HEADER cut short";
        if (!read_blocks(in, seg, file, err)) return err;
        if (seg.hunks.size() != sizes.size()) return "fewer hunks than HUNK_HEADER declares";
        for (size_t i = 0; i < sizes.size(); ++i) seg.hunks[i].header_size = sizes[i];
    }
    return "";
}

// A hunk's contents as the loader leaves them with hunk i at bases[i].
inline Bytes relocated(const Hunk &h, const std::map<uint32_t, uint32_t> &bases) {
    Bytes out = h.contents;
    for (const auto &[target, offsets] : h.relocs)
        for (uint32_t offset : offsets) tool_put32(out.data() + offset, tool_get32(out.data() + offset) + bases.at(target));
    return out;
}

} // namespace hunk_file
