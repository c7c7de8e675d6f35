// fuzz_script.cpp - input scripts as a user may write them: the input is the script's text, and
// the stepper is asked for its verdicts on a booted machine until the script ends, fails or has
// asked for a few hundred frames (which the harness counts but does not run: the stepper only
// decides). Every verdict must be one the stepper has, messages stay inside their fields and are
// safe to print, and a shot's name names no other folder.
#include "fuzz_support.h"

#include "script.h"

namespace {

Machine machine, booted;
Bytes disk;
char text[SCRIPT_MAX_BYTES + 1]; // one byte more than a script may have, as the host reads

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_boot(&booted, disk, FUZZ_DISK, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    size_t n = size < sizeof text ? size : sizeof text;
    std::memcpy(text, data, n);
    std::memcpy(&machine, &booted, sizeof machine);
    Script s;
    script_init(&s, text, n);
    for (int tick = 0; tick < 400 && !machine.fatal; tick++) {
        int verdict = script_tick(&s, &machine);
        FUZZ_CHECK(verdict >= SCRIPT_FRAME && verdict <= SCRIPT_REWIND);
        FUZZ_CHECK(s.position <= s.length && s.length <= n && std::strlen(s.line) < sizeof s.line);
        if (verdict == SCRIPT_SHOT)
            FUZZ_CHECK(s.shot[0] && s.shot[0] != '.' && std::strlen(s.shot) < sizeof s.shot &&
                       !std::strpbrk(s.shot, "/\\:") && fuzz_terminal_safe(s.shot));
        if (verdict == SCRIPT_REWIND) FUZZ_CHECK(s.rewind > 0);
        if (verdict == SCRIPT_ENDED) break;
        if (verdict == SCRIPT_TIMEOUT || verdict == SCRIPT_ERROR) {
            FUZZ_CHECK(s.message[0] && std::strlen(s.message) < sizeof s.message && fuzz_terminal_safe(s.message));
            break;
        }
    }
    return 0;
}
