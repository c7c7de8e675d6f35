// fuzz_state.cpp - save states as a user may load them from anywhere: a state saved by our own
// state_save from a machine running the input-script probe, damaged by the input, is
// loaded, and when it is accepted the machine runs on from it. Whatever the sections hold, the
// machine must stay inside its record and stop, if it must, through its fatal report.
//
// Input: a mode byte. Mode 0: the rest is the whole state file. Otherwise a length change
// (a signed 16-bit count of bytes cut from or added to the end), then patches of
// [section u8][offset u32][length u8][bytes] laid over the saved state's sections (over the
// section's name and length when the section byte has its top bit). The patches
// reach the sections of the chips, the CPU, the system and the counters; RAM and the picture
// hold what the guest itself may write, which the guest harness covers. With mode 1 the
// checksum at the end is made to fit the patched state, so that the patches reach the checks
// behind it; other modes leave it as it falls.
#include "fuzz_support.h"
#include "state_file.h"

namespace {

Machine machine, booted;
Bytes disk, saved, state;

struct Section {
    size_t at, size;
};
std::vector<Section> sections;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_boot(&booted, disk, FUZZ_DISK, 150);
    saved.resize(state_size());
    FUZZ_CHECK(state_save(&booted, saved.data()) == saved.size());
    for (size_t at = 44; at + 4 < saved.size();) {
        size_t size = size_t(saved[at + 12]) | size_t(saved[at + 13]) << 8 | size_t(saved[at + 14]) << 16 |
                      size_t(saved[at + 15]) << 24;
        if (size < 65536) sections.push_back({at + 16, size});
        at += 16 + size;
    }
    FUZZ_CHECK(sections.size() == 22);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!size) return 0;
    FuzzInput in{data, size};
    std::memcpy(&machine, &booted, sizeof machine);
    const uint8_t mode = in.u8();
    if (mode == 0) {
        state.assign(data + 1, data + size);
    } else {
        state = saved;
        auto change = int16_t(in.u16());
        if (change < 0) state.resize(state.size() - size_t(-change));
        else state.resize(state.size() + size_t(change), 0);
        while (in.left() >= 6) {
            uint8_t which = in.u8();
            const Section &s = sections[(which & 0x7F) % sections.size()];
            uint32_t offset = in.u32();
            // With the top bit the patch lands in the section's own name and length.
            size_t start = which & 0x80 ? s.at - 16 + offset % 16 : s.at + offset % s.size, length = in.u8();
            for (size_t i = 0; i < length && start + i < state.size(); i++) state[start + i] = in.u8();
        }
        if (mode == 1) state_reseal(state);
    }
    if (state_load(&machine, state.data(), state.size())) {
        FUZZ_CHECK(std::memcmp(&machine, &booted, sizeof machine) == 0); // refused: untouched
        return 0;
    }
    // The host goes on as it would after a load: input between frames, and a state saved again.
    for (int frame = 0; frame < 2 && !machine.fatal; frame++) {
        amiga_key(&machine, 0x40, frame & 1);
        amiga_mouse(&machine, 3, -3, frame & 1, 0);
        amiga_joystick(&machine, 1, frame);
        amiga_run_frame(&machine);
    }
    state.resize(saved.size());
    FUZZ_CHECK(state_save(&machine, state.data()) == saved.size());
    return 0;
}
