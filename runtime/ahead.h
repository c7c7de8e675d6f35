// ahead.h - run-ahead: after a frame of the true timeline, the machine runs that many frames
// further with the input held as it is, its picture is kept, and the machine is put back exactly
// as it was, so that a key press shows that many frames sooner than on the real machine. Nothing
// of the frames run ahead stays: not their sound, disk writes, log lines or call counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "amiga.h"

struct Ahead {
    uint8_t *snapshot;         // the machine's saved sections (state_copy_size bytes)
    uint8_t *shadow[8];        // each writable disk as the true timeline left it, by role
    uint32_t *picture;         // the picture of the last frame run ahead
    uint32_t picture_frame;    // the true frame_count it was run ahead from; 0 when none
    int32_t picture_field;
    const uint8_t *shadow_of[8]; // the writable disk each copy is of
};

// Allocates the buffers: 0, or -1 when memory is short. Called before the machine runs.
int ahead_init(Ahead *a);
void ahead_free(Ahead *a);
// Runs `frames` (1 to 3) frames ahead of the machine and back. Returns 0, or 1 when the machine
// stopped ahead: the true machine is untouched and the picture stays the true one.
int ahead_run(Ahead *a, Machine *m, int frames);
// The picture to show for the machine's last frame: the one run ahead from it, else its own.
AmigaPicture ahead_picture(const Ahead *a, const Machine *m);
// Forgets the picture and the disks' copies: the machine's world changed (a state loaded, a
// reset, disks changed).
void ahead_clear(Ahead *a);
