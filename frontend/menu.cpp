// menu.cpp - the menu's state record: its set-up from the game definition and the settings, the
// refresh of its lists from the disk layer, the settings and the bindings, the overlays' timing,
// and the actions behind its buttons. Actions that belong to the window loop (opening disks,
// states, reset) are posted to it as SDL user events.
#include "menu.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstring>

#include "amiga.h"
#include "desktop.h"
#include "game.h"
#include "image.h"

Menu menu;
uint32_t sdl_menu_action_event;

namespace {

const char *const menu_pages[] = {"about", "disks", "hacks", "controls", "settings"};

const SDL_DialogFileFilter disks_filter = {"Amiga disk images", "adf;adz;gz;zip"};
const SDL_DialogFileFilter adf_filter = {"Amiga disk images", "adf"};
const SDL_DialogFileFilter state_filter = {"Orvandexis states", "sav"};

void copy(char *out, size_t size, const char *text) { std::snprintf(out, size, "%s", text); }

void push_action(int action, char *path, int role) {
    SDL_Event e;
    SDL_zero(e);
    e.type = sdl_menu_action_event;
    e.user.code = action;
    e.user.data1 = path;
    e.user.data2 = reinterpret_cast<void *>(intptr_t(role));
    if (!SDL_PushEvent(&e)) SDL_free(path);
}

// The drive reporter: the drive's line on standard output and as a notification.
void drive_log(const char *text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
    sdl_menu_notify(text, 0);
}

bool names_role(const int32_t *drives, uint32_t role) {
    if (!drives) return false;
    for (int d = 0; d < MENU_DRIVES; d++)
        if (drives[d] == int32_t(role)) return true;
    return false;
}

const char *disk_state(uint32_t role) {
    const SdlDiskRole &s = sdl_roles[role];
    if (game_def.disks[role].writable) return "writable";
    if (s.image) {
        if (s.grade == SDL_GRADE_VERIFIED) return "verified dump";
        if (s.grade == SDL_GRADE_KNOWN) return "known dump";
        return "unknown dump";
    }
    if (names_role(game_def.drives, role)) return "missing, needed to start";
    if (names_role(game_def.drives_optional, role)) return "missing, optional";
    return "missing, needed later";
}

void option_row(OptionRow &row, const GameSetting &s, int value, const char *status) {
    row.label = s.label;
    row.hint = s.description;
    row.type = s.kind == 0 ? "bool" : "choice";
    row.value = value;
    row.choices = s.choices;
    row.choice_count = 0;
    while (s.kind != 0 && s.choices && s.choices[row.choice_count]) row.choice_count++;
    row.status = status;
}

// A new row at the end of a list of at most N, the oldest dropped when it is full.
template <typename Row, size_t N> Row &append(Row (&rows)[N], int &count) {
    if (count == int(N)) {
        std::memmove(&rows[0], &rows[1], sizeof rows[0] * (N - 1));
        count--;
    }
    return rows[count++];
}

void open_dialog(int action, int role, const SDL_DialogFileFilter *filter, bool many) {
    SDL_ShowOpenFileDialog(menu_dialog_done, menu_dialog_tag(action, role), menu.window, filter, 1, nullptr, many);
}

} // namespace

int menu_model_init(SDL_Window *window, Machine *m) {
    std::memset(&menu, 0, sizeof menu);
    menu.window = window;
    menu.machine = m;
    menu.page = menu_pages[0];
    menu.binding = -1;
    if (!sdl_menu_action_event) {
        sdl_menu_action_event = SDL_RegisterEvents(1);
        if (!sdl_menu_action_event) {
            std::fprintf(stderr, "menu: no SDL user event is left for the menu's actions\n");
            return -1;
        }
    }

    menu.title = game_def.title;
    copy(menu.menu_key, sizeof menu.menu_key, SDL_GetScancodeName(SDL_Scancode(sdl_menu_key())));
    menu.state_keys = !game_def.no_state_keys;
    menu.desktop_offered = sdl_desktop_offered();
    menu.desktop_installed = sdl_desktop_installed();
    menu.controls = sdl_commands_first() < sdl_commands_end();
    menu.joystick = game_def.joysticks >= 1;
    menu.two_joysticks = game_def.joysticks >= 2;
    const char *welcome = sdl_settings_get("welcome");
    menu.welcome_on = !(welcome && !std::strcmp(welcome, "0"));
    menu.disk_seen = m->disk_access;

    menu.style = menu_style_default;
    if (const MenuAsset *sheet = sdl_menu_asset("game.rcss"))
        menu_style_read(reinterpret_cast<const char *>(sheet->bytes), sheet->length, &menu.style);
    const MenuVar vars[] = {
        {"title", menu.title, true},
        {"menu_key", menu.menu_key, true},
        {"state_keys", nullptr, menu.state_keys},
        {"controls", nullptr, menu.controls},
        {"joystick", nullptr, menu.joystick},
        {"two_joysticks", nullptr, menu.two_joysticks},
    };
    const int var_count = int(sizeof vars / sizeof *vars);
    if (const MenuAsset *a = sdl_menu_asset("about.rml"))
        menu.about_count = menu_markup_read(reinterpret_cast<const char *>(a->bytes), a->length, vars, var_count,
                                            menu.about, MENU_BLOCKS_MAX);
    if (const MenuAsset *w = sdl_menu_asset("welcome.rml"))
        menu.welcome_count = menu_markup_read(reinterpret_cast<const char *>(w->bytes), w->length, vars, var_count,
                                              menu.welcome, MENU_BLOCKS_MAX);

    menu_options_refresh();
    menu_controls_refresh();
    return 0;
}

void menu_disks_refresh() {
    menu.disk_count = int(game_def.disk_count < SDL_ROLES ? game_def.disk_count : SDL_ROLES);
    for (int r = 0; r < menu.disk_count; r++) {
        DiskRow &row = menu.disks[r];
        const bool missing = !game_def.disks[r].writable && !sdl_roles[r].image;
        row.label = game_def.disks[r].label;
        row.state = disk_state(uint32_t(r));
        copy(row.source, sizeof row.source, missing ? "" : sdl_roles[r].path);
        row.writable = game_def.disks[r].writable;
    }

    const int32_t *boot = sdl_disks_boot_drives();
    menu.drive_count = int(game_def.drive_count < MENU_DRIVES ? game_def.drive_count : MENU_DRIVES);
    for (int d = 0; d < menu.drive_count; d++) {
        DriveRow &row = menu.drives[d];
        std::snprintf(row.name, sizeof row.name, "DF%d", d);
        row.role = menu.booted ? menu.machine->drive_role[d] : boot[d];
        row.disk = row.role >= 0 ? game_def.disks[row.role].label : "empty";
    }

    menu.choice_count = 0;
    for (int r = 0; r < menu.disk_count; r++)
        if (sdl_roles[r].attached) menu.drive_choices[menu.choice_count++] = {game_def.disks[r].label, r};
    menu.drive_choices[menu.choice_count++] = {"Empty", -1};
}

void menu_options_refresh() {
    for (int i = 0; i < SDL_SETTING_COUNT; i++) {
        const bool forced = i == SDL_SETTING_SCALE && sdl_scale_forced();
        option_row(menu.settings[i], sdl_settings[i], forced ? -1 : sdl_setting(i), "");
    }
    static const char *const status[] = {"idle", "active", "mismatch"};
    menu.hack_count = int(game_def.hack_count < MENU_HACKS ? game_def.hack_count : MENU_HACKS);
    for (int i = 0; i < menu.hack_count; i++) {
        const uint8_t state = menu.machine->hack_state[i];
        option_row(menu.hacks[i], game_def.hacks[i]->setting, sdl_hack_value(menu.machine, i),
                   state < 3 ? status[state] : status[0]);
    }
}

void menu_controls_refresh() {
    menu.command_count = 0;
    for (int action = sdl_commands_first(); action < sdl_commands_end() && menu.command_count < MENU_COMMANDS;
         action++) {
        CommandRow &row = menu.commands[menu.command_count++];
        row.label = sdl_command_label(action);
        row.pad = sdl_command_pad(action);
        row.key_count = 0;
        for (int i = 0; i < sdl_bindings_count(); i++) {
            const SdlBinding *b = sdl_bindings_get(i);
            if (!b || b->action != action || row.key_count == SDL_BIND_MAX) continue;
            KeyChip &chip = row.keys[row.key_count++];
            sdl_bindings_name(b->key, chip.name, sizeof chip.name);
            chip.input = b->key;
        }
    }
}

float menu_note_opacity(uint64_t age) {
    if (age < MENU_NOTE_RISE_MS) return float(age) / float(MENU_NOTE_RISE_MS);
    if (age <= MENU_NOTE_HOLD_MS) return 1;
    if (age < MENU_NOTE_GONE_MS) return float(MENU_NOTE_GONE_MS - age) / float(MENU_NOTE_GONE_MS - MENU_NOTE_HOLD_MS);
    return 0;
}

void menu_note_add(const char *text, int error, uint64_t now) {
    NoteRow &note = append(menu.notes, menu.note_count);
    copy(note.text, sizeof note.text, text);
    note.error = error != 0;
    note.opacity = 0;
    note.shown = now;
}

void menu_overlays_update(uint64_t now) {
    if (menu.banner_on && now - menu.banner_time >= MENU_BANNER_MS) menu.banner_on = false;

    int kept = 0;
    for (int i = 0; i < menu.note_count; i++) {
        NoteRow &note = menu.notes[i];
        const uint64_t age = now - note.shown;
        if (age > MENU_NOTE_GONE_MS) continue;
        note.opacity = menu_note_opacity(age);
        if (kept != i) menu.notes[kept] = note;
        kept++;
    }
    menu.note_count = kept;

    if (menu.machine && menu.machine->disk_access != menu.disk_seen) {
        menu.disk_seen = menu.machine->disk_access;
        menu.disk_changed = now;
        menu.disk_light = true;
    } else if (menu.disk_light && now - menu.disk_changed >= MENU_LIGHT_MS) {
        menu.disk_light = false;
    }
}

float menu_dp_ratio(float display_scale, int width) {
    const float scale = display_scale > 0 ? display_scale : 1;
    const float fit = float(width) / MENU_PANEL_DP;
    return width > 0 && fit < scale ? fit : scale;
}

void *menu_dialog_tag(int action, int role) { return reinterpret_cast<void *>(uintptr_t(action | (role + 1) << 8)); }

void menu_dialog_done(void *userdata, const char *const *files, int) {
    if (!files) {
        std::fprintf(stderr, "file dialog: %s\n", SDL_GetError());
        return;
    }
    const uintptr_t tag = reinterpret_cast<uintptr_t>(userdata);
    for (; *files; files++)
        if (char *path = SDL_strdup(*files)) push_action(int(tag & 0xFF), path, int(tag >> 8) - 1);
}

void menu_desktop(bool add) {
    if (add)
        sdl_desktop_install(menu.desktop_note, sizeof menu.desktop_note);
    else
        sdl_desktop_remove(menu.desktop_note, sizeof menu.desktop_note);
    menu.desktop_installed = sdl_desktop_installed();
}

void menu_open_disk() { open_dialog(SDL_MENU_OPEN_DISK, -1, &disks_filter, true); }

void menu_import_disk(int role) { open_dialog(SDL_MENU_IMPORT_DISK, role, &adf_filter, false); }

void menu_state_save() { push_action(SDL_MENU_STATE_SAVE, nullptr, -1); }

void menu_state_load() { push_action(SDL_MENU_STATE_LOAD, nullptr, -1); }

void menu_state_save_as() {
    SDL_ShowSaveFileDialog(menu_dialog_done, menu_dialog_tag(SDL_MENU_STATE_SAVE, -1), menu.window, &state_filter, 1,
                           nullptr);
}

void menu_state_load_from() { open_dialog(SDL_MENU_STATE_LOAD, -1, &state_filter, false); }

void menu_reset() { push_action(SDL_MENU_RESET, nullptr, -1); }

void menu_quit() {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&e);
}

void menu_show_page(const char *page) {
    for (const char *name : menu_pages)
        if (!std::strcmp(name, page)) menu.page = name;
    menu.page_top = true;
    menu.binding = -1;
}

void menu_close() {
    menu.open = false;
    menu.binding = -1;
}

void menu_welcome_close() {
    menu.welcome_on = false;
    if (menu.welcome_remember && sdl_settings_set("welcome", "0")) sdl_settings_save();
}

void menu_choose(bool hack, int row, int value) {
    sdl_settings_choose(menu.machine, hack, row, value);
    menu_options_refresh();
}

void menu_insert(int drive, int role) {
    sdl_disks_insert(menu.machine, drive, role, drive_log);
    menu_disks_refresh();
}

void menu_bind_key(int row) {
    if (row >= 0 && row < menu.command_count) menu.binding = row;
}

void menu_unbind_key(int32_t key) {
    sdl_bindings_remove(key);
    menu_controls_refresh();
}

void menu_bind_defaults() {
    sdl_bindings_reset();
    menu.binding = -1;
    menu_controls_refresh();
}

int sdl_menu_is_open() { return menu.open; }

void sdl_menu_show(int open) {
    menu.open = open != 0;
    menu.binding = -1;
    if (!open) return;
    menu_options_refresh();
    menu_disks_refresh();
    menu_controls_refresh();
}

void sdl_menu_refresh(int booted) {
    menu.booted = booted != 0;
    menu_options_refresh();
    menu_disks_refresh();
}

int sdl_menu_binding() { return menu.open && menu.binding >= 0; }

void sdl_menu_bind(int32_t key) {
    if (key >= 0 && menu.binding >= 0) sdl_bindings_add(key, sdl_commands_first() + menu.binding);
    menu.binding = -1;
    menu_controls_refresh();
}

void sdl_menu_banner(const char *text) {
    copy(menu.banner, sizeof menu.banner, text);
    menu.banner_on = true;
    menu.banner_time = SDL_GetTicks();
}

void sdl_menu_notify(const char *text, int error) { menu_note_add(text, error, SDL_GetTicks()); }

void sdl_menu_message(const char *text) {
    char *message = append(menu.messages, menu.message_count);
    copy(message, sizeof menu.messages[0], text);
}
