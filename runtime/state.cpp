// state.cpp - save states: the running machine as a header (magic, format, the CRC-32 of every
// role's pristine image), raw copies of named members of the machine record, and the CRC-32 of
// all the bytes before it.
//
// A state is bound to the build that wrote it (every section's name and length must match, and
// no value that indexes one of the machine's tables may lie outside it) and to the disk images in
// use; a damaged, cut or lengthened file is known by its checksum. Anything else is refused before
// the machine is touched. States of format 3, which had no checksum and lacked the sections
// added since, are still taken: those sections start at zero, as after a boot.
#include <cstddef>
#include <cstring>

#include "amiga.h"

namespace {

constexpr char STATE_MAGIC[8] = "VKSTATE";
constexpr uint32_t STATE_VERSION = 4, OLDEST_VERSION = 3, ROLES = 8, HEADER = 44, NAME = 12, SECTION_HEAD = 16,
                   CHECKSUM = 4;

} // namespace

#define STATE_FIELD(member, since)                                                                              \
    {#member, "the " #member " section does not match this build", offsetof(Machine, member),                  \
     sizeof(Machine::member), since}

// Its length must be the declared one: a definition with another count does not compile.
const StateField state_fields[] = {
    STATE_FIELD(chip, 3),        STATE_FIELD(slow, 3),        STATE_FIELD(cpu, 3),        STATE_FIELD(cpu_control, 4),
    STATE_FIELD(cycles, 3),      STATE_FIELD(cycle_carry, 4), STATE_FIELD(insns, 3),      STATE_FIELD(done, 3),
    STATE_FIELD(frame_count, 3), STATE_FIELD(copper, 3),      STATE_FIELD(denise, 3),     STATE_FIELD(blit, 3),
    STATE_FIELD(paula, 3),       STATE_FIELD(audio_out, 4),   STATE_FIELD(cia_a, 3),      STATE_FIELD(cia_b, 3),
    STATE_FIELD(floppy, 3),      STATE_FIELD(hle, 3),         STATE_FIELD(drive_role, 3), STATE_FIELD(loads, 3),
    STATE_FIELD(load_count, 3),  STATE_FIELD(load_reads, 3),  STATE_FIELD(keys, 3),       STATE_FIELD(key_head, 3),
    STATE_FIELD(key_tail, 3),    STATE_FIELD(frame, 3),
};

#undef STATE_FIELD

namespace {

void put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

uint32_t get32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

uint32_t role_crc(const Machine *m, uint32_t role) {
    const uint8_t *image = m->roles[role].image;
    return image ? amiga_crc32(image, AMIGA_DISK_SIZE) : 0;
}

// The members whose values index the machine's own tables, taken out of a state to be looked at
// before anything is copied.
struct Candidate {
    CpuControl cpu_control;
    Copper copper;
    Denise denise;
    AudioOut audio_out;
    Floppy floppy;
    Hle hle;
    int8_t drive_role[4];
    uint64_t cycles, done;
    uint8_t cycle_carry;
    uint32_t load_count, key_head, key_tail;
};
Candidate candidate;

template <typename T> void take(T &member, const uint8_t *section) { std::memcpy(&member, section, sizeof member); }

bool terminated(const char *text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

// A state from anywhere may hold values this build never writes; where they would index a table
// of the machine's the state is refused, naming the section, as one of another build would be.
const char *check_values(const Machine *m, const Candidate &c) {
    // Between frames the chipset has caught up with the CPU; time apart would be run through at once.
    if ((c.cycles > c.done ? c.cycles - c.done : c.done - c.cycles) > SCHED_FRAME_TICKS)
        return "the done section does not match this build";
    if (c.cycle_carry > 1) return "the cycle_carry section does not match this build";
    // The interpreter keeps only these bits of the function codes and the cache control.
    if (c.cpu_control.sfc > 7 || c.cpu_control.dfc > 7 || c.cpu_control.cacr > 3)
        return "the cpu_control section does not match this build";
    // An output frame's sums cover at most the clocks of one frame, each at most two channels at
    // full volume, and the filters stay within what the sums give: other values would overflow.
    const AudioOut &o = c.audio_out;
    constexpr int32_t FRAME_CLOCKS = (PAULA_COLOUR_CLOCKS + PAULA_OUTPUT_RATE - 1) / PAULA_OUTPUT_RATE,
                      LEVEL = 2 * 64 * 128, FILTER = 256 * 2 * LEVEL;
    bool audio_ok = o.clocks >= 0 && o.clocks <= FRAME_CLOCKS;
    for (int side = 0; side < 2; side++)
        audio_ok = audio_ok && o.sum[side] >= -o.clocks * LEVEL && o.sum[side] <= o.clocks * LEVEL &&
                   o.stage1[side] >= -FILTER && o.stage1[side] <= FILTER && o.stage2[side] >= -FILTER &&
                   o.stage2[side] <= FILTER;
    if (!audio_ok) return "the audio_out section does not match this build";
    // A copper position before the line's start would be walked up to it slot by slot.
    if (c.copper.hpos < 0 || c.copper.hpos > 255 || c.copper.state > COPPER_WAKE)
        return "the copper section does not match this build";
    const Denise &d = c.denise;
    if (d.render_pos > DENISE_LINE_POSITIONS || d.draw_to > DENISE_LINE_POSITIONS ||
        d.fetch_words > sizeof d.plane_data[0] / sizeof d.plane_data[0][0])
        return "the denise section does not match this build";
    for (uint8_t cylinder : c.floppy.cylinder)
        if (cylinder > 79) return "the floppy section does not match this build";
    const Hle &h = c.hle;
    const char *hle_bad = "the hle section does not match this build";
    if (h.frame_depth > Hle::FRAMES || h.soft_count > Hle::SOFT_QUEUE || h.stub_count > Hle::STUBS ||
        h.volume_count > Hle::DOS_VOLUMES || h.assign_count > Hle::DOS_ASSIGNS || h.timer_count > Hle::TIMER_QUEUE ||
        h.con_param_count > Hle::CON_PARAMS || h.con_line_length >= Hle::CON_LINE || h.con_shift > 1 ||
        h.req_gadget_count > Hle::REQ_GADGETS || (h.req_pressed >= Hle::REQ_GADGETS && h.req_pressed != 0xFF) ||
        h.script_drive > 3)
        return hle_bad;
    // The console draws straight into its planes, which must lie in chip RAM.
    if (h.con_planes && (h.con_planes >= AMIGA_CHIP_SIZE || AMIGA_CHIP_SIZE - h.con_planes < Hle::CON_PLANES_BYTES))
        return hle_bad;
    for (const Hle::AudioChannel &a : h.audio_channels)
        if (a.count > Hle::AudioChannel::QUEUE) return hle_bad;
    for (const Hle::DosFile &f : h.files)
        if (f.in_use && f.unit > 3 && f.unit < 0xFD) return hle_bad;
    for (const Hle::DosAssign &a : h.assigns)
        if (a.drive < -1 || a.drive > 3 || !terminated(a.name, sizeof a.name)) return hle_bad;
    for (const Hle::DosVolume &v : h.volumes)
        if (!terminated(v.name, sizeof v.name)) return hle_bad;
    for (const char(&name)[32] : h.drive_volumes)
        if (!terminated(name, sizeof name)) return hle_bad;
    if (!terminated(h.requested_volume, sizeof h.requested_volume)) return hle_bad;
    // A drive may only hold a role that has an image now: the header's CRCs vouch for no more.
    for (int8_t role : c.drive_role)
        if (role < -1 || role >= int8_t(ROLES) || (role >= 0 && !m->roles[role].data))
            return "the drive_role section does not match this build";
    if (c.load_count > sizeof m->loads / sizeof *m->loads) return "the load_count section does not match this build";
    if (c.key_head >= sizeof m->keys) return "the key_head section does not match this build";
    if (c.key_tail >= sizeof m->keys) return "the key_tail section does not match this build";
    return nullptr;
}

} // namespace

size_t state_size() {
    size_t total = HEADER + CHECKSUM;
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
    put32(p, amiga_crc32(buffer, size_t(p - buffer)));
    return size_t(p + CHECKSUM - buffer);
}

namespace {

// Copies the sections of format `version` into the machine: the first at `sections`, each next
// one `gap` bytes after the end of the one before. Sections the format lacks are cleared.
void put_sections(Machine *m, const uint8_t *sections, size_t gap, uint32_t version) {
    auto *record = reinterpret_cast<uint8_t *>(m);
    for (const StateField &f : state_fields) {
        if (f.since > version) {
            std::memset(record + f.offset, 0, f.size);
            continue;
        }
        std::memcpy(record + f.offset, sections, f.size);
        sections += f.size + gap;
    }
}

// put_sections keeping the per-LVO call counts, which belong to this process's run, not to the
// state; everything is marked changed.
void load_sections(Machine *m, const uint8_t *sections, size_t gap, uint32_t version) {
    uint32_t calls[HLE_LIBS_COUNTED][HLE_LVO_SLOTS];
    std::memcpy(calls, m->hle.lvo_calls, sizeof calls);
    put_sections(m, sections, gap, version);
    std::memcpy(m->hle.lvo_calls, calls, sizeof calls);
    mem_mark_all(m);
}

// Whether the file is whole as written: its last four bytes are the CRC-32 of all before them.
// Else the reason, by its length against this build's.
const char *check_integrity(const uint8_t *buffer, size_t length) {
    if (length >= HEADER + CHECKSUM && amiga_crc32(buffer, length - CHECKSUM) == get32(buffer + length - CHECKSUM))
        return nullptr;
    if (length < state_size()) return "truncated (the file is cut short)";
    if (length > state_size()) return "oversized (extra bytes after the state)";
    return "damaged (checksum mismatch)";
}

} // namespace

size_t state_copy_size() {
    size_t total = 0;
    for (const StateField &f : state_fields) total += f.size;
    return total;
}

void state_copy_out(const Machine *m, uint8_t *buffer) {
    const auto *record = reinterpret_cast<const uint8_t *>(m);
    for (const StateField &f : state_fields) {
        std::memcpy(buffer, record + f.offset, f.size);
        buffer += f.size;
    }
}

void state_copy_in(Machine *m, const uint8_t *buffer) { put_sections(m, buffer, 0, STATE_VERSION); }

const char *state_load(Machine *m, const uint8_t *buffer, size_t length) {
    if (length < HEADER || std::memcmp(buffer, STATE_MAGIC, sizeof STATE_MAGIC)) return "not an Orvandexis state";
    // From format 4 on every state ends in its checksum, so that damage is told apart from a
    // newer format too.
    const uint32_t version = get32(buffer + 8);
    const size_t checksum = version >= 4 ? CHECKSUM : 0;
    if (checksum)
        if (const char *problem = check_integrity(buffer, length)) return problem;
    if (version > STATE_VERSION) return "written by a newer version of the program";
    if (version < OLDEST_VERSION) return "written in another state format";
    for (uint32_t r = 0; r < ROLES; r++)
        if (get32(buffer + 12 + 4 * r) != role_crc(m, r)) return "state was saved with different disk images";
    candidate = {};
    size_t at = HEADER;
    for (const StateField &f : state_fields) {
        if (f.since > version) continue;
        if (length - at < SECTION_HEAD) return "truncated or oversized";
        char name[NAME] = {};
        std::memcpy(name, f.name, std::strlen(f.name));
        if (std::memcmp(buffer + at, name, NAME) || get32(buffer + at + NAME) != f.size) return f.mismatch;
        if (length - at - SECTION_HEAD < f.size) return "truncated or oversized";
        const uint8_t *section = buffer + at + SECTION_HEAD;
        if (f.offset == offsetof(Machine, cpu_control)) take(candidate.cpu_control, section);
        if (f.offset == offsetof(Machine, cycles)) take(candidate.cycles, section);
        if (f.offset == offsetof(Machine, cycle_carry)) take(candidate.cycle_carry, section);
        if (f.offset == offsetof(Machine, done)) take(candidate.done, section);
        if (f.offset == offsetof(Machine, copper)) take(candidate.copper, section);
        if (f.offset == offsetof(Machine, denise)) take(candidate.denise, section);
        if (f.offset == offsetof(Machine, audio_out)) take(candidate.audio_out, section);
        if (f.offset == offsetof(Machine, floppy)) take(candidate.floppy, section);
        if (f.offset == offsetof(Machine, hle)) take(candidate.hle, section);
        if (f.offset == offsetof(Machine, drive_role)) take(candidate.drive_role, section);
        if (f.offset == offsetof(Machine, load_count)) take(candidate.load_count, section);
        if (f.offset == offsetof(Machine, key_head)) take(candidate.key_head, section);
        if (f.offset == offsetof(Machine, key_tail)) take(candidate.key_tail, section);
        at += SECTION_HEAD + f.size;
    }
    if (length - at != checksum) return "truncated or oversized";
    if (const char *problem = check_values(m, candidate)) return problem;

    load_sections(m, buffer + HEADER + SECTION_HEAD, SECTION_HEAD, version);
    return nullptr;
}

void state_put(Machine *m, const uint8_t *sections) { load_sections(m, sections, 0, STATE_VERSION); }
