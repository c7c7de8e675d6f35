// main.cpp - the program's entry: command line, help and usage texts, the preference folder and
// default paths, the machine record, the disks offered and the boot, the headless road, and the
// end-of-run report. The windowed road is window.cpp.
#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "amiga.h"
#include "bindings.h"
#include "disks.h"
#include "entry.h"
#include "game.h"
#include "image.h"
#include "platform.h"
#include "png.h"
#include "rewind.h"
#include "script.h"

// Runs the program from its command line to its exit code and holds the machine that both roads
// work on. main settles options, folder, script and buffers in that order, then either
// run_headless loops over script step, frame, rewind capture and disk write-back, or the windowed
// road takes over. Both use the same boot, state, screenshot and script steps, which act on the
// globals here. Whatever replaces the machine's state must also clear the run-ahead buffers, and a
// boot or a load restarts the rewind history as well. finish prints the end report and closes the
// disks for runs that get that far.
Machine machine;
Rewind sdl_rewind;
char sdl_pref[1024];
int sdl_booted;
volatile std::sig_atomic_t sdl_interrupted;
Ahead sdl_ahead;

namespace {

// Sizes the array in main, so the command line is refused at the 17th image instead of writing
// past it.
constexpr int SDL_MAX_IMAGES = 16;
constexpr int SDL_MAX_SCALE = 32;
constexpr int SDL_MAX_RUN_AHEAD = 3;
constexpr uint32_t HEADLESS_REWIND_SECONDS = 60;

// The script's bytes: the reader refuses a longer file before reading it.
char sdl_script_text[SCRIPT_MAX_BYTES];
size_t sdl_script_length;
Script sdl_script;
// What a script's screenshots show: the captured picture.
constexpr SdlRect sdl_capture = {0, 17, 320, 256};
// Counts the errors passed to sdl_report_headless. run_headless reads it once all images have been
// offered.
int sdl_report_errors;
// Set once the register dump has been printed, so that a failed boot or the end report does not
// print it again.
int sdl_fatal_shown;
// These two are static because RunOptions keeps only pointers to its paths.
char sdl_shot_default[1024];
char sdl_state_default[1024];

// A state is saved from and read into this buffer, made once at start for this build's state
// size; a file larger than that is read one byte over, and refused.
uint8_t *sdl_state_buf;
size_t sdl_state_buf_size;

// Indexed by the library number of machine.hle.lvo_calls, so the order must match that table's.
const char *const libs[HLE_LIBS_COUNTED] = {"exec", "graphics", "trackdisk", "input",
                                            "intuition", "dos", "layers", "audio"};

// Prints the fatal text with the processor's registers and marks it as shown. Callers test
// sdl_fatal_shown first; this function does not. The PC is cut to 24 bits to fit its six digits.
void sdl_report_fatal() {
    const Cpu &c = machine.cpu;
    std::fprintf(stderr, "fatal: %s\n", machine.fatal_text);
    std::fprintf(stderr, "  PC %06X SR %04X  frame %u\n", c.pc & 0xFFFFFF, cpu_full_sr(c), machine.frame_count);
    std::fprintf(stderr, "  D %08X %08X %08X %08X %08X %08X %08X %08X\n", c.d[0], c.d[1], c.d[2], c.d[3],
                 c.d[4], c.d[5], c.d[6], c.d[7]);
    std::fprintf(stderr, "  A %08X %08X %08X %08X %08X %08X %08X %08X\n", c.a[0], c.a[1], c.a[2], c.a[3],
                 c.a[4], c.a[5], c.a[6], c.a[7]);
    sdl_fatal_shown = 1;
}

// The short text for a command line that cannot be used. It goes to standard error and the caller
// ends with 2, while help prints to standard output and ends with 0.
void usage() {
    std::fprintf(stderr,
                 "usage: %s [-h | --help] [--headless] [--frames N] [--script FILE] [--shot-dir DIR]\n"
                 "          [--state PATH] [--pref DIR] [--dump FILE] [--no-sprites] [--no-crt] [--scale N]\n"
                 "          [--record FILE] [--run-ahead N] [--version]\n"
                 "          <image>...\n"
                 "Run '%s --help' for what each argument does.\n",
                 game_def.id, game_def.id);
}

// A scancode of 0 stands for F1, which suits a game that names no menu key. For a command's keys 0
// means unbound, so help tests those before asking for a name.
const char *scancode_name(uint16_t scancode) {
    return SDL_GetScancodeName(scancode ? SDL_Scancode(scancode) : SDL_SCANCODE_F1);
}

void help() {
    const GameDef &g = game_def;
    std::printf("%s, Orvandexis\n\nusage: %s [options] [image...]\n\nImages\n"
                "  Up to 16 disk images (.adf, .adz, .gz or .zip), in any order. Each is\n"
                "  identified by its CRC-32 and fills the disk it matches. This game reads:\n   ",
                g.title, g.id);
    const char *separator = "";
    for (uint32_t i = 0; i < g.disk_count; i++) {
        if (g.disks[i].writable) continue;
        std::printf("%s %s", separator, g.disks[i].label);
        separator = ",";
    }
    std::printf("\n");
    for (uint32_t i = 0; i < g.disk_count; i++)
        if (g.disks[i].writable)
            std::printf("  %s is not given: it is kept in <pref>%s.adf.\n", g.disks[i].label, g.disks[i].id);
    const char *menu_key = scancode_name(g.menu_key);
    std::printf(
        "  In a window, images can also be dropped on it or opened from the menu\n"
        "  (%s), and the paths are remembered in <pref>settings.ini.\n\nOptions\n"
        "  -h, --help       show this help and exit\n"
        "  --version        show the program's version and exit\n"
        "  --headless       no window, audio or pacing: run as fast as the host\n"
        "                   allows. Every image must be given and usable;\n"
        "                   settings.ini is neither read nor written and every hack\n"
        "                   is off unless the script turns it on\n"
        "  --frames N       headless: stop with exit 0 at frame N (0: no limit)\n"
        "  --script FILE    drive the game with an input script of at most 65535\n"
        "                   bytes (docs/runtime.md, \"Input scripts\"); in a window\n"
        "                   the script alone moves the pointer and hacks stay off\n"
        "  --shot-dir DIR   where screenshots go (F12, a script's 'shot');\n"
        "                   default <pref>shots\n"
        "  --state PATH     the save-state file (quick save / load, a script's 'state');\n"
        "                   default <pref>state.sav\n"
        "  --pref DIR       the folder for settings, writable disks, shots and\n"
        "                   states, created if missing; default the per-user folder\n"
        "                   SDL picks for Orvandexis/%s\n"
        "  --dump FILE      write chip RAM (2 MB) to FILE at exit\n"
        "  --no-sprites     start with sprites hidden (a script's 'sprites on' shows\n"
        "                   them again)\n"
        "  --no-crt         window: draw the plain picture whatever the 'crt' setting\n"
        "                   says, until it is changed in the menu\n"
        "  --scale N        window: open at N times the game's view, N from 1 to %d,\n"
        "                   and draw at that whole multiple, or the largest that fits;\n"
        "                   overrides the 'scale' setting until it is changed in the menu\n"
        "  --run-ahead N    compute the picture N frames ahead (0 to %d) with the keys as\n"
        "                   held, so that they show sooner; in a window it overrides the\n"
        "                   'run_ahead' setting until it is changed in the menu\n"
        "  --record FILE    window: write the play (keys, mouse, joystick, disks, states,\n"
        "                   screenshots) to FILE as an input script, which\n"
        "                   --headless --script replays to the same frames\n"
        "\nKeys in the window\n  %-16s menu (disks, settings and hacks); pauses the game\n",
        menu_key, g.id, SDL_MAX_SCALE, SDL_MAX_RUN_AHEAD, menu_key);
    if (!g.no_state_keys) std::printf("  F5 / F9          save / load the state file\n");
    std::printf("  F12              screenshot into the shot directory\n");
    if (sdl_bindings_alt_enter()) std::printf("  Alt+Enter        fullscreen on or off\n");
    if (g.joysticks >= 1)
        std::printf("  bound keys       the joystick in port 2, bound on the menu's Controls page;\n"
                    "                   by default the arrows, Ctrl (fire) and Space (button 2)\n"
                    "  a controller     also the joystick in port 2: left stick or D-pad, and the\n"
                    "                   bound buttons, by default A, X or Y fire and B is button 2\n"
                    "                   (any button fires on a plain joystick)\n");
    if (g.joysticks >= 2)
        std::printf("  2nd controller   the joystick in port 1, for player 2, in place of the mouse\n");
    for (uint32_t i = 0; i < g.command_count; i++) {
        const GameCommand &c = g.commands[i];
        char keys[64];
        std::snprintf(keys, sizeof keys, "%s%s%s", c.key1 ? scancode_name(c.key1) : "",
                      c.key1 && c.key2 ? ", " : "", c.key2 ? scancode_name(c.key2) : "");
        std::printf("  %-16s %s, bound on the menu's Controls page\n", keys, c.label);
    }
    // The host's own commands, as bound by default (the settings are not read for the help).
    for (int h = 0; h < SDL_HOST_COMMANDS; h++)
        if (const int32_t key = sdl_bindings_host_key(h))
            std::printf("  %-16s %s, bound on the menu's Controls page\n", scancode_name(uint16_t(key)),
                        sdl_command_label(sdl_commands_end() - SDL_HOST_COMMANDS + h));
    std::printf("\nExit codes\n  0 normal end, 1 fatal runtime error or a file of the run not written,\n"
                "  2 usage, image or script error, 3 script timeout\n");
}

// A whole decimal number from `low` to `high`, the entire text consumed.
bool parse_number(const char *text, int low, int high, int *number) {
    char *end;
    // strtol sets errno when a number overflows but does not clear it on success, so an older
    // error would otherwise refuse a good number.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // Refuses an empty text, trailing characters as in "3x", and values outside the range, such as
    // 33 for a limit of 32. The caller's number is then left as it was.
    if (errno || end == text || *end || value < low || value > high) return false;
    *number = int(value);
    return true;
}

// Returns -1 to go on, else the exit code.
int parse_command_line(int argc, char **argv, RunOptions *o, const char **images, int *image_count,
                       const char **pref) {
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        // Acts at once, so arguments after it are not looked at. It must come before the "--" test
        // below, which would take "-h" for an image path.
        if (!std::strcmp(arg, "-h") || !std::strcmp(arg, "--help")) {
            help();
            return 0;
        }
        if (!std::strcmp(arg, "--version")) {
            std::printf("boltrush %s\n", BOLTRUSH_VERSION);
            return 0;
        }
        // Whatever does not begin with two dashes is an image path, including a text with a single
        // dash.
        if (std::strncmp(arg, "--", 2) != 0) {
            if (*image_count == SDL_MAX_IMAGES) {
                usage();
                return 2;
            }
            images[(*image_count)++] = arg;
            continue;
        }
        if (!std::strcmp(arg, "--headless")) {
            o->headless = 1;
            continue;
        }
        if (!std::strcmp(arg, "--no-sprites")) {
            o->no_sprites = 1;
            continue;
        }
        if (!std::strcmp(arg, "--no-crt")) {
            o->no_crt = 1;
            continue;
        }
        // The options without a value have been dealt with above; all that remain need the next
        // argument, and null marks that there is none.
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Points at the field that a text option fills, so these options share one assignment. The
        // numeric options leave it null and are told apart below.
        const char **target = !std::strcmp(arg, "--script")     ? &o->script
                              : !std::strcmp(arg, "--shot-dir") ? &o->shot_dir
                              : !std::strcmp(arg, "--dump")     ? &o->dump
                              : !std::strcmp(arg, "--state")    ? &o->state
                              : !std::strcmp(arg, "--pref")     ? pref
                              : !std::strcmp(arg, "--record")   ? &o->record
                                                                : nullptr;
        bool known = target || !std::strcmp(arg, "--scale") || !std::strcmp(arg, "--frames") ||
                     !std::strcmp(arg, "--run-ahead");
        if (!known || !value) {
            usage();
            return 2;
        }
        // Steps over the value, so the loop does not read it again as an option or an image.
        i++;
        if (target) {
            *target = value;
        } else if (!std::strcmp(arg, "--frames")) {
            o->frames = std::atoi(value);
        } else if (!std::strcmp(arg, "--run-ahead") ? !parse_number(value, 0, SDL_MAX_RUN_AHEAD, &o->run_ahead)
                                                    : !parse_number(value, 1, SDL_MAX_SCALE, &o->scale)) {
            // Reached when the scale or run-ahead number is malformed or out of range.
            usage();
            return 2;
        }
    }
    return -1;
}

// Room the preference folder leaves for the names of the files in it ("state.sav", overlays),
// in the 1024-character paths made from it.
constexpr size_t PREF_NAME_ROOM = 64;

// The preference folder, always ending in a separator; -1 when SDL cannot name one or the name
// leaves no room for the files in it. Nothing is created here: see make_pref.
int settle_pref(const char *given) {
    if (given && std::strlen(given) + 1 + PREF_NAME_ROOM >= sizeof sdl_pref) {
        std::fprintf(stderr, "%.200s: path too long for the preference folder\n", given);
        return -1;
    }
    if (given) {
        std::snprintf(sdl_pref, sizeof sdl_pref, "%s", given);
    } else {
        char *path = SDL_GetPrefPath("Orvandexis", game_def.id);
        if (!path) {
            std::fprintf(stderr, "no preference directory: %s\n", SDL_GetError());
            return -1;
        }
        std::snprintf(sdl_pref, sizeof sdl_pref, "%s", path);
        SDL_free(path);
    }
    size_t n = std::strlen(sdl_pref);
    if (n > 0 && sdl_pref[n - 1] != '/' && sdl_pref[n - 1] != '\\' && n < sizeof sdl_pref - 1) {
        sdl_pref[n] = '/';
        sdl_pref[n + 1] = 0;
    }
    return 0;
}

// The folder, once everything made from its name has been found to fit; a failure shows later,
// where the folder is used.
void make_pref() {
    if (sdl_pref[0]) SDL_CreateDirectory(sdl_pref);
}

// The script, a regular file of at most 65,535 bytes: a longer one is refused, never cut.
int read_script(const char *path) {
    const char *reason = sdl_file_read(path, sdl_script_text, sizeof sdl_script_text, &sdl_script_length);
    if (reason == sdl_file_absent) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return -1;
    }
    if (reason) {
        std::fprintf(stderr, "cannot read %s: %s\n", path,
                     reason == sdl_file_too_large ? "longer than 65535 bytes" : reason);
        return -1;
    }
    return 0;
}

int finish(const RunOptions &o, int result) {
    if (machine.fatal && !sdl_fatal_shown) sdl_report_fatal();
    if (sdl_interrupted) std::printf("interrupted at frame %u\n", machine.frame_count);
    std::printf("frames %u, instructions %llu, cycles %llu, reads %d, loads %d\n", machine.frame_count,
                (unsigned long long)machine.insns, (unsigned long long)machine.cycles, int(machine.load_reads),
                int(machine.load_count));
    for (int lib = 0; lib < HLE_LIBS_COUNTED; lib++)
        for (int slot = 0; slot < HLE_LVO_SLOTS; slot++)
            if (machine.hle.lvo_calls[lib][slot])
                std::printf("  %s -%d: %u calls\n", libs[lib], slot * 6, machine.hle.lvo_calls[lib][slot]);
    std::fflush(stdout);
    // The dump is the run's output: one not written makes a normal end a failure.
    if (o.dump) {
        if (const char *reason = sdl_file_replace(o.dump, machine.chip, AMIGA_CHIP_SIZE)) {
            std::fprintf(stderr, "cannot write %s: %s\n", o.dump, reason);
            if (result == 0) result = 1;
        }
    }
    sdl_disks_quit();
    return result;
}

// The headless road, to its exit code; a failed boot ends it at once, without the end report.
int run_headless(const RunOptions &o, const char *const *images, int image_count) {
    for (int i = 0; i < image_count; i++) sdl_disks_offer(images[i], SDL_OFFER_GIVEN, sdl_report_headless);
    if (sdl_report_errors) return finish(o, 2);
    if (!sdl_disks_ready()) {
        char missing[256];
        sdl_disks_missing(missing, sizeof missing);
        std::fprintf(stderr, "%s is missing: %s\n", game_def.title, missing);
        return finish(o, 2);
    }
    if (rewind_init(&sdl_rewind, HEADLESS_REWIND_SECONDS) < 0) {
        std::fprintf(stderr, "out of memory for %u seconds of rewind history\n", HEADLESS_REWIND_SECONDS);
        return finish(o, 1);
    }
    if (sdl_boot(sdl_log) < 0) return 1;
    int result = 0, write_failures = 0;
    while (!sdl_interrupted) {
        if (o.script) {
            int step = sdl_script_step(o);
            if (step >= 0) {
                result = step;
                break;
            }
        }
        if (o.frames && int64_t(machine.frame_count) >= o.frames) break;
        machine.system_cursor = game_system_cursor(&machine);
        uint32_t access = machine.disk_access;
        if (amiga_run_frame(&machine)) {
            result = 1;
            break;
        }
        rewind_capture(&sdl_rewind, &machine);
        write_failures += sdl_flush_disks(&machine);
        if (machine.disk_access != access)
            std::fprintf(stderr, "ACCESS %u %u\n", machine.frame_count, machine.disk_access - access);
        if (o.run_ahead > 0) ahead_run(&sdl_ahead, &machine, o.run_ahead); // a stop ahead comes true next
    }
    write_failures += sdl_flush_disks(&machine);
    // The game's writes that did not reach their files are lost: not a normal end.
    if (write_failures && result == 0) result = 1;
    return finish(o, result);
}

} // namespace

AmigaPicture sdl_picture() { return ahead_picture(&sdl_ahead, &machine); }

namespace {

// A line for the terminal: the machine's lines come escaped already, but the disk layer's quote
// names from the user's files (ZIP members, dropped paths), which may hold control bytes. Those
// (C0, DEL and the C1 controls as UTF-8 encodes them) come out as "\x1b" and the like.
void print_line(FILE *stream, const char *text) {
    char line[2048];
    size_t n = 0;
    for (const char *p = text; *p && n + 9 < sizeof line; p++) {
        const uint8_t b = uint8_t(*p), next = uint8_t(p[1]);
        if (b < 0x20 || b == 0x7F) n += size_t(std::snprintf(line + n, sizeof line - n, "\\x%02x", b));
        else if (b == 0xC2 && next >= 0x80 && next < 0xA0)
            n += size_t(std::snprintf(line + n, sizeof line - n, "\\xc2\\x%02x", uint8_t(*++p)));
        else line[n++] = char(b);
    }
    line[n] = 0;
    std::fprintf(stream, "%s\n", line);
    std::fflush(stream);
}

} // namespace

void sdl_log(const char *text) { print_line(stdout, text); }

void sdl_report_headless(int error, const char *text) {
    if (!error) {
        sdl_log(text);
        return;
    }
    print_line(stderr, text);
    sdl_report_errors++;
}

// The machine's state into a file, replaced whole so that a crash or a full disk leaves the old
// state or the new.
int sdl_state_save(const char *path, SdlReporter report) {
    char text[1400];
    size_t n = state_save(&machine, sdl_state_buf);
    if (const char *reason = sdl_file_replace(path, sdl_state_buf, n)) {
        std::snprintf(text, sizeof text, "cannot write the state %.1000s: %.370s", path, reason);
        report(1, text);
        return -1;
    }
    std::snprintf(text, sizeof text, "state saved to %.1000s (frame %u)", path, machine.frame_count);
    report(0, text);
    return 0;
}

// The machine from a state file: null, or the problem's text.
const char *sdl_state_load(const char *path, SdlReporter report) {
    char text[1400];
    size_t n = 0;
    const char *unread = sdl_file_read(path, sdl_state_buf, sdl_state_buf_size, &n);
    if (unread == sdl_file_absent) {
        std::snprintf(text, sizeof text, "no state at %.1000s", path);
        report(1, text);
        return "no state file";
    }
    if (unread) {
        if (unread == sdl_file_too_large) unread = "larger than any state";
        std::snprintf(text, sizeof text, "%.1000s: %.380s", path, unread);
        report(1, text);
        return unread;
    }
    if (const char *problem = state_load(&machine, sdl_state_buf, n)) {
        std::snprintf(text, sizeof text, "%.1000s: %s", path, problem);
        report(1, text);
        return problem;
    }
    ahead_clear(&sdl_ahead);
    // The history's past is not this machine's: it starts again at the loaded frame.
    rewind_clear(&sdl_rewind);
    rewind_capture(&sdl_rewind, &machine);
    std::snprintf(text, sizeof text, "state loaded from %.1000s (frame %u)", path, machine.frame_count);
    report(0, text);
    return nullptr;
}

// A screenshot of the current frame within `rect`, as "<shot folder>/<name>.png".
int sdl_shot(const RunOptions &o, const char *name, const SdlRect &rect) {
    char path[1280];
    bool fits = std::snprintf(path, sizeof path, "%s/%s.png", o.shot_dir, name) < int(sizeof path);
    if (fits) SDL_CreateDirectory(o.shot_dir); // a folder that cannot be made shows as the file not written
    if (const char *reason = fits ? sdl_png_write(path, sdl_picture(), rect) : "the name is too long") {
        std::fprintf(stderr, "cannot write %s: %s\n", path, reason);
        return -1;
    }
    std::printf("shot %s (frame %u, %d colours)\n", path, machine.frame_count, script_colours(&machine));
    std::fflush(stdout);
    return 0;
}

// Steps the script up to its next frame, carrying out its screenshots and states: -1 to run the
// frame, else the exit code to end with.
int sdl_script_step(const RunOptions &o) {
    // `break` leaves only the switch, so several steps due before the same frame are carried out
    // in one call. The loop ends when the script asks for a frame, ends or fails.
    for (;;) {
        switch (script_tick(&sdl_script, &machine)) {
        case SCRIPT_FRAME: return -1;
        case SCRIPT_SHOT:
            // A screenshot that cannot be written ends with 1, while the state steps below end
            // with 2.
            if (sdl_shot(o, sdl_script.shot, sdl_capture) < 0) return 1;
            break;
        case SCRIPT_SAVE:
            if (sdl_state_save(o.state, sdl_report_headless) < 0) return 2;
            break;
        case SCRIPT_LOAD:
            // A load returns null on success, so any text here means it failed.
            if (sdl_state_load(o.state, sdl_report_headless)) return 2;
            break;
        case SCRIPT_REWIND:
            // Going back needs that many frames in the history. Success drops the pictures
            // computed ahead, as they follow from a frame that has been undone; otherwise the
            // script ends with the number of frames held.
            if (rewind_back(&sdl_rewind, &machine, uint32_t(sdl_script.rewind)) == 0) {
                ahead_clear(&sdl_ahead);
                break;
            }
            std::fprintf(stderr, "script error: line %d: rewind %d: the history holds %u frames\n", sdl_script.line_number,
                         sdl_script.rewind, rewind_frames(&sdl_rewind));
            return 2;
        case SCRIPT_ENDED: return 0;
        case SCRIPT_TIMEOUT:
            std::fprintf(stderr, "script timeout: %s\n", sdl_script.message);
            return 3;
        // Every other result counts as a script error, so a new kind of step needs its own case
        // above.
        default:
            std::fprintf(stderr, "script error: %s\n", sdl_script.message);
            return 2;
        }
    }
}

// Attaches the disks, fills the game's drives and boots, or resets a machine booted before.
int sdl_boot(SdlLogSink log) {
    const int32_t *drives = sdl_disks_boot_drives();
    ahead_clear(&sdl_ahead);
    // The images must be with the machine before its drives are told which of them to hold.
    sdl_disks_attach(&machine, log);
    // Fills the drives the game uses, at most four, with the roles chosen for booting.
    for (uint32_t d = 0; d < 4 && d < game_def.drive_count; d++) amiga_insert(&machine, int(d), drives[d]);
    // A fatal state skips both calls and counts as a failed boot. Otherwise the machine's own
    // `booted` flag picks a reset or a first boot; both return 0 on success.
    if (!machine.fatal && (machine.booted ? amiga_reset(&machine) : amiga_boot(&machine)) == 0) {
        rewind_clear(&sdl_rewind); // a new run: the history starts at its first frame
        rewind_capture(&sdl_rewind, &machine);
        return 0;
    }
    if (!sdl_fatal_shown) sdl_report_fatal();
    return -1;
}

int main(int argc, char **argv) {
    sdl_platform_console();
    SDL_SetAppMetadata(game_def.title, nullptr, game_def.id);
    // The loops watch for Ctrl+C and termination requests themselves, so that the disks are
    // written and the end report printed; SDL is not to turn them into quit events of its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl_platform_catch_interrupts(&sdl_interrupted);
    RunOptions o = {};
    o.run_ahead = -1;
    const char *images[SDL_MAX_IMAGES];
    int image_count = 0;
    const char *pref = nullptr;
    int result = parse_command_line(argc, argv, &o, images, &image_count, &pref);
    if (result >= 0) return result;
    if (settle_pref(pref) < 0) return 2;
    std::snprintf(sdl_shot_default, sizeof sdl_shot_default, "%sshots", sdl_pref); // fit: room was left
    std::snprintf(sdl_state_default, sizeof sdl_state_default, "%sstate.sav", sdl_pref);
    if (!o.shot_dir) o.shot_dir = sdl_shot_default;
    if (!o.state) o.state = sdl_state_default;
    if (o.script && read_script(o.script) < 0) return 2;
    script_init(&sdl_script, sdl_script_text, sdl_script_length);

    sdl_state_buf_size = state_size() + 1;
    sdl_state_buf = static_cast<uint8_t *>(SDL_malloc(sdl_state_buf_size));
    if (!sdl_state_buf) {
        std::fprintf(stderr, "out of memory for a state of %zu bytes\n", state_size());
        return 1;
    }
    amiga_init(&machine);
    machine.log_fn = sdl_log;
    if (ahead_init(&sdl_ahead) < 0) {
        std::fprintf(stderr, "out of memory for run-ahead\n");
        return 1;
    }
    if (o.no_sprites) machine.show_sprites = 0;
    if (sdl_disks_init(sdl_pref) < 0) return 2;
    make_pref();

    if (o.headless) return run_headless(o, images, image_count);
    return finish(o, sdl_run_window(o, images, image_count));
}
