// window.cpp - the windowed road: the SDL window with its OpenGL 3.3 context, the audio stream,
// the disks offered and the boot, and the loop that runs one machine frame per PAL frame: host
// events become Amiga keys, mouse counts and joystick bits, the frame's samples go to the audio
// stream, the picture and the menu are drawn, and a nanosecond deadline paces it all.
#include <SDL3/SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "amiga.h"
#include "bindings.h"
#include "desktop.h"
#include "disks.h"
#include "entry.h"
#include "game.h"
#include "icon.h"
#include "menu.h"
#include "pace.h"
#include "pad.h"
#include "record.h"
#include "rewind.h"
#include "settings.h"
#include "stereo.h"
#include "video.h"

namespace {

constexpr int START_MULTIPLE = 3;
// While the game is paused only the menu moves: the picture is redrawn when an event comes, and
// otherwise at this interval.
constexpr int32_t PAUSED_REDRAW_MS = 50;
constexpr int SHOT_NAMES_MAX = 9999; // "frame-000150", then "-2" up to this
constexpr int MOUSE_COUNT_MAX = 127;

// The standard map of host keys to Amiga raw keys (-1: unmapped).
int standard_key(SDL_Scancode sc) {
    static const uint8_t letters[26] = {0x20, 0x35, 0x33, 0x22, 0x12, 0x23, 0x24, 0x25, 0x17,
                                        0x26, 0x27, 0x28, 0x37, 0x36, 0x18, 0x19, 0x10, 0x13,
                                        0x21, 0x14, 0x16, 0x34, 0x11, 0x32, 0x15, 0x31};
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return letters[sc - SDL_SCANCODE_A];
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return 0x01 + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return 0x50 + (sc - SDL_SCANCODE_F1);
    switch (sc) {
    case SDL_SCANCODE_RETURN: return 0x44;
    case SDL_SCANCODE_ESCAPE: return 0x45;
    case SDL_SCANCODE_BACKSPACE: return 0x41;
    case SDL_SCANCODE_TAB: return 0x42;
    case SDL_SCANCODE_SPACE: return 0x40;
    case SDL_SCANCODE_DELETE: return 0x46;
    case SDL_SCANCODE_RIGHT: return 0x4E;
    case SDL_SCANCODE_LEFT: return 0x4F;
    case SDL_SCANCODE_DOWN: return 0x4D;
    case SDL_SCANCODE_UP: return 0x4C;
    case SDL_SCANCODE_LCTRL: return 0x63;
    case SDL_SCANCODE_LSHIFT: return 0x60;
    case SDL_SCANCODE_RSHIFT: return 0x61;
    case SDL_SCANCODE_LALT: return 0x64;
    case SDL_SCANCODE_RALT: return 0x65;
    default: return -1;
    }
}

// The Amiga key for a host key: a bound command's, the game's table's, then the standard map.
int amiga_key_for(SDL_Scancode sc) {
    int code = sdl_bindings_amiga_key(sc);
    if (code >= 0) return code;
    for (uint32_t i = 0; i < game_def.key_count; i++)
        if (game_def.keys[i].host_scancode == sc) return game_def.keys[i].amiga_key;
    return standard_key(sc);
}

void send_key(int code, int released) {
    amiga_key(&machine, code, released);
    sdl_record_key(code, released);
}

int clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

void sdl_report_window(int error, const char *text) {
    sdl_report_headless(error, text);
    if (!error) return;
    sdl_menu_message(text);
    if (sdl_booted) sdl_menu_show(1);
}

void sdl_report_given(int error, const char *text) {
    sdl_report_window(error, text);
    sdl_menu_notify(text, error);
}

void sdl_banner_window(const char *text) {
    sdl_log(text);
    sdl_menu_banner(text);
}

// The loop's state for one windowed run.
struct Loop {
    const RunOptions *o;
    SDL_Window *window;
    SDL_AudioStream *audio;
    uint32_t audio_read;
    int running, result;
    int fullscreen, relative, grabbed, cursor_shown; // cursor_shown: -1 unknown
    int mouse_in;
    float mouse_x, mouse_y;
    float motion_x, motion_y;
    int left, right;     // the host's buttons as they are
    int pressed;         // bit 0 left, bit 1 right: pressed since the last frame
    int taken, replaced;
    int absolute_before; // the previous frame's pointer was absolute
    int32_t target_x, target_y;
    uint64_t deadline;
    int32_t view[4];
    // The Amiga key (plus 1) each host key holds down in the game; 0 for keys whose press went
    // elsewhere, so that their release does not reach the game either.
    uint8_t held[SDL_SCANCODE_COUNT];
    SdlPaceWatch watch;
    uint32_t pictures; // drawn in this run
    int paused;        // by the Pause key, not the menu
    int advance;       // frames the Advance key asked for while paused
    int fast;          // the Fast-forward key is held
    int rewinding;     // the Rewind key is held
    int rewind_end;    // the history ran out while the Rewind key was held
    int rewind_seconds; // the history's length as set up
};

void notify_menu_key() {
    char text[64];
    std::snprintf(text, sizeof text, "Press %s for the menu", SDL_GetScancodeName(SDL_Scancode(sdl_menu_key())));
    sdl_menu_notify(text, 0);
}

// Boots from the disks now present; -1 after a failure (reported).
int boot() {
    if (sdl_boot(sdl_banner_window) < 0) return -1;
    sdl_booted = 1;
    sdl_disks_remember();
    notify_menu_key();
    sdl_record_boot(&machine);
    return 0;
}

void save_state(const char *path, SdlReporter report) {
    if (sdl_state_save(path, report) == 0) {
        sdl_menu_resolved(path);
        sdl_menu_notify("State saved", 0);
        sdl_record_directive("state save");
    } else {
        sdl_menu_notify("State not saved", 1);
    }
}

// Loads a state; 0 on success. The sound goes on from the state's own frames: the ring's frames
// before them are another moment's.
int load_state(Loop &l, const char *path, SdlReporter report) {
    const char *problem = sdl_state_load(path, report);
    if (!problem) {
        l.audio_read = machine.paula.frames_written;
        sdl_menu_resolved(path);
        sdl_menu_notify("State loaded", 0);
        sdl_record_directive("state load");
        return 0;
    }
    char text[200];
    std::snprintf(text, sizeof text, "State not loaded: %.150s", problem);
    sdl_menu_notify(text, 1);
    return -1;
}

void reset() {
    const int32_t df0 = machine.drive_role[0];
    const int32_t first = game_def.drives[0];
    const int32_t optional = game_def.drives_optional ? game_def.drives_optional[0] : -1;
    char text[128];
    if (df0 < 0) {
        sdl_menu_notify("Not reset: DF0 is empty", 1);
    } else if (df0 != first && df0 != optional) {
        std::snprintf(text, sizeof text, "Not reset: the game does not boot from %.60s in DF0",
                      game_def.disks[df0].label);
        sdl_menu_notify(text, 1);
    } else if (amiga_reset(&machine) == 0) {
        std::printf("reset at frame %u\n", machine.frame_count);
        std::fflush(stdout);
        sdl_menu_notify("Machine reset", 0);
        sdl_record_note("the machine was reset here; a replay cannot follow");
    }
    sdl_menu_show(0);
}

// A disk image file dropped on the window or chosen in the menu.
void open_disk(Loop &l, const char *path) {
    const int taken = sdl_disks_open(&machine, path, &l.replaced, sdl_report_given);
    if (taken > 0 && path) sdl_menu_resolved(path);
    l.taken += taken;
}

void menu_action(Loop &l, const SDL_UserEvent &u) {
    char *path = static_cast<char *>(u.data1);
    const int role = int(reinterpret_cast<intptr_t>(u.data2));
    switch (u.code) {
    case SDL_MENU_OPEN_DISK: open_disk(l, path); break;
    case SDL_MENU_IMPORT_DISK:
        if (role < 0 || role >= SDL_ROLES || sdl_disks_import(role, path, sdl_report_given) < 0) break;
        if (path) sdl_menu_resolved(path);
        if (sdl_roles[role].attached)
            for (int d = 0; d < 4; d++)
                if (machine.drive_role[d] == role) amiga_insert(&machine, d, role);
        break;
    case SDL_MENU_STATE_SAVE: save_state(path ? path : l.o->state, sdl_report_window); break;
    case SDL_MENU_STATE_LOAD:
        if (load_state(l, path ? path : l.o->state, sdl_report_window) == 0) sdl_menu_show(0);
        break;
    case SDL_MENU_RESET: reset(); break;
    }
    SDL_free(path);
}

bool captured(const Loop &l) { return l.relative; }

// A host key's press or release for the game, through the Amiga keyboard. A release reaches the
// game only when the press did, and lets go of the Amiga key that the press gave.
void game_key(Loop &l, SDL_Scancode sc, bool down) {
    if (down) {
        const int code = amiga_key_for(sc);
        if (code < 0 || l.held[sc]) return;
        l.held[sc] = uint8_t(code + 1);
        send_key(code, 0);
    } else if (l.held[sc]) {
        send_key(l.held[sc] - 1, 1);
        l.held[sc] = 0;
    }
}

// Lets go of all the game holds from the host (when the menu opens or the window loses the
// keyboard): Amiga keys as their releases, the bound joystick keys and the mouse buttons from the
// next frame on.
void release_all(Loop &l) {
    for (int sc = 0; sc < SDL_SCANCODE_COUNT; sc++)
        if (l.held[sc]) game_key(l, SDL_Scancode(sc), false);
    sdl_bindings_release();
    l.left = l.right = l.pressed = 0;
    l.fast = l.rewinding = 0;
}

void toggle_fullscreen() {
    sdl_settings_choose(&machine, 0, SDL_SETTING_FULLSCREEN, !sdl_setting(SDL_SETTING_FULLSCREEN));
    sdl_menu_refresh(sdl_booted);
}

// The first name "frame-%06u" or "frame-%06u-N" that no file in the shot folder has; -1 when all
// are taken.
int free_shot_name(const char *folder, uint32_t frame, char *name, size_t size) {
    for (int n = 1; n <= SHOT_NAMES_MAX; n++) {
        if (n == 1)
            std::snprintf(name, size, "frame-%06u", frame);
        else
            std::snprintf(name, size, "frame-%06u-%d", frame, n);
        char path[1280];
        std::snprintf(path, sizeof path, "%s/%s.png", folder, name);
        if (!SDL_GetPathInfo(path, nullptr)) return 0;
    }
    return -1;
}

// A screenshot of the game's view under a name no earlier shot has, with a notification.
void shot(const Loop &l) {
    char name[32], text[200];
    const SdlRect rect = {l.view[0], l.view[1], l.view[2], l.view[3]};
    if (free_shot_name(l.o->shot_dir, machine.frame_count, name, sizeof name) < 0) {
        std::snprintf(text, sizeof text, "Screenshot not saved: %.150s is full", l.o->shot_dir);
        std::fprintf(stderr, "%s\n", text);
        sdl_menu_notify(text, 1);
        return;
    }
    if (sdl_shot(*l.o, name, rect) < 0) {
        std::snprintf(text, sizeof text, "Screenshot not saved in %.150s", l.o->shot_dir);
        sdl_menu_notify(text, 1);
        return;
    }
    char line[48];
    std::snprintf(line, sizeof line, "shot %s", name);
    sdl_record_directive(line);
    std::snprintf(text, sizeof text, "Screenshot %s.png", name);
    sdl_menu_notify(text, 0);
}

// F5 and F9, where the game leaves them to the host for the state file.
bool state_key(SDL_Scancode sc) {
    return !game_def.no_state_keys && (sc == SDL_SCANCODE_F5 || sc == SDL_SCANCODE_F9);
}

// The keys the host keeps for itself while the game runs; their releases go nowhere.
bool host_key(SDL_Scancode sc) {
    return sc == sdl_menu_key() || sc == SDL_SCANCODE_F12 || state_key(sc) || sdl_bindings_host_command(sc) >= 0;
}

// A host key's press or release: the held commands start and stop, the others act on the press.
void host_key_event(Loop &l, SDL_Scancode sc, bool down) {
    const int command = sdl_bindings_host_command(sc);
    if (command == SDL_HOST_FAST_FORWARD || command == SDL_HOST_REWIND) {
        int &held = command == SDL_HOST_FAST_FORWARD ? l.fast : l.rewinding;
        if (down && !held) sdl_menu_notify(command == SDL_HOST_FAST_FORWARD ? "Fast-forward" : "Rewinding", 0);
        held = down;
        l.rewind_end = 0;
        return;
    }
    if (!down) return;
    if (sc == sdl_menu_key())
        sdl_menu_show(1);
    else if (sc == SDL_SCANCODE_F12)
        shot(l);
    else if (command == SDL_HOST_QUICK_SAVE || (command < 0 && sc == SDL_SCANCODE_F5))
        save_state(l.o->state, sdl_report_headless);
    else if (command == SDL_HOST_QUICK_LOAD || (command < 0 && sc == SDL_SCANCODE_F9))
        load_state(l, l.o->state, sdl_report_headless);
    else if (command == SDL_HOST_PAUSE) {
        l.paused = !l.paused;
        l.advance = 0;
        sdl_menu_notify(l.paused ? "Paused" : "Running", 0);
    } else if (command == SDL_HOST_FRAME_ADVANCE && l.paused)
        l.advance++;
}

void key_event(Loop &l, const SDL_KeyboardEvent &k, const SDL_Event &e) {
    const SDL_Scancode sc = k.scancode;
    const int menu_key = sdl_menu_key();
    const bool first_press = k.down && !k.repeat;
    const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
    const bool fullscreen_key = sdl_bindings_host_command(sc) == SDL_HOST_FULLSCREEN && !sdl_menu_binding();
    if (fullscreen_key || ((k.mod & SDL_KMOD_ALT) && enter && sdl_bindings_alt_enter())) {
        if (first_press) toggle_fullscreen();
        return;
    }
    if (sdl_menu_is_open()) {
        if (first_press && sdl_menu_binding()) {
            const bool cancels =
                sc == menu_key || sc == SDL_SCANCODE_F12 || sc == SDL_SCANCODE_ESCAPE || state_key(sc);
            sdl_menu_bind(cancels ? -1 : int(sc));
        } else if (first_press && sdl_booted && (sc == menu_key || sc == SDL_SCANCODE_ESCAPE)) {
            sdl_menu_show(0);
        } else {
            sdl_menu_event(&e);
        }
        return;
    }
    if (k.repeat) return;
    if (host_key(sc)) {
        host_key_event(l, sc, k.down);
        return;
    }
    if (sdl_bindings_key(sc, k.down)) return;
    game_key(l, sc, k.down);
}

void mouse_motion(Loop &l, float x, float y, float dx, float dy) {
    l.mouse_x = x;
    l.mouse_y = y;
    l.mouse_in = 1;
    int w = 0, h = 0;
    SdlVideoRect r;
    SDL_GetWindowSize(l.window, &w, &h);
    if (w > 0 && h > 0 && sdl_video_rect(l.window, &r) == 0) {
        l.motion_x += dx * float(r.drawable_width) / float(w) * float(r.view_width) / float(r.width);
        l.motion_y += dy * float(r.drawable_height) / float(h) * float(r.view_height) / float(r.height);
    }
}

void events(Loop &l) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        const bool menu_open = sdl_menu_is_open();
        if (e.type == SDL_EVENT_QUIT) {
            l.running = 0;
        } else if (e.type == SDL_EVENT_DROP_FILE) {
            open_disk(l, e.drop.data);
        } else if (sdl_pad_event(&e)) {
        } else if (e.type == sdl_menu_action_event) {
            menu_action(l, e.user);
        } else if (e.type == SDL_EVENT_WINDOW_MOUSE_LEAVE || e.type == SDL_EVENT_MOUSE_MOTION) {
            if (e.type == SDL_EVENT_WINDOW_MOUSE_LEAVE)
                l.mouse_in = 0;
            else
                mouse_motion(l, e.motion.x, e.motion.y, e.motion.xrel, e.motion.yrel);
            if (menu_open || !captured(l)) sdl_menu_event(&e);
        } else if (e.type == SDL_EVENT_KEY_DOWN || e.type == SDL_EVENT_KEY_UP) {
            key_event(l, e.key, e);
        } else if (e.type == SDL_EVENT_WINDOW_FOCUS_LOST) {
            // Keys let go while another window has the keyboard never come back as releases.
            release_all(l);
            if (menu_open) sdl_menu_event(&e);
        } else if (!menu_open && (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN || e.type == SDL_EVENT_MOUSE_BUTTON_UP)) {
            const bool down = e.type == SDL_EVENT_MOUSE_BUTTON_DOWN;
            if (!captured(l)) {
                const bool over = sdl_menu_welcome_hover();
                if (over) {
                    sdl_menu_event(&e);
                    if (down) continue;
                } else if (!down) {
                    sdl_menu_event(&e);
                }
            }
            if (e.button.button == SDL_BUTTON_LEFT) l.left = down;
            if (e.button.button == SDL_BUTTON_RIGHT) l.right = down;
            if (down && (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT))
                l.pressed |= e.button.button == SDL_BUTTON_LEFT ? 1 : 2;
        } else if (e.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN && sdl_menu_binding()) {
            if (sdl_bindings_pad_button(e.gbutton.button)) sdl_menu_bind(SDL_BIND_PAD + e.gbutton.button);
        } else if (menu_open) {
            sdl_menu_event(&e);
        }
    }
}

// Disks taken or replaced in this iteration; -1 when a boot failed.
int disk_changes(Loop &l) {
    if (l.replaced) {
        std::printf("disks replaced at frame %u\n", machine.frame_count);
        std::fflush(stdout);
        sdl_booted = 0;
    }
    if (l.taken || l.replaced) {
        if (sdl_disks_ready() && !sdl_booted) {
            if (boot() < 0) return -1;
            if (l.replaced) sdl_menu_notify("Machine reset with the new disks", 0);
            sdl_menu_show(0);
        } else if (sdl_booted) {
            sdl_disks_attach(&machine, sdl_banner_window);
            sdl_disks_remember();
            // The past held no longer has these disks: neither rewind nor run-ahead may show it.
            rewind_clear(&sdl_rewind);
            ahead_clear(&sdl_ahead);
        } else if (l.replaced) {
            sdl_menu_show(1);
        }
        sdl_menu_refresh(sdl_booted);
    }
    l.taken = l.replaced = 0;
    return 0;
}

// Cursor, fullscreen, mouse capture and keyboard grab as the settings and the game ask.
void host_modes(Loop &l) {
    const bool menu_open = sdl_menu_is_open();
    const bool playing = sdl_booted && !menu_open && !l.o->script;
    const bool hack_hides = game_def.cursor_hack && !game_system_cursor(&machine) && !sdl_menu_welcome_hover();
    const int show = menu_open || (!l.relative && !hack_hides);
    if (show != l.cursor_shown) {
        show ? SDL_ShowCursor() : SDL_HideCursor();
        l.cursor_shown = show;
    }
    const int fullscreen = sdl_setting(SDL_SETTING_FULLSCREEN) != 0;
    if (fullscreen != l.fullscreen) {
        SDL_SetWindowFullscreen(l.window, fullscreen);
        l.fullscreen = fullscreen;
    }
    const int relative = playing && sdl_setting(SDL_SETTING_MOUSE_CAPTURE);
    if (relative != l.relative) {
        SDL_SetWindowRelativeMouseMode(l.window, relative);
        l.relative = relative;
        l.motion_x = l.motion_y = 0;
    }
    const int grab = playing && game_def.grab_keyboard;
    if (grab != l.grabbed) {
        SDL_SetWindowKeyboardGrab(l.window, grab);
        l.grabbed = grab;
    }
}

// The motion sum as whole counts, the remainder kept.
void counts_from_motion(Loop &l, int *dx, int *dy) {
    *dx = clamp(int(l.motion_x), -MOUSE_COUNT_MAX, MOUSE_COUNT_MAX);
    *dy = clamp(int(l.motion_y), -MOUSE_COUNT_MAX, MOUSE_COUNT_MAX);
    l.motion_x -= float(*dx);
    l.motion_y -= float(*dy);
}

// One axis of the absolute pointer: the count that moves the game's pointer from `at` to the
// target, pushing against the view's edges.
int absolute_count(int32_t target, int32_t at, int32_t low, int32_t high) {
    const int32_t difference = target - at;
    if (target == low && difference >= 0) return -1;
    if (target == high && difference <= 0) return 1;
    return clamp(difference, -MOUSE_COUNT_MAX, MOUSE_COUNT_MAX);
}

// The mouse counts for this frame, with the machine's host pointer fields.
void pointer(Loop &l, int *dx, int *dy) {
    const int absolute_before = machine.host_pointer_absolute;
    machine.host_pointer_absolute = 0;
    machine.host_pointer_step_x = machine.host_pointer_step_y = 0;
    *dx = *dy = 0;
    if (l.o->script) return;
    int32_t px, py;
    SdlVideoRect r;
    int w = 0, h = 0;
    SDL_GetWindowSize(l.window, &w, &h);
    if (l.relative || !l.mouse_in || w <= 0 || h <= 0 || denise_pointer(&machine, &px, &py) == 0 ||
        sdl_video_rect(l.window, &r) < 0) {
        counts_from_motion(l, dx, dy);
        return;
    }
    const float fx = l.mouse_x * float(r.drawable_width) / float(w) - float(r.x);
    const float fy = l.mouse_y * float(r.drawable_height) / float(h) - float(r.y);
    const int32_t tx = clamp(r.view_x + int32_t(std::floor(fx * float(r.view_width) / float(r.width))), r.view_x,
                             r.view_x + r.view_width - 1);
    const int32_t ty = clamp(r.view_y + int32_t(std::floor(fy * float(r.view_height) / float(r.height))), r.view_y,
                             r.view_y + r.view_height - 1);
    *dx = absolute_count(tx, px, r.view_x, r.view_x + r.view_width - 1);
    *dy = absolute_count(ty, py, r.view_y, r.view_y + r.view_height - 1);
    if (absolute_before) {
        machine.host_pointer_step_x = tx - l.target_x;
        machine.host_pointer_step_y = ty - l.target_y;
    }
    l.target_x = tx;
    l.target_y = ty;
    machine.host_pointer_x = tx;
    machine.host_pointer_y = ty;
    machine.host_pointer_absolute = 1;
    l.motion_x = l.motion_y = 0;
}

void put_audio(void *stream, const int16_t *frames, uint32_t count) {
    SDL_PutAudioStreamData(static_cast<SDL_AudioStream *>(stream), frames, int(count * 4));
}

// One machine frame with the host's input; -1 to end the loop (l.result set).
int frame(Loop &l) {
    int dx, dy;
    pointer(l, &dx, &dy);
    // A click shorter than a frame still reaches the game: the press is held for one frame.
    const int left = l.left || (l.pressed & 1), right = l.right || (l.pressed & 2);
    l.pressed = 0;
    amiga_mouse(&machine, dx, dy, left, right);
    amiga_joystick(&machine, 1, sdl_bindings_joystick() | sdl_pad_joystick(1));
    if (game_def.joysticks >= 2) amiga_joystick(&machine, 0, sdl_pad_joystick(0));
    machine.system_cursor = game_system_cursor(&machine) && !l.relative;
    machine.host_cursor = !l.relative && (!game_def.cursor_hack || game_system_cursor(&machine));
    if (l.o->script) {
        const int step = sdl_script_step(*l.o);
        if (step >= 0) {
            l.result = step;
            return -1;
        }
    }
    sdl_record_frame(&machine, dx, dy, left, right);
    if (amiga_run_frame(&machine)) {
        l.result = 1;
        return -1;
    }
    sdl_flush_disks(&machine);
    rewind_capture(&sdl_rewind, &machine);
    if (l.fast) // fast-forward is silent: its sound would come faster and higher
        l.audio_read = machine.paula.frames_written;
    else if (l.audio)
        l.audio_read = sdl_stereo_hand_over(&machine, l.audio_read, uint32_t(SDL_GetAudioStreamQueued(l.audio)) / 4,
                                            sdl_setting(SDL_SETTING_STEREO) == 1, put_audio, l.audio);
    return 0;
}

// The rewind history as the menu leaves it: set up again for a changed length, and forgotten once
// the menu has been open, where the game's world may change (hacks, disks, a loaded state).
void rewind_settle(Loop &l) {
    const int seconds = sdl_setting_number(SDL_SETTING_REWIND);
    if (seconds != l.rewind_seconds) {
        if (rewind_init(&sdl_rewind, uint32_t(seconds)) < 0) sdl_menu_notify("Rewind is off: no memory for its history", 1);
        l.rewind_seconds = seconds;
    } else {
        rewind_clear(&sdl_rewind);
    }
}

// One step back through the rewind history, in place of a frame: the sound of the frames stepped
// back over is not played again, and a recording says so, so that it replays the same.
void rewind_step(Loop &l) {
    if (rewind_back(&sdl_rewind, &machine, 1) < 0) {
        if (!l.rewind_end) sdl_menu_notify(l.rewind_seconds ? "Rewind: the start of the history" : "Rewind is off (Settings)", 0);
        l.rewind_end = 1;
        return;
    }
    ahead_clear(&sdl_ahead);
    l.audio_read = machine.paula.frames_written;
    sdl_record_directive("rewind 1");
}

// The frames due since the last picture (more than one when drawing took longer than a frame, so
// that the game keeps real time and the pictures between are skipped): that many times over while
// fast-forward is held, steps back instead while rewind is held, none while paused but those the
// Advance key asked for. Then the picture is run ahead. -1 to end the loop.
int frames(Loop &l) {
    int due, each = 1;
    if (l.paused) {
        due = l.advance;
        l.advance = 0;
    } else {
        due = sdl_pace_frames_due(SDL_GetTicksNS(), &l.deadline);
        if (l.fast) each = sdl_setting_number(SDL_SETTING_FAST_FORWARD);
    }
    if (l.rewinding && !l.paused) {
        for (int i = 0; i < due; i++, l.deadline += SDL_FRAME_NS) rewind_step(l);
        return 0;
    }
    for (int i = 0; i < due; i++) {
        for (int f = 0; f < each; f++)
            if (frame(l) < 0) return -1;
        if (!l.paused) l.deadline += SDL_FRAME_NS;
    }
    const int ahead = sdl_setting_number(SDL_SETTING_RUN_AHEAD);
    if (due && ahead && !l.fast) ahead_run(&sdl_ahead, &machine, ahead); // a stop ahead comes true next
    if (l.paused || l.fast) return 0;
    if (sdl_pace_watch(&l.watch, due))
        sdl_menu_notify(sdl_setting(SDL_SETTING_CRT)
                            ? "Drawing is slower than the game: frames are skipped. The plain picture (CRT off, "
                              "on the Settings page) draws faster"
                            : "Drawing is slower than the game: frames are skipped",
                        0);
    return 0;
}

// Until the next frame is due while the game runs; while it is paused, until an event comes or
// the next redraw of the menu, with the clock starting again from the end of the pause.
void pace(Loop &l, bool playing) {
    if (!playing) {
        SDL_WaitEventTimeout(nullptr, PAUSED_REDRAW_MS);
        l.deadline = SDL_GetTicksNS();
        return;
    }
    const uint64_t now = SDL_GetTicksNS();
    if (now < l.deadline) SDL_DelayNS(l.deadline - now);
}

// SDL, the window and its context, video and menu; -1 after a message.
int open_window(Loop &l) {
    SDL_SetHint(SDL_HINT_WINDOWS_CLOSE_ON_ALT_F4, sdl_bindings_alt_f4_closes() ? "1" : "0");
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO)) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return -1;
    }
    sdl_pad_init();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (sdl_video_view(l.view) < 0) {
        std::fprintf(stderr, "video: game_def.view %d,%d %dx%d lies outside the frame buffer\n", l.view[0],
                     l.view[1], l.view[2], l.view[3]);
        return -1;
    }
    const int multiple = l.o->scale ? l.o->scale : START_MULTIPLE;
    SDL_WindowFlags flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (sdl_setting(SDL_SETTING_FULLSCREEN)) flags |= SDL_WINDOW_FULLSCREEN;
    l.window = SDL_CreateWindow(game_def.title, multiple * l.view[2], multiple * l.view[3], flags);
    if (!l.window) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return -1;
    }
    l.fullscreen = sdl_setting(SDL_SETTING_FULLSCREEN) != 0;
    SDL_SetWindowMinimumSize(l.window, l.view[2], l.view[3]);
    sdl_desktop_window_icon(l.window);
    SDL_GLContext context = SDL_GL_CreateContext(l.window);
    if (!context) {
        std::fprintf(stderr, "SDL_GL_CreateContext: %s\n", SDL_GetError());
        return -1;
    }
    if (!SDL_GL_MakeCurrent(l.window, context)) {
        std::fprintf(stderr, "SDL_GL_MakeCurrent: %s\n", SDL_GetError());
        return -1;
    }
    SDL_GL_SetSwapInterval(0);
    if (sdl_video_init() < 0 || sdl_menu_init(l.window, &machine) < 0) return -1;
    return 0;
}

void close_window(Loop &l) {
    sdl_flush_disks(&machine);
    if (l.audio) SDL_DestroyAudioStream(l.audio);
    sdl_menu_quit();
    sdl_video_quit();
    if (SDL_GLContext context = SDL_GL_GetCurrentContext()) SDL_GL_DestroyContext(context);
    if (l.window) SDL_DestroyWindow(l.window);
    sdl_pad_quit();
    SDL_Quit();
}

} // namespace

int sdl_run_window(const RunOptions &o, const char *const *images, int image_count) {
    char path[1100];
    std::snprintf(path, sizeof path, "%ssettings.ini", sdl_pref);
    if (sdl_settings_load(path) < 0) return 2;
    sdl_settings_apply(&machine, !o.script);
    sdl_bindings_apply();
    if (o.no_crt) sdl_setting_override(SDL_SETTING_CRT, 0);
    if (o.run_ahead >= 0) sdl_setting_override(SDL_SETTING_RUN_AHEAD, o.run_ahead);
    if (o.scale) sdl_scale_force(o.scale);

    Loop l = {};
    l.o = &o;
    rewind_settle(l);
    l.cursor_shown = -1;
    if (o.record && sdl_record_open(o.record) < 0) return 2;
    if (open_window(l) < 0) {
        close_window(l);
        return 1;
    }
    l.mouse_in = SDL_GetMouseFocus() == l.window;
    SDL_GetMouseState(&l.mouse_x, &l.mouse_y);
    const SDL_AudioSpec spec = {SDL_AUDIO_S16LE, 2, 48000};
    l.audio = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
    if (l.audio) SDL_ResumeAudioStreamDevice(l.audio);

    for (int i = 0; i < image_count; i++) sdl_disks_offer(images[i], SDL_OFFER_GIVEN, sdl_report_window);
    sdl_disks_offer_remembered(sdl_report_window);
    if (sdl_disks_ready()) {
        if (boot() < 0) {
            close_window(l);
            return 1;
        }
    } else {
        sdl_menu_show(1);
    }
    sdl_menu_refresh(sdl_booted);
    l.audio_read = machine.paula.frames_written;
    l.running = 1;
    l.deadline = SDL_GetTicksNS();
    while (l.running) {
        events(l);
        if (sdl_interrupted) l.running = 0; // Ctrl+C or a termination request: as the close button
        if (disk_changes(l) < 0) {
            l.result = 1;
            break;
        }
        if (sdl_menu_is_open()) {
            release_all(l);
            rewind_settle(l);
        }
        host_modes(l);
        const bool playing = sdl_booted && !sdl_menu_is_open();
        if (playing && frames(l) < 0) break;
        sdl_video_draw(l.window, sdl_picture());
        sdl_menu_render(l.window);
        SDL_GL_SwapWindow(l.window);
        l.pictures++;
        pace(l, playing && !l.paused);
    }
    std::printf("window: %u pictures drawn\n", l.pictures);
    sdl_record_close();
    close_window(l);
    return l.result;
}
