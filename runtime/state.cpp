// state.cpp - save states: the running machine as a header (magic, format, the CRC-32 of every
// role's pristine image) followed by raw copies of named members of the machine record.
//
// A state is bound to the build that wrote it (every section's name and length must match) and
// to the disk images in use; anything else is refused before the machine is touched.
#include <cstddef>
#include <cstring>

#include "amiga.h"

namespace {

constexpr char STATE_MAGIC[8] = "VKSTATE";
constexpr uint32_t STATE_VERSION = 3, ROLES = 8, HEADER = 44, NAME = 12, SECTION_HEAD = 16;

struct StateField {
    const char *name;
    const char *mismatch; // the text when the section does not match this build
    size_t offset, size;
};

#define STATE_FIELD(member) \
    {#member, "the " #member " section does not match this build", offsetof(Machine, member), sizeof(Machine::member)}

const StateField state_fields[] = {
    STATE_FIELD(chip),        STATE_FIELD(slow),       STATE_FIELD(cpu),        STATE_FIELD(cycles),
    STATE_FIELD(insns),       STATE_FIELD(done),       STATE_FIELD(frame_count), STATE_FIELD(copper),
    STATE_FIELD(denise),      STATE_FIELD(blit),       STATE_FIELD(paula),      STATE_FIELD(cia_a),
    STATE_FIELD(cia_b),       STATE_FIELD(floppy),     STATE_FIELD(hle),        STATE_FIELD(drive_role),
    STATE_FIELD(loads),       STATE_FIELD(load_count), STATE_FIELD(load_reads), STATE_FIELD(keys),
    STATE_FIELD(key_head),    STATE_FIELD(key_tail),   STATE_FIELD(frame),
};
static_assert(sizeof state_fields / sizeof *state_fields == 23);

#undef STATE_FIELD

void put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

uint32_t get32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

uint32_t role_crc(const Machine *m, uint32_t role) {
    const uint8_t *image = m->roles[role].image;
    return image ? amiga_crc32(image, AMIGA_DISK_SIZE) : 0;
}

} // namespace

size_t state_size() {
    size_t total = HEADER;
    for (const StateField &f : state_fields) total += SECTION_HEAD + f.size;
    return total;
}

size_t state_save(const Machine *m, uint8_t *buffer) {
    std::memcpy(buffer, STATE_MAGIC, sizeof STATE_MAGIC);
    put32(buffer + 8, STATE_VERSION);
    for (uint32_t r = 0; r < ROLES; r++) put32(buffer + 12 + 4 * r, role_crc(m, r));
    uint8_t *p = buffer + HEADER;
    const auto *record = reinterpret_cast<const uint8_t *>(m);
    for (const StateField &f : state_fields) {
        std::memset(p, 0, NAME);
        std::memcpy(p, f.name, std::strlen(f.name));
        put32(p + NAME, uint32_t(f.size));
        std::memcpy(p + SECTION_HEAD, record + f.offset, f.size);
        p += SECTION_HEAD + f.size;
    }
    return size_t(p - buffer);
}

const char *state_load(Machine *m, const uint8_t *buffer, size_t length) {
    if (length < HEADER || std::memcmp(buffer, STATE_MAGIC, sizeof STATE_MAGIC)) return "not an Orvandexis state";
    if (get32(buffer + 8) != STATE_VERSION) return "written in another state format";
    for (uint32_t r = 0; r < ROLES; r++)
        if (get32(buffer + 12 + 4 * r) != role_crc(m, r)) return "state was saved with different disk images";
    size_t at = HEADER;
    for (const StateField &f : state_fields) {
        if (length - at < SECTION_HEAD) return "truncated or oversized";
        char name[NAME] = {};
        std::memcpy(name, f.name, std::strlen(f.name));
        if (std::memcmp(buffer + at, name, NAME) || get32(buffer + at + NAME) != f.size) return f.mismatch;
        if (length - at - SECTION_HEAD < f.size) return "truncated or oversized";
        at += SECTION_HEAD + f.size;
    }
    if (at != length) return "truncated or oversized";

    // The per-LVO call counts belong to this process's run, not to the state.
    uint32_t calls[HLE_LIBS_COUNTED][HLE_LVO_SLOTS];
    std::memcpy(calls, m->hle.lvo_calls, sizeof calls);
    auto *record = reinterpret_cast<uint8_t *>(m);
    at = HEADER;
    for (const StateField &f : state_fields) {
        std::memcpy(record + f.offset, buffer + at + SECTION_HEAD, f.size);
        at += SECTION_HEAD + f.size;
    }
    std::memcpy(m->hle.lvo_calls, calls, sizeof calls);
    return nullptr;
}
