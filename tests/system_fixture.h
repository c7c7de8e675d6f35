// system_fixture.h - a machine booted from a test disk, as the system library tests drive it: the
// disk in DF0 (write-protected), the log collected, frames run until a condition holds or the
// machine stops, and the CLI's console output (dos's "dos: console: " lines, one per line a
// program wrote) picked out. A disk made with a blank S:Startup-Sequence lets each case write its own script.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "disks/disk_image.h"
#include "hle.h"
#include "hle_ofs.h"

inline Machine system_machine;
inline std::vector<std::string> system_log;
inline Bytes system_disk;

inline void system_collect(const char *text) { system_log.emplace_back(text); }

// Boots the disk at `path` in DF0; the test fails if the boot itself does. `script`, when given,
// is written over the start of the disk's S:Startup-Sequence, which must be long enough.
inline Machine *boot_disk(const char *path, const char *script = nullptr) {
    Machine *m = amiga_init(&system_machine);
    m->log_fn = system_collect;
    system_log.clear();
    system_disk = read_file(path);
    EXPECT_EQ(system_disk.size(), DISK_BYTES) << path;
    if (script && system_disk.size() == DISK_BYTES) {
        uint32_t s = hle_ofs_lookup(system_disk.data(), OFS_ROOT, "s");
        uint32_t file = hle_ofs_lookup(system_disk.data(), s, "Startup-Sequence");
        uint32_t n = uint32_t(std::strlen(script));
        EXPECT_EQ(hle_ofs_write(system_disk.data(), file, 0, reinterpret_cast<const uint8_t *>(script), n), n);
    }
    amiga_attach(m, 0, system_disk.data(), nullptr);
    amiga_insert(m, 0, 0);
    EXPECT_EQ(amiga_boot(m), 0) << m->fatal_text;
    return m;
}

// Runs frames until `done` holds (checked before each frame), the machine stops or `limit` frames
// have run; returns whether `done` held.
inline bool run_until(Machine *m, const std::function<bool()> &done, int limit = 500) {
    for (int i = 0; i < limit && !m->fatal; i++) {
        if (done()) return true;
        amiga_run_frame(m);
    }
    return done();
}

// The stop that ends every test script: its last command has returned.
inline constexpr const char *SCRIPT_END = "CLI: S:Startup-Sequence ended; the CLI has no console window";

// Running, or stopped only because the script has ended.
inline bool running_or_ended(const Machine *m) { return !m->fatal || std::string(m->fatal_text) == SCRIPT_END; }

inline void run_frames(Machine *m, int frames) {
    for (int i = 0; i < frames && !m->fatal; i++) amiga_run_frame(m);
}

// What the programs printed, in order: the log lines "dos: console: <text>" without the prefix.
inline std::vector<std::string> console_lines() {
    static const std::string prefix = "dos: console: ";
    std::vector<std::string> lines;
    for (const std::string &l : system_log)
        if (l.rfind(prefix, 0) == 0) lines.push_back(l.substr(prefix.size()));
    return lines;
}

// The first line the programs printed that starts with `prefix`, or "".
inline std::string printed_line(const std::string &prefix) {
    for (const std::string &l : console_lines())
        if (l.rfind(prefix, 0) == 0) return l;
    return "";
}

// Runs until the program pauses as `what` (it prints "pause <what> <address>" and waits until
// the host writes that address); the address that lets it go on, or 0.
inline uint32_t until_pause(Machine *m, const std::string &what) {
    const std::string prefix = "pause " + what + " ";
    unsigned go = 0;
    run_until(m, [&] {
        std::string line = printed_line(prefix);
        return !line.empty() && std::sscanf(line.c_str() + prefix.size(), "%x", &go) == 1;
    });
    return go;
}

inline void resume(Machine *m, uint32_t go) { mem_write32(m, go, 1); }

// Whether the program has printed a line equal to `text`.
inline bool printed(const std::string &text) {
    for (const std::string &l : console_lines())
        if (l == text) return true;
    return false;
}

// A 12-bit colour register value as the frame buffer shows it.
inline uint32_t rgb(uint16_t c) { return (uint32_t(c & 0xF00) << 8 | uint32_t(c & 0xF0) << 4 | (c & 0xF)) * 17; }

inline bool logged_line(const std::string &text) {
    for (const std::string &l : system_log)
        if (l == text) return true;
    return false;
}

inline std::string log_text() {
    std::string all;
    for (const std::string &l : system_log) all += "  " + l + "\n";
    return all;
}
