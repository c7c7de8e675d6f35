// fuzz_support.h - what the fuzz harnesses share: reading the fuzzer's bytes as numbers and
// pieces, a check that aborts (libFuzzer keeps the input), whole files, and a machine booted from
// a test disk that each input starts again from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "amiga.h"

using Bytes = std::vector<uint8_t>;
inline constexpr size_t DISK_BYTES = AMIGA_DISK_SIZE;

#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

// The fuzzer's bytes taken from the front; past the end every read gives zeros.
struct FuzzInput {
    const uint8_t *data;
    size_t size;
    size_t at = 0;

    size_t left() const { return size - at; }
    uint8_t u8() { return at < size ? data[at++] : 0; }
    uint16_t u16() { return uint16_t(u8() << 8 | u8()); }
    uint32_t u32() { return uint32_t(u16()) << 16 | u16(); }
    // Up to n bytes into out; the rest of out is zeros. Returns how many came from the input.
    size_t bytes(uint8_t *out, size_t n) {
        size_t k = n < left() ? n : left();
        std::memcpy(out, data + at, k);
        std::memset(out + k, 0, n - k);
        at += k;
        return k;
    }
};

inline Bytes fuzz_read_file(const char *path) {
    Bytes bytes;
    if (FILE *f = std::fopen(path, "rb")) {
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

// Whether a text may go to a terminal as it is: no control byte (C0, DEL, C1), and no byte above
// 0x7F but in the two-byte UTF-8 of a Latin-1 letter, as the machine's escaping makes them.
inline bool fuzz_terminal_safe(const char *text) {
    for (const uint8_t *p = reinterpret_cast<const uint8_t *>(text); *p; p++) {
        if (*p < 0x20 || *p == 0x7F) return false;
        if (*p < 0x80) continue;
        if ((*p != 0xC2 && *p != 0xC3) || (p[1] & 0xC0) != 0x80) return false;
        p++;
    }
    return true;
}

// The log goes nowhere (a fuzzer runs millions of machines), but every line must be safe to print.
inline void fuzz_quiet(const char *text) { FUZZ_CHECK(fuzz_terminal_safe(text)); }

// A machine booted from `disk` (held for the process) in DF0 and run for `frames` frames, kept
// as the start of every input. Aborts when the boot fails: the harness would test nothing.
inline void fuzz_boot(Machine *m, Bytes &disk, const char *path, int frames) {
    disk = fuzz_read_file(path);
    FUZZ_CHECK(disk.size() == DISK_BYTES);
    amiga_init(m);
    m->log_fn = fuzz_quiet;
    amiga_attach(m, 0, disk.data(), nullptr);
    amiga_insert(m, 0, 0);
    FUZZ_CHECK(amiga_boot(m) == 0);
    for (int i = 0; i < frames && !m->fatal; i++) amiga_run_frame(m);
    if (m->fatal) std::fprintf(stderr, "fuzz: the boot stopped: %s\n", m->fatal_text);
    FUZZ_CHECK(!m->fatal);
}
