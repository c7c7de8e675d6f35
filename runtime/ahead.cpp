// ahead.cpp - run-ahead. The machine's saved sections are copied out, the frames run, the picture
// copied, and the sections copied back in. What the machine record keeps outside its saved
// sections and a frame can change (see Aside) is kept aside and put back too, and the log is
// silent while ahead. The rewind history's change marks are left as the frames ahead set them:
// they only ever say where to look, and looking at more is harmless. The
// writable disks live outside the record: a copy of each is kept as the true timeline wrote it and
// put back only when a frame run ahead wrote to it, which is rare (a saved high score).
#include "ahead.h"

#include <cstdlib>
#include <cstring>

#include "amiga.h"

namespace {

constexpr int ROLES = 8;

// The record's fields outside the saved sections that a frame can change.
struct Aside {
    uint32_t disk_access;
    uint32_t log_once_keys[128];
    uint32_t log_once_count;
    int32_t log_once_full;
    int32_t fatal;
    char fatal_text[512];
    uint8_t hack_state[16];
    uint8_t dirty[ROLES];
    AmigaLogFn log_fn;
};
static_assert(sizeof Aside::log_once_keys == sizeof Machine::log_once_keys);
static_assert(sizeof Aside::fatal_text == sizeof Machine::fatal_text);
static_assert(sizeof Aside::hack_state == sizeof Machine::hack_state);

void put_aside(const Machine *m, Aside &s) {
    s.disk_access = m->disk_access;
    std::memcpy(s.log_once_keys, m->log_once_keys, sizeof s.log_once_keys);
    s.log_once_count = m->log_once_count;
    s.log_once_full = m->log_once_full;
    s.fatal = m->fatal;
    std::memcpy(s.fatal_text, m->fatal_text, sizeof s.fatal_text);
    std::memcpy(s.hack_state, m->hack_state, sizeof s.hack_state);
    for (int r = 0; r < ROLES; r++) s.dirty[r] = m->roles[r].dirty;
    s.log_fn = m->log_fn;
}

void take_back(Machine *m, const Aside &s) {
    m->disk_access = s.disk_access;
    std::memcpy(m->log_once_keys, s.log_once_keys, sizeof s.log_once_keys);
    m->log_once_count = s.log_once_count;
    m->log_once_full = s.log_once_full;
    m->fatal = s.fatal;
    std::memcpy(m->fatal_text, s.fatal_text, sizeof s.fatal_text);
    std::memcpy(m->hack_state, s.hack_state, sizeof s.hack_state);
    for (int r = 0; r < ROLES; r++) m->roles[r].dirty = s.dirty[r];
    m->log_fn = s.log_fn;
}

} // namespace

int ahead_init(Ahead *a) {
    *a = {};
    a->snapshot = static_cast<uint8_t *>(std::malloc(state_copy_size()));
    a->picture = static_cast<uint32_t *>(std::malloc(sizeof Machine::frame));
    for (int r = 0; r < ROLES; r++) a->shadow[r] = static_cast<uint8_t *>(std::malloc(AMIGA_DISK_SIZE));
    bool ok = a->snapshot && a->picture;
    for (int r = 0; r < ROLES; r++) ok = ok && a->shadow[r];
    if (!ok) ahead_free(a);
    return ok ? 0 : -1;
}

void ahead_free(Ahead *a) {
    std::free(a->snapshot);
    std::free(a->picture);
    for (int r = 0; r < ROLES; r++) std::free(a->shadow[r]);
    *a = {};
}

int ahead_run(Ahead *a, Machine *m, int frames) {
    // The disks as the true timeline has them: copied when first seen and after its own writes.
    for (int r = 0; r < ROLES; r++) {
        const uint8_t *disk = m->roles[r].overlay;
        if (disk && (a->shadow_of[r] != disk || m->roles[r].dirty)) std::memcpy(a->shadow[r], disk, AMIGA_DISK_SIZE);
        a->shadow_of[r] = disk;
    }
    const uint32_t true_frame = m->frame_count;
    Aside aside;
    put_aside(m, aside);
    state_copy_out(m, a->snapshot);
    m->log_fn = nullptr;
    for (int r = 0; r < ROLES; r++) m->roles[r].dirty = 0;

    int stopped = 0;
    for (int f = 0; f < frames && !stopped; f++) stopped = amiga_run_frame(m) != 0 || m->fatal;
    a->picture_frame = 0;
    if (!stopped) {
        std::memcpy(a->picture, m->frame, sizeof m->frame);
        a->picture_frame = true_frame;
        a->picture_field = m->denise.shown_field;
    }
    for (int r = 0; r < ROLES; r++)
        if (m->roles[r].overlay && m->roles[r].dirty) std::memcpy(m->roles[r].overlay, a->shadow[r], AMIGA_DISK_SIZE);
    state_copy_in(m, a->snapshot);
    take_back(m, aside);
    return stopped;
}

AmigaPicture ahead_picture(const Ahead *a, const Machine *m) {
    if (a->picture && a->picture_frame && a->picture_frame == m->frame_count) return {a->picture, a->picture_field};
    return denise_picture(m);
}

void ahead_clear(Ahead *a) {
    a->picture_frame = 0;
    for (const uint8_t *&disk : a->shadow_of) disk = nullptr;
}
