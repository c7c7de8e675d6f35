// tool_io.h - what the host tools share: big-endian fields, whole-file reads and writes, and
// the command-line conventions (help text, usage errors).
//
// Output files are written under a temporary name beside the target and renamed into place, so a
// failed run never leaves a partial file; tool_remove_output takes away a stale one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline uint32_t tool_get32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint16_t tool_get16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }
inline void tool_put32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}
inline void tool_put16(uint8_t *p, uint16_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
inline void tool_append32(Bytes &out, uint32_t v) {
    out.push_back(uint8_t(v >> 24)); out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8)); out.push_back(uint8_t(v));
}

// Reads a whole file. On failure returns false with err = "PATH: reason".
bool tool_read_file(const std::string &path, Bytes &bytes, std::string &err);
// Writes bytes to path through a temporary file and a rename. On failure nothing is left behind.
bool tool_write_file(const std::string &path, const Bytes &bytes, std::string &err);
// Removes path if it exists (an output left by an earlier, successful run).
void tool_remove_output(const std::string &path);

// Prints a help text given as an array of lines.
template <size_t N> void tool_print_help(const char *const (&lines)[N]) {
    for (const char *line : lines) std::printf("%s\n", line);
}
// Reports a command-line mistake as "TOOL: what" with a pointer to --help; returns exit code 2.
int tool_usage(const char *tool, const std::string &what);
