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
// A log line for the banner; lines that come while it is shown join it, so none is missed.
void sdl_menu_banner(const char *text);
// Notifications queue: MENU_NOTES show at once, the rest wait their turn.
void sdl_menu_notify(const char *text, int error);
// An error for the message list, shown at the top of every page (and as a notification while
// the menu is closed).
void sdl_menu_message(const char *text);
// The loop has used the file at `path` successfully (a state saved to it or loaded from it, a
// disk image opened or imported from it): the messages that name it no longer hold and go.
void sdl_menu_resolved(const char *path);
// One frame of the menu and its overlays, after the game's picture and before the swap.
void sdl_menu_render(SDL_Window *window);

// ---- The state record, shared by menu.cpp and menu_pages.cpp.

inline constexpr int MENU_MESSAGES = 6, MENU_DRIVES = 4, MENU_HACKS = 16;
// Notifications shown at once, and queued in all; a full queue sums the rest up in its last note.
inline constexpr int MENU_NOTES = 4, MENU_NOTE_QUEUE = 16;
inline constexpr int MENU_BANNER_LINES = 6;
inline constexpr int MENU_COMMANDS = SDL_BIND_JOY_ACTIONS + 64;
inline constexpr int MENU_FILES = 512; // the chooser's list of one folder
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
    bool message; // stands for a message while the menu is closed; the open menu shows it itself
    int more;     // the queue's last note: how many later ones it sums up
    float opacity;
    bool started;   // shown since `shown`; a queued note starts once it is among the first MENU_NOTES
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

struct FileRow {
    char name[256];
    bool folder;
};

// The file chooser inside the menu, for when the system has no file dialog: one folder's
// subfolders and the files with the action's extensions, and a path field. It posts the same
// actions as the dialog.
struct Chooser {
    int action; // SdlMenuAction; -1 while closed
    int role;
    const char *extensions; // "adf;adz;gz;zip"
    char folder[1024];      // ends in a separator
    bool root;              // the folder has no parent
    char name[1024];        // the path field: a name in the folder, or a whole path
    FileRow files[MENU_FILES];
    int file_count, files_unlisted;
    char problem[1400]; // why the last choice was refused, or what happened instead
    char confirm[1024]; // saving: the existing file that a second Save replaces
    bool focus;         // the path field takes the keyboard when next drawn
};

struct Menu {
    SDL_Window *window;
    Machine *machine;

    const char *title;
    char menu_key[64];
    bool state_keys;
    // The keys of the host's commands as bound now ("Insert", "PageUp / PageDown"; empty when
    // unbound), and whether Alt+Enter is the host's too.
    char fullscreen_key[64], quick_keys[136];
    bool alt_enter;
    bool open, booted;
    const char *page; // "about", "disks", "hacks", "controls" or "settings"
    bool page_top;    // the page is to be scrolled to its top

    DiskRow disks[SDL_ROLES];
    int disk_count;
    char messages[MENU_MESSAGES][512];
    int message_count;
    char banner[MENU_BANNER_LINES][512];
    int banner_count, banner_more; // lines kept, and lines past those (on standard output only)
    bool banner_on;
    uint64_t banner_time;
    NoteRow notes[MENU_NOTE_QUEUE];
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

    Chooser chooser;
    char dialog_error[256]; // why the system's file dialog failed; the chooser is used from then on
};
extern Menu menu;

// The record's set-up without any drawing: everything but the fonts, textures and Dear ImGui.
// Returns -1 when SDL has no user event left for the actions.
int menu_model_init(SDL_Window *window, Machine *m);

void menu_disks_refresh();
void menu_options_refresh();
void menu_controls_refresh();

// The overlays at time `now` (ms): banner timeout, notes' opacity, removal and turns, disk light.
void menu_overlays_update(uint64_t now);
void menu_note_add(const char *text, int error, uint64_t now);
void menu_banner_add(const char *text, uint64_t now);
void menu_messages_clear();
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

// A file dialog's completion, on any thread: one action per chosen file. `userdata` carries the
// action and the role (menu_dialog_tag). A failed dialog hands its action to the chooser on the
// main thread.
void menu_dialog_done(void *userdata, const char *const *files, int filter);
void *menu_dialog_tag(int action, int role);

// The chooser: opened for an action (and role), in the last folder used.
void menu_chooser_open(int action, int role);
void menu_chooser_close();
// A row of the list: a folder is entered, a file fills the path field (and with `choose` is taken).
void menu_chooser_pick(int index, bool choose);
// ".." or a folder's name: the folder shown changes, when it can be read.
void menu_chooser_enter(const char *name);
// The path field's file is taken (the action posted) or refused with a reason in `problem`.
void menu_chooser_choose();
