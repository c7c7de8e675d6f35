// platform.h - what differs between the systems the program runs on, kept in one place: the
// console a Windows program finds, the one writer through which every file the program makes
// reaches the disk, the one reader through which every file it is given is checked before it is
// read, and the interrupt requests of a terminal. File names are UTF-8 everywhere.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Windows: a program of the window subsystem has no console; when its parent has one, standard
// output and error are reopened on it unless they already lead somewhere (a file or a pipe).
// Elsewhere nothing.
void sdl_platform_console();

// A file being written beside the one it is to replace, under a name of its own
// ("<path>.<process>-<n>.tmp"): created anew, never through a link or over another file, so that
// two programs writing the same file never meet, and nothing planted there is written through.
struct SdlTemporary {
    FILE *file; // null when there is none
    char path[1300];
};

// Opens a temporary beside `path` for writing in binary; `path` must be absent or a regular file
// (a link, a folder, a device or a FIFO there is refused before anything is written). Null, or the
// reason; every reason below stays valid until the next call of these functions.
const char *sdl_temporary_open(const char *path, SdlTemporary *t);
// Puts what was written in place of `path` once it is on the disk, in one step: null, or the
// reason, which names the temporary when it was the temporary that failed. Either way the
// temporary is closed and, unless it became `path`, removed.
const char *sdl_temporary_commit(SdlTemporary *t, const char *path);
// Closes and removes a temporary that is not wanted.
void sdl_temporary_discard(SdlTemporary *t);

// A whole file written through a temporary and put in place, so that neither a crash nor a full
// disk leaves a torn file: a write that fails leaves the old file as it was. Null, or the reason
// ("No space left on device", "a symbolic link, which is not replaced").
const char *sdl_file_replace(const char *path, const void *bytes, size_t size);

// What sdl_file_read and sdl_file_load answer when there is no file at the path, and when it
// holds more than the limit; callers tell these apart by the pointer.
extern const char sdl_file_absent[];
extern const char sdl_file_too_large[];
// The regular file at `path` (a link the user named is followed), when it holds at most `limit`
// bytes, read whole into `buffer`: null with its `size`, or the reason (sdl_file_absent,
// sdl_file_too_large, "a FIFO, not a regular file", "Permission denied"). A FIFO or a device is
// refused without being read or waited on, a file larger than `limit` without being read.
const char *sdl_file_read(const char *path, void *buffer, size_t limit, size_t *size);
// As sdl_file_read, into a buffer of the file's size from SDL_malloc that the caller frees.
const char *sdl_file_load(const char *path, size_t limit, uint8_t **bytes, size_t *size);

// Ctrl+C and termination requests (Ctrl+Break and closing the console on Windows) set `flag`;
// a second Ctrl+C ends the program at once.
void sdl_platform_catch_interrupts(volatile std::sig_atomic_t *flag);
