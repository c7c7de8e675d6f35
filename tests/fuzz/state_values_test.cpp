// state_values_test.cpp - a state from anywhere whose sections hold values the machine never
// writes, where they would index the machine's own tables or make it run through time at once,
// is refused with the message of the section that holds them, and the machine is left as it was.
#include "system_fixture.h"

#include <cstddef>

#include "state_file.h"

namespace {

// A member's bytes inside a saved state, at its section's data plus its offset there; the
// checksum is made to fit, as a state edited with care would be.
template <typename T> void put(Bytes &state, const char *section, size_t offset, T value) {
    // The result is the place of the section's data in the state, and 0 stands for a section that
    // was not found.
    const size_t at = state_section(state, section);
    // A failed ASSERT leaves only this function, not the test: the state then goes on to
    // state_load without this write, and the missing section is reported by name.
    ASSERT_NE(at, 0u) << "no section " << section;
    // T sets how many bytes are written, so each call must name the member's own width:
    // put<uint32_t> on a one-byte member would overwrite three neighbours as well. Nothing here
    // holds the offset to the section's size. Copying bytes also spares the target from having to
    // be aligned for T.
    std::memcpy(&state[at + offset], &value, sizeof value);
    // Without a fitting checksum the state could be refused for that alone, and the check on the
    // value would never be reached.
    state_reseal(state);
}

// One damaged state and the refusal it must meet.
struct Case {
    const char *what;
    // A plain function pointer, so the lambdas in the table can capture nothing; all they work on
    // is the state passed in.
    void (*damage)(Bytes &);
    // Compared as a whole string, so a change in the loader's wording has to be made here too.
    const char *message;
};

// Each message names the section that its own row writes to, so a refusal by some other section's
// check fails the row. Offsets are in bytes: cylinder + 2 is the third one-byte entry, while sum +
// 4 is the second 32-bit one. Limits taken from a constant are passed by one, as with Hle::FRAMES
// + 1.
const Case cases[] = {
    {"a key ring tail beyond the ring", [](Bytes &s) { put<uint32_t>(s, "key_tail", 0, 1000); },
     "the key_tail section does not match this build"},
    {"a key ring head beyond the ring", [](Bytes &s) { put<uint32_t>(s, "key_head", 0, 64); },
     "the key_head section does not match this build"},
    {"more loads than the log holds", [](Bytes &s) { put<uint32_t>(s, "load_count", 0, 4097); },
     "the load_count section does not match this build"},
    {"a drive holding a role without an image", [](Bytes &s) { put<int8_t>(s, "drive_role", 1, 3); },
     "the drive_role section does not match this build"},
    {"a drive holding no role at all", [](Bytes &s) { put<int8_t>(s, "drive_role", 0, 100); },
     "the drive_role section does not match this build"},
    {"a head beyond the last cylinder", [](Bytes &s) { put<uint8_t>(s, "floppy", offsetof(Floppy, cylinder) + 2, 200); },
     "the floppy section does not match this build"},
    {"more continuations than the stack holds",
     [](Bytes &s) { put<uint32_t>(s, "hle", offsetof(Hle, frame_depth), Hle::FRAMES + 1); },
     "the hle section does not match this build"},
    {"more software interrupts than the queue holds",
     [](Bytes &s) { put<uint32_t>(s, "hle", offsetof(Hle, soft_count), 0x40000000); },
     "the hle section does not match this build"},
    {"a console shift state that indexes no key table",
     [](Bytes &s) { put<uint8_t>(s, "hle", offsetof(Hle, con_shift), 7); }, "the hle section does not match this build"},
    {"an assign to a fifth drive",
     [](Bytes &s) { put<int8_t>(s, "hle", offsetof(Hle, assigns) + offsetof(Hle::DosAssign, drive), 4); },
     "the hle section does not match this build"},
    {"console planes beyond chip RAM",
     [](Bytes &s) { put<uint32_t>(s, "hle", offsetof(Hle, con_planes), 0x1F8000); },
     "the hle section does not match this build"},
    {"a volume name without its end",
     [](Bytes &s) {
         // Fills bytes 0 to 31 from the start of volumes, one char at a time, so that no
         // terminating zero is left among them.
         for (size_t i = 0; i < 32; i++) put<char>(s, "hle", offsetof(Hle, volumes) + i, 'V');
     },
     "the hle section does not match this build"},
    {"an open file on a unit that is no drive",
     [](Bytes &s) {
         // Index 3 is the fourth file record: three whole records are skipped, and the member's
         // own offset is added below.
         const size_t file = offsetof(Hle, files) + 3 * sizeof(Hle::DosFile);
         // The record is marked as in use as well, since the case is about an open file and the
         // saved state may have this one closed.
         put<uint8_t>(s, "hle", file + offsetof(Hle::DosFile, in_use), 1);
         put<uint8_t>(s, "hle", file + offsetof(Hle::DosFile, unit), 9);
     },
     "the hle section does not match this build"},
    {"a copper far before the line's start (walked slot by slot)",
     [](Bytes &s) { put<int32_t>(s, "copper", offsetof(Copper, hpos), -1728053143); },
     "the copper section does not match this build"},
    {"a copper in no state it has", [](Bytes &s) { put<uint32_t>(s, "copper", offsetof(Copper, state), 8); },
     "the copper section does not match this build"},
    {"a line fetch longer than the plane buffers",
     [](Bytes &s) { put<uint32_t>(s, "denise", offsetof(Denise, fetch_words), 65); },
     "the denise section does not match this build"},
    {"a line drawn beyond its buffer",
     [](Bytes &s) { put<uint32_t>(s, "denise", offsetof(Denise, draw_to), DENISE_LINE_POSITIONS + 1); },
     "the denise section does not match this build"},
    {"a chipset days behind the CPU",
     [](Bytes &s) { put<uint64_t>(s, "done", 0, 0); }, "the done section does not match this build"},
    {"more than one CPU cycle carried", [](Bytes &s) { put<uint8_t>(s, "cycle_carry", 0, 2); },
     "the cycle_carry section does not match this build"},
    {"a function code of more than three bits",
     [](Bytes &s) { put<uint32_t>(s, "cpu_control", offsetof(CpuControl, dfc), 8); },
     "the cpu_control section does not match this build"},
    {"cache control bits that never read back",
     [](Bytes &s) { put<uint32_t>(s, "cpu_control", offsetof(CpuControl, cacr), 0x0C); },
     "the cpu_control section does not match this build"},
    {"an output frame of minus one clock (divided by at its end)",
     [](Bytes &s) { put<int32_t>(s, "audio_out", offsetof(AudioOut, clocks), -1); },
     "the audio_out section does not match this build"},
    {"an output frame longer than any",
     [](Bytes &s) { put<int32_t>(s, "audio_out", offsetof(AudioOut, clocks), 75); },
     "the audio_out section does not match this build"},
    {"a sum that no channels give (doubled, it overflows)",
     [](Bytes &s) { put<int32_t>(s, "audio_out", offsetof(AudioOut, sum) + 4, 0x7FFFFFFF); },
     "the audio_out section does not match this build"},
    {"a filter stage beyond any sound (its step overflows)",
     [](Bytes &s) { put<int32_t>(s, "audio_out", offsetof(AudioOut, stage2), -0x7FFFFFFF); },
     "the audio_out section does not match this build"},
};

TEST(StateValues, OutOfRangeValuesAreRefusedAndLeaveTheMachineAlone) {
    Machine *m = boot_disk(DISK);
    run_frames(m, 60);
    ASSERT_FALSE(m->fatal) << m->fatal_text;
    Bytes saved(state_size());
    state_save(m, saved.data());
    // The undamaged state has to load first (null means accepted); otherwise the refusals below
    // could come from something other than the damage.
    ASSERT_EQ(state_load(m, saved.data(), saved.size()), nullptr) << "the state as saved loads";
    for (const Case &c : cases) {
        // A fresh copy for each row keeps damage from adding up, so rows can be added or reordered
        // freely.
        Bytes state = saved;
        c.damage(state);
        uint32_t frame = m->frame_count;
        const char *problem = state_load(m, state.data(), state.size());
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and a null from
        // an accepted state is reported as a mismatch, not read as a string.
        EXPECT_STREQ(problem, c.message) << c.what;
        EXPECT_EQ(m->frame_count, frame) << c.what;
    }
    // The same machine has been through every refusal by now, and it must still run on without a
    // fatal report.
    run_frames(m, 5);
    EXPECT_FALSE(m->fatal) << m->fatal_text;
}

} // namespace
