// fuzz_script.cpp - input scripts as a user may write them: the input is the script's text, and
// the stepper is asked for its verdicts on a booted machine until the script ends, fails or has
// asked for a few hundred frames (which the harness counts but does not run: the stepper only
// decides). Messages must stay inside their fields and every verdict be one of the seven.
#include "fuzz_support.h"

#include "script.h"

namespace {

Machine machine, booted;
Bytes disk;
char text[65536];

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_boot(&booted, disk, FUZZ_DISK, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    size_t n = size < sizeof text - 1 ? size : sizeof text - 1;
    std::memcpy(text, data, n);
    text[n] = 0;
    std::memcpy(&machine, &booted, sizeof machine);
    Script s;
    script_init(&s, text);
    for (int tick = 0; tick < 400 && !machine.fatal; tick++) {
        int verdict = script_tick(&s, &machine);
        FUZZ_CHECK(verdict >= SCRIPT_FRAME && verdict <= SCRIPT_ERROR);
        FUZZ_CHECK(s.position <= n && std::strlen(s.line) < sizeof s.line);
        if (verdict == SCRIPT_SHOT) FUZZ_CHECK(std::strlen(s.shot) < sizeof s.shot);
        if (verdict >= SCRIPT_ENDED) {
            if (verdict != SCRIPT_ENDED) FUZZ_CHECK(s.message[0] && std::strlen(s.message) < sizeof s.message);
            break;
        }
    }
    return 0;
}
