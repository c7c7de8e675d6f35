// entry.h - what the program's two roads (headless and windowed) share from its entry: the
// machine, the run options, the reporters and log sinks, and the boot, state, screenshot and
// script steps.
#pragma once
#include <csignal>
#include <cstdint>

#include "ahead.h"
#include "disks.h"
#include "png.h"

struct Machine;
struct Rewind;

struct RunOptions {
    int headless;
    int frames;
    const char *script;
    const char *shot_dir;
    const char *state;
    const char *dump;
    const char *record;
    int no_sprites;
    int no_crt;
    int scale;
    int run_ahead; // -1: as the setting says
};

extern Machine machine;
extern Rewind sdl_rewind; // the machine's rewind history: kept in headless runs, cleared on a boot or a load
extern char sdl_pref[1024];
extern int sdl_booted; // the machine has been booted from the disks now present
// Set by Ctrl+C or a termination request; both roads then end as a closed window does. A second
// one ends the program at once.
extern volatile std::sig_atomic_t sdl_interrupted;
// Run-ahead's buffers, and the picture of the machine's last frame as the player sees it (run
// ahead when run-ahead is on).
extern Ahead sdl_ahead;
AmigaPicture sdl_picture();

void sdl_log(const char *text);
void sdl_report_headless(int error, const char *text);
// The machine's state into a file; 0 or -1, reported either way.
int sdl_state_save(const char *path, SdlReporter report);
// The machine from a state file: null, or the problem's text (reported).
const char *sdl_state_load(const char *path, SdlReporter report);
// A screenshot of the current frame within `rect`, as "<shot folder>/<name>.png".
int sdl_shot(const RunOptions &o, const char *name, const SdlRect &rect);
// The script up to its next frame: -1 to run the frame, else the exit code to end with.
int sdl_script_step(const RunOptions &o);
// Attaches the disks, fills the game's drives and boots, or resets a machine booted before.
int sdl_boot(SdlLogSink log);

// The windowed road, to its exit code (the end report is the caller's).
int sdl_run_window(const RunOptions &o, const char *const *images, int image_count);
