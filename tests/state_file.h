// state_file.h - a save state's file as tests edit it: where a section's bytes lie, and the
// checksum at its end made to fit the bytes again, so that an edit reaches the checks behind it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "amiga.h"

// The offset of the named section's data in a state, 0 when the state has no such section.
inline size_t state_section(const std::vector<uint8_t> &state, const char *name) {
    for (size_t p = 44; p + 16 <= state.size();) {
        const uint32_t size = uint32_t(state[p + 12]) | uint32_t(state[p + 13]) << 8 | uint32_t(state[p + 14]) << 16 |
                              uint32_t(state[p + 15]) << 24;
        if (!std::strncmp(reinterpret_cast<const char *>(&state[p]), name, 12)) return p + 16;
        p += 16 + size;
    }
    return 0;
}

// Writes the CRC-32 of all bytes before the last four into them.
inline void state_reseal(std::vector<uint8_t> &state) {
    if (state.size() < 4) return;
    const uint32_t crc = amiga_crc32(state.data(), state.size() - 4);
    for (int i = 0; i < 4; i++) state[state.size() - 4 + size_t(i)] = uint8_t(crc >> (8 * i));
}
