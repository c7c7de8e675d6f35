// rewind.h - the rewind history: the machine's recent frames kept as the differences between
// them, and the machine put back as it was at any frame held.
//
// The history keeps a copy of the state sections (as a save state holds them) of the last frame
// captured, and for every frame before it a record of the bytes that differ from the frame after
// it: stepping back applies records newest first to that copy, then copies it into the machine.
// Capture compares only what the machine marks: the RAM pages written and the picture rows drawn
// with other pixels, and the small sections whole. The history is the host's, not the machine's:
// it is neither in `Machine` nor in a save state.
#pragma once

#include <cstddef>
#include <cstdint>

struct Machine;

struct Rewind {
    uint8_t *held;        // the state sections of the last frame captured, back to back
    uint8_t *ring;        // the frames' records, oldest first, wrapping around its end
    uint64_t *starts;     // each record's first byte as a count of bytes ever written, a ring
    size_t ring_size;
    uint32_t frame_limit; // records held at most
    uint32_t first;       // the oldest record's slot in starts
    uint32_t count;       // records held: the frames one can step back
    uint64_t head;        // bytes ever written to the ring
    uint64_t record;      // where the record being written starts
    uint8_t overflow;     // the record being written did not fit the ring
    uint8_t primed;       // held is the last frame captured
};

// Frames of history kept per second asked for, and ring bytes allowed per second: a game whose
// frames differ by more keeps fewer seconds.
inline constexpr uint32_t REWIND_FRAMES_PER_SECOND = 50;
inline constexpr size_t REWIND_BYTES_PER_SECOND = 448u << 10;

// Sets up for `seconds` of history, releasing any before; 0 turns it off. Allocates: call it
// between frames, never while the machine runs. 0, or -1 when out of memory (then off).
int rewind_init(Rewind *r, uint32_t seconds);
void rewind_release(Rewind *r);
// Adds the frame just run; call it after every frame of the true timeline. The first capture
// after init or clear copies the whole state; later ones compare what was marked changed, and
// clear the marks. Never allocates. When the ring is full the oldest frames go.
void rewind_capture(Rewind *r, Machine *m);
// Puts the machine back as it was `frames` captures before the last one (0: the last one
// itself); the frames stepped over leave the history, and captures go on from there. -1 when the
// history holds fewer, with the machine untouched. The per-LVO call counts stay as they are, as
// over a loaded state.
int rewind_back(Rewind *r, Machine *m, uint32_t frames);
// Forgets every frame: the next capture starts anew. For a reset, a boot, a loaded state.
void rewind_clear(Rewind *r);
uint32_t rewind_frames(const Rewind *r); // frames one can step back
size_t rewind_bytes(const Rewind *r);    // the copy of the last frame and the records held
