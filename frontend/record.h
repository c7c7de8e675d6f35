// record.h - the player's input in a window written down as an input script, so that a headless
// run with that script plays the same frames: keys, mouse counts and buttons, the joystick of
// port 2, the disks in the drives, state saves and loads, and screenshots, as they happen.
#pragma once

struct Machine;

// Opens a recording that replaces `path` when it is closed; -1 with a message on standard error.
int sdl_record_open(const char *path);
// The machine has booted: the first boot starts the script, a later one is noted.
void sdl_record_boot(const Machine *m);
// An Amiga key press or release sent this frame.
void sdl_record_key(int code, int released);
// A directive that happens before this frame ("state save", "shot frame-000123").
void sdl_record_directive(const char *text);
// A note the replay cannot act on (a reset, disks replaced by new files).
void sdl_record_note(const char *text);
// The frame about to run with these mouse counts and buttons, after the keys and directives.
void sdl_record_frame(const Machine *m, int dx, int dy, int left, int right);
// Writes what is pending and puts the recording in place; reports a failed write on standard error.
void sdl_record_close();
