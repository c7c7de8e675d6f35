// menu.h - the in-window menu: its state record (the lists the pages show, filled from the disk
// layer, the settings, the bindings and the game definition), the actions behind its buttons, the
// overlays it keeps over the running game (banner, welcome, notifications, disk light), and the
// interface through which the window loop drives it. menu.cpp keeps the record and the actions;
// menu_pages.cpp draws it with Dear ImGui.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bindings.h"
#include "disks.h"
#include "menu_assets.h"
#include "settings.h"

struct Machine;
struct SDL_Window;
union SDL_Event;

// The menu's actions for the window loop, posted as user events of type sdl_menu_action_event:
// data1 is a path from SDL's allocator (the loop frees it; may be null), data2 a role index.
enum SdlMenuAction {
    SDL_MENU_OPEN_DISK = 0,
    SDL_MENU_IMPORT_DISK = 1,
    SDL_MENU_STATE_SAVE = 2,
    SDL_MENU_STATE_LOAD = 3,
    SDL_MENU_RESET = 4,
};
extern uint32_t sdl_menu_action_event;

// Set-up after the window's GL context and the video; prints "menu: cannot load %s" and
// returns -1 on failure.
int sdl_menu_init(SDL_Window *window, Machine *m);
void sdl_menu_quit();
int sdl_menu_is_open();
void sdl_menu_show(int open);
void sdl_menu_refresh(int booted);
// 1 while the menu is open and a command row waits for a key.
int sdl_menu_binding();
// Binds key (0 or more; -1 cancels) to the waiting row, ends the wait, refreshes the controls.
void sdl_menu_bind(int32_t key);
// 1 when the welcome overlay is shown, the menu is closed and the pointer is over the overlay.
int sdl_menu_welcome_hover();
void sdl_menu_event(const SDL_Event *event);
void sdl_menu_banner(const char *text);
void sdl_menu_notify(const char *text, int error);
void sdl_menu_message(const char *text);
// One frame of the menu and its overlays, after the game's picture and before the swap.
void sdl_menu_render(SDL_Window *window);

// ---- The state record, shared by menu.cpp and menu_pages.cpp.

inline constexpr int MENU_MESSAGES = 6, MENU_NOTES = 4, MENU_DRIVES = 4, MENU_HACKS = 16;
inline constexpr int MENU_COMMANDS = SDL_BIND_JOY_ACTIONS + 32;
inline constexpr uint64_t MENU_NOTE_RISE_MS = 150, MENU_NOTE_HOLD_MS = 3000, MENU_NOTE_GONE_MS = 3500;
inline constexpr uint64_t MENU_BANNER_MS = 10000, MENU_LIGHT_MS = 500;
inline constexpr float MENU_PANEL_DP = 600;

struct DiskRow {
    const char *label;
    const char *state;
    char source[1024]; // where the image came from; empty when missing
    bool writable;
};

struct OptionRow {
    const char *label, *hint;
    const char *type; // "bool" or "choice"
    int value;        // -1: no choice marked ("scale" while the command line forces it)
    const char *const *choices;
    int choice_count;
    const char *status; // hacks: "idle", "active" or "mismatch"; settings: ""
};

struct DriveRow {
    char name[16]; // "DF0"
    const char *disk;
    int role; // -1 empty
};

struct DriveChoice {
    const char *label;
    int role; // -1 for "Empty"
};

struct NoteRow {
    char text[256];
    bool error;
    float opacity;
    uint64_t shown; // ms
};

struct KeyChip {
    char name[64];
    int32_t input;
};

struct CommandRow {
    const char *label;
    KeyChip keys[SDL_BIND_MAX];
    int key_count;
    bool pad;
};

struct Menu {
    SDL_Window *window;
    Machine *machine;

    const char *title;
    char menu_key[64];
    bool state_keys;
    bool open, booted;
    const char *page; // "about", "disks", "hacks", "controls" or "settings"
    bool page_top;    // the page is to be scrolled to its top

    DiskRow disks[SDL_ROLES];
    int disk_count;
    char messages[MENU_MESSAGES][512];
    int message_count;
    char banner[512];
    bool banner_on;
    uint64_t banner_time;
    NoteRow notes[MENU_NOTES];
    int note_count;
    OptionRow settings[SDL_SETTING_COUNT];
    OptionRow hacks[MENU_HACKS];
    int hack_count;
    DriveRow drives[MENU_DRIVES];
    int drive_count;
    DriveChoice drive_choices[SDL_ROLES + 1];
    int choice_count;
    bool desktop_offered, desktop_installed;
    char desktop_note[1200];
    bool controls, joystick, two_joysticks;
    CommandRow commands[MENU_COMMANDS];
    int command_count;
    int binding; // the command row waiting for a key, -1 when none

    bool disk_light;
    uint32_t disk_seen;
    uint64_t disk_changed;

    MenuBlock about[MENU_BLOCKS_MAX], welcome[MENU_BLOCKS_MAX];
    int about_count, welcome_count;
    bool welcome_on, welcome_remember;
    MenuStyle style;
};
extern Menu menu;

// The record's set-up without any drawing: everything but the fonts, textures and Dear ImGui.
// Returns -1 when SDL has no user event left for the actions.
int menu_model_init(SDL_Window *window, Machine *m);

void menu_disks_refresh();
void menu_options_refresh();
void menu_controls_refresh();

// The overlays at time `now` (ms): banner timeout, notes' opacity and removal, disk light.
void menu_overlays_update(uint64_t now);
void menu_note_add(const char *text, int error, uint64_t now);
float menu_note_opacity(uint64_t age);
// The density-independent pixel ratio: the display's scale, lowered so that the panel fits a
// window `width` pixels wide.
float menu_dp_ratio(float display_scale, int width);

// The buttons' actions.
void menu_desktop(bool add);
void menu_open_disk();
void menu_import_disk(int role);
void menu_state_save();
void menu_state_load();
void menu_state_save_as();
void menu_state_load_from();
void menu_reset();
void menu_quit();
void menu_show_page(const char *page);
void menu_close();
void menu_welcome_close();
void menu_choose(bool hack, int row, int value);
void menu_insert(int drive, int role);
void menu_bind_key(int row);
void menu_unbind_key(int32_t key);
void menu_bind_defaults();

// A file dialog's completion: one action per chosen file. `userdata` carries the action and the
// role (menu_dialog_tag).
void menu_dialog_done(void *userdata, const char *const *files, int filter);
void *menu_dialog_tag(int action, int role);
