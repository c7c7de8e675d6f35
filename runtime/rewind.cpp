// rewind.cpp - the rewind history: a copy of the last frame captured and a ring of records, one
// per frame before it, each the bytes of that frame where it differs from the next.
//
// A record is a list of runs: the run's offset in the copy and its length (four bytes each), then
// the older frame's bytes. Capture finds the runs by comparing eight bytes at a time, only where
// something may have changed: the RAM pages the machine marks written, the columns of the picture
// rows it marks redrawn, the sound ring's frames written since (by its count), the load log's
// records appended since, and the other sections whole; two equal words in a row end a run, since
// a run's head costs as much. After a reset or a loaded state everything is compared. Stepping
// back copies each record's bytes into the copy, newest first, then the copy into the machine.
#include "rewind.h"

#include <cstdlib>
#include <cstring>

#include "amiga.h"

namespace {

constexpr uint32_t RUN_HEAD = 8, WORD = 8, RUN_GAP = 2;
constexpr uint32_t PAGE = 1u << AMIGA_PAGE_SHIFT, ROW = AMIGA_FRAME_W * sizeof(uint32_t);
constexpr size_t FRAME_AT = offsetof(Machine, frame), HLE_AT = offsetof(Machine, hle),
                 PAULA_AT = offsetof(Machine, paula), LOADS_AT = offsetof(Machine, loads);
constexpr size_t RING_AT = offsetof(Paula, ring), RING_END = RING_AT + sizeof Paula::ring;
constexpr uint32_t RING_FRAME = sizeof Paula::ring[0];
static_assert(offsetof(Hle, lvo_calls) == 0, "the counts kept over a rewind open the hle section");

// Where the member at `offset` of the machine record starts in the copy.
uint32_t held_at(size_t offset) {
    uint32_t at = 0;
    for (const StateField &f : state_fields) {
        if (offset >= f.offset && offset < f.offset + f.size) return uint32_t(at + offset - f.offset);
        at += uint32_t(f.size);
    }
    return at;
}

uint32_t held_u32(const Rewind *r, size_t offset) {
    uint32_t v;
    std::memcpy(&v, r->held + held_at(offset), sizeof v);
    return v;
}

uint32_t newest(const Rewind *r) { return (r->first + r->count - 1) % r->frame_limit; }

// The oldest byte still wanted: the oldest record's, else the one being written.
uint64_t tail(const Rewind *r) { return r->count ? r->starts[r->first] : r->record; }

void drop_oldest(Rewind *r) {
    r->first = (r->first + 1) % r->frame_limit;
    r->count--;
}

void ring_put(Rewind *r, const void *source, size_t n) {
    const size_t at = size_t(r->head % r->ring_size), part = n < r->ring_size - at ? n : r->ring_size - at;
    std::memcpy(r->ring + at, source, part);
    std::memcpy(r->ring, static_cast<const uint8_t *>(source) + part, n - part);
    r->head += n;
}

void ring_get(const Rewind *r, uint64_t from, void *target, size_t n) {
    const size_t at = size_t(from % r->ring_size), part = n < r->ring_size - at ? n : r->ring_size - at;
    std::memcpy(target, r->ring + at, part);
    std::memcpy(static_cast<uint8_t *>(target) + part, r->ring, n - part);
}

// Adds a run to the record being written, making room by dropping the oldest frames; past the
// last of them the record cannot be kept.
void add_run(Rewind *r, const uint8_t *older, uint32_t at, uint32_t length) {
    if (r->overflow) return;
    const size_t need = RUN_HEAD + length;
    while (r->head + need - tail(r) > r->ring_size) {
        if (!r->count) {
            r->overflow = 1;
            return;
        }
        drop_oldest(r);
    }
    const uint32_t head[2] = {at, length};
    ring_put(r, head, RUN_HEAD);
    ring_put(r, older, length);
}

bool same_word(const uint8_t *a, const uint8_t *b, uint32_t i, uint32_t size) {
    if (size - i < WORD) return !std::memcmp(a + i, b + i, size - i);
    uint64_t x, y;
    std::memcpy(&x, a + i, WORD);
    std::memcpy(&y, b + i, WORD);
    return x == y;
}

// Records where `now` differs from the copy at `at` over at most one page, and updates the copy.
void compare_block(Rewind *r, const uint8_t *now, uint32_t at, uint32_t size) {
    uint8_t *held = r->held + at;
    if (!std::memcmp(now, held, size)) return;
    for (uint32_t i = 0; i < size;) {
        if (same_word(now, held, i, size)) {
            i += WORD;
            continue;
        }
        uint32_t end = i + WORD, equal = 0;
        for (uint32_t j = end; j < size && equal < RUN_GAP; j += WORD) {
            if (same_word(now, held, j, size)) {
                equal++;
            } else {
                equal = 0;
                end = j + WORD;
            }
        }
        if (end > size) end = size;
        add_run(r, held + i, at + i, end - i);
        std::memcpy(held + i, now + i, end - i);
        i = end;
    }
}

void compare(Rewind *r, const uint8_t *now, uint32_t at, size_t size) {
    for (size_t done = 0; done < size; done += PAGE)
        compare_block(r, now + done, uint32_t(at + done), uint32_t(size - done < PAGE ? size - done : PAGE));
}

// The index of each marked entry of `marks`.
template <typename Visit> void each_mark(const uint8_t *marks, size_t count, Visit visit) {
    for (size_t i = 0; i < count; i += WORD) {
        uint64_t word;
        std::memcpy(&word, marks + i, WORD);
        if (!word) continue;
        for (size_t j = i; j < i + WORD; j++)
            if (marks[j]) visit(j);
    }
}
static_assert(sizeof Machine::written_pages % WORD == 0 && sizeof Machine::changed_rows % WORD == 0);

void clear_marks(Machine *m) {
    std::memset(m->written_pages, 0, sizeof m->written_pages);
    std::memset(m->changed_rows, 0, sizeof m->changed_rows);
    m->changed_all = 0;
}

// Every span of the state that may differ from the copy, as visit(machine bytes, offset in the
// copy, length): the marked RAM pages and picture columns, the sound ring's frames written since
// the copy's count (at most the whole ring), the load log's records appended since, the other
// sections whole but for the per-LVO counts; everything after a reset or a loaded state.
template <typename Visit> void each_change(const Rewind *r, const Machine *m, Visit visit) {
    const auto *record = reinterpret_cast<const uint8_t *>(m);
    const bool all = m->changed_all;
    // chip and slow RAM open the state, in the machine's order: a RAM offset is the copy's too.
    static_assert(offsetof(Machine, chip) == 0 && offsetof(Machine, slow) == AMIGA_CHIP_SIZE);
    if (all)
        visit(record, 0u, size_t(AMIGA_RAM_SIZE));
    else
        each_mark(m->written_pages, sizeof m->written_pages,
                  [&](size_t page) { visit(record + page * PAGE, uint32_t(page * PAGE), size_t(PAGE)); });
    uint32_t at = 0;
    for (const StateField &f : state_fields) {
        const uint8_t *now = record + f.offset;
        if (f.offset == FRAME_AT && !all) {
            each_mark(m->changed_rows, sizeof m->changed_rows, [&](size_t row) {
                const uint32_t from = m->changed_columns[row][0] * uint32_t(sizeof(uint32_t)),
                               to = m->changed_columns[row][1] * uint32_t(sizeof(uint32_t));
                visit(now + row * ROW + from, uint32_t(at + row * ROW + from), size_t(to - from));
            });
        } else if (f.offset == HLE_AT) {
            constexpr size_t KEPT = sizeof Hle::lvo_calls;
            visit(now + KEPT, uint32_t(at + KEPT), f.size - KEPT);
        } else if (f.offset == PAULA_AT && !all) {
            visit(now, at, RING_AT);
            const uint32_t written = held_u32(r, PAULA_AT + offsetof(Paula, frames_written));
            uint32_t frames = m->paula.frames_written - written, first = written % PAULA_RING_FRAMES;
            if (frames >= PAULA_RING_FRAMES) frames = PAULA_RING_FRAMES, first = 0;
            const uint32_t to_end = frames < PAULA_RING_FRAMES - first ? frames : PAULA_RING_FRAMES - first;
            const uint32_t ring = at + uint32_t(RING_AT);
            visit(now + RING_AT + first * RING_FRAME, ring + first * RING_FRAME, size_t(to_end * RING_FRAME));
            visit(now + RING_AT, ring, size_t((frames - to_end) * RING_FRAME));
            visit(now + RING_END, at + uint32_t(RING_END), f.size - RING_END);
        } else if (f.offset == LOADS_AT && !all) {
            // Records are only appended; a shorter log (a boot) comes with `all`.
            const uint32_t held_count = held_u32(r, offsetof(Machine, load_count));
            const uint32_t from = held_count < m->load_count ? held_count : m->load_count;
            visit(now + from * sizeof(LoadRecord), uint32_t(at + from * sizeof(LoadRecord)),
                  (m->load_count - from) * sizeof(LoadRecord));
        } else if (f.offset >= AMIGA_RAM_SIZE) {
            visit(now, at, f.size);
        }
        at += uint32_t(f.size);
    }
}


void prime(Rewind *r, Machine *m) {
    state_copy_out(m, r->held);
    clear_marks(m);
    r->primed = 1;
    r->count = 0;
}

} // namespace

int rewind_init(Rewind *r, uint32_t seconds) {
    rewind_release(r);
    if (!seconds) return 0;
    r->frame_limit = seconds * REWIND_FRAMES_PER_SECOND;
    r->ring_size = seconds * REWIND_BYTES_PER_SECOND;
    r->held = static_cast<uint8_t *>(std::malloc(state_copy_size()));
    r->ring = static_cast<uint8_t *>(std::malloc(r->ring_size));
    r->starts = static_cast<uint64_t *>(std::malloc(r->frame_limit * sizeof *r->starts));
    if (!r->held || !r->ring || !r->starts) {
        rewind_release(r);
        return -1;
    }
    // Every page written now, so that no capture waits for the system to map one (zeros from
    // malloc alone may be pages not mapped yet).
    auto touch = [](uint8_t *block, size_t size) {
        for (size_t at = 0; at < size; at += 4096) block[at] = 1;
    };
    touch(r->held, state_copy_size());
    touch(r->ring, r->ring_size);
    return 0;
}

void rewind_release(Rewind *r) {
    std::free(r->held);
    std::free(r->ring);
    std::free(r->starts);
    std::memset(r, 0, sizeof *r);
}

void rewind_capture(Rewind *r, Machine *m) {
    if (!r->held) return;
    if (!r->primed) return prime(r, m);
    r->record = r->head;
    r->overflow = 0;
    // After a frame's emulation the copy is out of the caches: its lines are all asked for first,
    // so that their fetches overlap, then compared.
    each_change(r, m, [&](const uint8_t *, uint32_t at, size_t size) {
        for (size_t line = 0; line < size; line += 64) __builtin_prefetch(r->held + at + line);
    });
    each_change(r, m, [&](const uint8_t *now, uint32_t at, size_t size) { compare(r, now, at, size); });
    clear_marks(m);
    if (r->overflow) {
        r->head = r->record; // not even this frame's record fits: the history starts here
        return;
    }
    if (r->count == r->frame_limit) drop_oldest(r);
    r->count++;
    r->starts[newest(r)] = r->record;
}

int rewind_back(Rewind *r, Machine *m, uint32_t frames) {
    if (!r->primed || frames > r->count) return -1;
    for (; frames; frames--) {
        const uint64_t start = r->starts[newest(r)];
        for (uint64_t at = start; at < r->head;) {
            uint32_t head[2];
            ring_get(r, at, head, RUN_HEAD);
            ring_get(r, at + RUN_HEAD, r->held + head[0], head[1]);
            at += RUN_HEAD + head[1];
        }
        r->head = start;
        r->count--;
    }
    state_put(m, r->held);
    clear_marks(m); // the machine is the copy again
    return 0;
}

void rewind_clear(Rewind *r) {
    r->primed = 0;
    r->count = 0;
}

uint32_t rewind_frames(const Rewind *r) { return r->count; }

size_t rewind_bytes(const Rewind *r) {
    if (!r->primed) return 0;
    return state_copy_size() + size_t(r->count ? r->head - r->starts[r->first] : 0);
}
