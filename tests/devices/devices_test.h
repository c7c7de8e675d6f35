// devices_test.h - what the device and resource tests share: the test disk's programs run by a
// script, the lines they print, their pauses, and the machine's stops.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "system_fixture.h"

// One frame in E-clock ticks (142,102 machine ticks), rounded up.
inline constexpr uint32_t FRAME_ECLOCKS = 14211;

// Boots the test disk with `script` and runs it until the machine stops; what the programs
// printed. The script must run to its end.
inline std::vector<std::string> run_script(const char *script) {
    Machine *m = boot_disk(DEVICES_DISK, script);
    run_until(m, [] { return false; });
    EXPECT_STREQ(m->fatal_text, SCRIPT_END) << log_text();
    return console_lines();
}

// Boots the test disk with `script` and runs it until the machine stops; the stop's message.
inline std::string stop_of(const char *script) {
    Machine *m = boot_disk(DEVICES_DISK, script);
    run_until(m, [] { return false; });
    return m->fatal_text;
}

// The console lines without the pauses.
inline std::vector<std::string> results() {
    std::vector<std::string> lines;
    for (const std::string &l : console_lines())
        if (l.rfind("pause ", 0) != 0) lines.push_back(l);
    return lines;
}
