// system_fixture.h - a machine booted from a test disk, as the system library tests drive it: the
// disk in DF0 (write-protected), the log collected, frames run until a condition holds or the
// machine stops, and the CLI's console output (dos's "dos: console: " lines) picked out.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "disks/disk_image.h"
#include "hle.h"

inline Machine system_machine;
inline std::vector<std::string> system_log;
inline Bytes system_disk;

inline void system_collect(const char *text) { system_log.emplace_back(text); }

// Boots the disk at `path` in DF0; the test fails if the boot itself does.
inline Machine *boot_disk(const char *path) {
    Machine *m = amiga_init(&system_machine);
    m->log_fn = system_collect;
    system_log.clear();
    system_disk = read_file(path);
    EXPECT_EQ(system_disk.size(), DISK_BYTES) << path;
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
    return !m->fatal && done();
}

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

// Whether the program has printed a line equal to `text`.
inline bool printed(const std::string &text) {
    for (const std::string &l : console_lines())
        if (l == text) return true;
    return false;
}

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
