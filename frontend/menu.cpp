// menu.cpp - the menu's state record: its set-up from the game definition and the settings, the
// refresh of its lists from the disk layer, the settings and the bindings, the overlays' timing
// (the notifications' queue, the banner's lines), the message list, the actions behind its
// buttons, and the file chooser that stands in for a missing system file dialog. Actions that
// belong to the window loop (opening disks, states, reset) are posted to it as SDL user events.
#include "menu.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "amiga.h"
#include "desktop.h"
#include "game.h"
#include "image.h"

// The one record that the functions here fill and read. Rows and lists in it are snapshots taken
// by the refresh functions, so a change elsewhere shows only after the matching refresh. Its
// members must stay plain data, because menu_model_init clears the whole record with memset.
Menu menu;
// Zero until menu_model_init registers an event type; a second set-up keeps the number it already
// has.
uint32_t sdl_menu_action_event;

namespace {

// menu_show_page stores a pointer from this table, not the caller's text, so menu.page outlives
// whatever string was passed in. The first entry is the page shown at start.
const char *const menu_pages[] = {"about", "disks", "hacks", "controls", "settings"};

// The filters are static because SDL needs them until the dialog's callback has run. The chooser
// reuses the patterns as its list of extensions, so they must stay semicolon-separated and without
// dots.
const SDL_DialogFileFilter disks_filter = {"Amiga disk images", "adf;adz;gz;zip"};
const SDL_DialogFileFilter adf_filter = {"Amiga disk images", "adf"};
const SDL_DialogFileFilter state_filter = {"Orvandexis states", "sav"};

// Cuts text that is too long and still ends it with a zero. The source must not overlap `out`.
void copy(char *out, size_t size, const char *text) { std::snprintf(out, size, "%s", text); }

// Takes ownership of `path`, which must come from SDL's allocator or be null. It passes to the
// receiver in data1, and is freed here when the event is not queued. The role travels as a number
// inside data2, with -1 for no role.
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
    // Without the flush a piped or redirected output would hold the line back in its buffer.
    std::fflush(stdout);
    sdl_menu_notify(text, 0);
}

// A null list names no role; any other list must have MENU_DRIVES entries, as all of them may be
// read.
bool names_role(const int32_t *drives, uint32_t role) {
    if (!drives) return false;
    for (int d = 0; d < MENU_DRIVES; d++)
        if (drives[d] == int32_t(role)) return true;
    return false;
}

const char *disk_state(uint32_t role) {
    const SdlDiskRole &s = sdl_roles[role];
    // Writable comes first, so a writable disk is never reported as missing, even without an
    // image.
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

// The row borrows the label, hint, choices and status pointers without copying the texts, so they
// must outlive the row.
void option_row(OptionRow &row, const GameSetting &s, int value, const char *status) {
    row.label = s.label;
    row.hint = s.description;
    row.type = s.kind == 0 ? "bool" : "choice";
    row.value = value;
    row.choices = s.choices;
    // Choices are counted up to their null end mark; a setting of kind 0 keeps a count of 0.
    row.choice_count = 0;
    while (s.kind != 0 && s.choices && s.choices[row.choice_count]) row.choice_count++;
    row.status = status;
}

// A new row at the end of a list of at most N, the oldest dropped when it is full.
template <typename Row, size_t N> Row &append(Row (&rows)[N], int &count) {
    // With N rows in use, rows 1 to N-1 move down one place and the last one is handed out again.
    // The returned row still holds its old content, so the caller has to overwrite it.
    if (count == int(N)) {
        std::memmove(&rows[0], &rows[1], sizeof rows[0] * (N - 1));
        count--;
    }
    return rows[count++];
}

template <typename Row> void remove_at(Row *rows, int &count, int i) {
    // Needs 0 <= i < count. With 5 rows and i = 1, the 3 rows after it move down; for the last row
    // nothing moves and only the count drops.
    std::memmove(&rows[i], &rows[i + 1], sizeof rows[0] * size_t(count - i - 1));
    count--;
}

const SDL_DialogFileFilter *filter_for(int action) {
    return action == SDL_MENU_OPEN_DISK ? &disks_filter : action == SDL_MENU_IMPORT_DISK ? &adf_filter : &state_filter;
}

// The system's dialog for an action, or the chooser once that dialog has failed.
void open_dialog(int action, int role) {
    // A non-empty dialog_error is the switch: dialog_failed sets it once, and from then on each
    // request goes straight to the chooser.
    if (menu.dialog_error[0]) {
        menu_chooser_open(action, role);
        return;
    }
    // Action and role are packed into the callback's pointer itself, so there is no allocation to
    // free when the dialog ends.
    void *tag = menu_dialog_tag(action, role);
    if (action == SDL_MENU_STATE_SAVE)
        SDL_ShowSaveFileDialog(menu_dialog_done, tag, menu.window, filter_for(action), 1, nullptr);
    else
        SDL_ShowOpenFileDialog(menu_dialog_done, tag, menu.window, filter_for(action), 1, nullptr,
                               action == SDL_MENU_OPEN_DISK);
}

// Carries a failure from the dialog's callback to the main thread. It is allocated with SDL_malloc
// and freed by dialog_failed, or by menu_dialog_done when it could not be handed over.
struct DialogFailure {
    uintptr_t tag;
    char error[256];
};

// On the main thread: the failed dialog's action goes to the chooser, from now on for good.
void SDLCALL dialog_failed(void *userdata) {
    auto *f = static_cast<DialogFailure *>(userdata);
    // The substitute text matters: an empty error would leave dialog_error empty, and open_dialog
    // would try the system's dialog again.
    copy(menu.dialog_error, sizeof menu.dialog_error, f->error[0] ? f->error : "no dialog driver");
    sdl_menu_notify("No file dialog on this system: choose the file in the menu", 1);
    // Undoes menu_dialog_tag: the low 8 bits are the action, the rest is the role plus one.
    menu_chooser_open(int(f->tag & 0xFF), int(f->tag >> 8) - 1);
    SDL_free(f);
}

// `path` names the file in `message`: the whole path, after the start or a space, before the end,
// a colon or a space (as the reporters write paths).
bool names_file(const char *message, const char *path) {
    const size_t n = std::strlen(path);
    // strstr finds an empty path everywhere, and the loop's step of one could then run past the
    // end of the message.
    if (!n) return false;
    // A rejected hit does not end the search. For "/a/d.adf" in "/a/d.adf2 /a/d.adf: bad", the
    // first hit is followed by "2" and fails; the second follows a space, precedes a colon and
    // counts.
    for (const char *at = std::strstr(message, path); at; at = std::strstr(at + 1, path)) {
        const char after = at[n];
        if ((at == message || at[-1] == ' ') && (!after || after == ':' || after == ' ')) return true;
    }
    return false;
}

// ---- The chooser's paths

bool is_separator(char c) { return c == '/' || c == '\\'; }

// "/x", "\x", "C:" and "C:\x" are absolute; "C:x" is not. The tests run left to right, so no
// character after the terminating zero is read.
bool is_absolute(const char *path) {
    return is_separator(path[0]) || (path[0] && path[1] == ':' && (is_separator(path[2]) || !path[2]));
}

// The folder of a path, with its separator; the path itself when it is a root.
void folder_of(const char *path, char *out, size_t size) {
    copy(out, size, path);
    // "/a/b/" loses its last separator, then the name "b", which leaves "/a/". For "C:\" the
    // search back finds no other separator and n reaches 0, so the copy stays whole as a root; a
    // bare name without separators stays whole in the same way.
    size_t n = std::strlen(out);
    while (n > 1 && is_separator(out[n - 1])) n--; // a folder's own separator
    while (n > 0 && !is_separator(out[n - 1])) n--;
    if (n) out[n] = 0;
}

// `base` and `name` as one path, `folder` adding a separator; false when it does not fit.
bool join(char *out, size_t size, const char *base, const char *name, bool folder) {
    // A separator is added only where one is lacking, and never after an empty base, so "" with an
    // absolute name gives that name unchanged. "/a" and "b" as a folder give "/a/b/"; "/a" and an
    // empty name give "/a/".
    const size_t n = std::strlen(base);
    const char *sep = n && !is_separator(base[n - 1]) ? "/" : "";
    const char *end = folder && name[0] && !is_separator(name[std::strlen(name) - 1]) ? "/" : "";
    // snprintf returns the length the whole text needs, so a result below `size` means that it
    // fitted with its end mark. On false, `out` holds a cut path that must not be used.
    return std::snprintf(out, size, "%s%s%s%s", base, sep, name, end) < int(size);
}

bool has_extension(const char *name, const char *extensions) {
    const char *dot = std::strrchr(name, '.');
    // A name that is only a dot and an extension, such as ".adf", does not count as having one.
    if (!dot || dot == name) return false;
    const size_t n = std::strlen(dot + 1);
    for (const char *e = extensions; *e;) {
        const char *end = std::strchr(e, ';');
        const size_t len = end ? size_t(end - e) : std::strlen(e);
        // Lengths are compared first, so "ad" does not pass for "adf". "game.tar.GZ" passes for
        // "gz": only the part after the last dot counts, and case does not.
        if (len == n && !SDL_strncasecmp(dot + 1, e, n)) return true;
        if (!end) break;
        e = end + 1;
    }
    return false;
}

// Called by SDL for each entry of the folder. It continues in every case, so one unreadable or
// overlong entry does not end the listing.
SDL_EnumerationResult SDLCALL list_entry(void *, const char *dirname, const char *name) {
    Chooser &c = menu.chooser;
    if (name[0] == '.') return SDL_ENUM_CONTINUE; // ".", ".." and hidden files
    char path[2048];
    SDL_PathInfo info;
    if (!join(path, sizeof path, dirname, name, false) || !SDL_GetPathInfo(path, &info)) return SDL_ENUM_CONTINUE;
    const bool folder = info.type == SDL_PATHTYPE_DIRECTORY;
    if (!folder && (info.type != SDL_PATHTYPE_FILE || !has_extension(name, c.extensions))) return SDL_ENUM_CONTINUE;
    // A name too long for a row is left out and counted, since a cut name would point at another
    // file. Entries arrive in the system's order, before the sort, so that order decides which
    // ones a full list leaves out.
    if (c.file_count == MENU_FILES || std::strlen(name) >= sizeof c.files[0].name) {
        c.files_unlisted++;
        return SDL_ENUM_CONTINUE;
    }
    FileRow &row = c.files[c.file_count++];
    copy(row.name, sizeof row.name, name);
    row.folder = folder;
    return SDL_ENUM_CONTINUE;
}

// Lists `folder` into the chooser: its subfolders, then its files, each by name; false (the
// chooser unchanged) when it cannot be read.
bool list_folder(const char *folder) {
    Chooser &c = menu.chooser;
    SDL_PathInfo info;
    if (!SDL_GetPathInfo(folder, &info) || info.type != SDL_PATHTYPE_DIRECTORY) return false;
    // Read as "<folder>/.": SDL drops a trailing separator and would ask for "" in place of "/".
    char here[sizeof c.folder + 2];
    if (!join(here, sizeof here, folder, ".", false)) return false;
    const int count = c.file_count, unlisted = c.files_unlisted;
    c.file_count = c.files_unlisted = 0;
    if (!SDL_EnumerateDirectory(here, list_entry, nullptr)) {
        c.file_count = count;
        c.files_unlisted = unlisted;
        return false;
    }
    // strcmp settles names that differ only in case, so their order does not depend on how the
    // system listed them.
    std::sort(c.files, c.files + c.file_count, [](const FileRow &a, const FileRow &b) {
        if (a.folder != b.folder) return a.folder;
        const int order = SDL_strcasecmp(a.name, b.name);
        return order ? order < 0 : std::strcmp(a.name, b.name) < 0;
    });
    if (c.folder != folder) join(c.folder, sizeof c.folder, folder, "", true); // (not onto itself)
    // A folder that is its own parent is a root: "/" gives "/" again, while "/home/" gives "/".
    char parent[sizeof c.folder];
    folder_of(c.folder, parent, sizeof parent);
    c.root = !std::strcmp(parent, c.folder);
    return true;
}

// The folder the chooser starts in: where the first disk came from, else the home folder.
bool list_start_folder() {
    // Writable disks and those without a path are passed over, and a folder that cannot be read
    // moves the search on to the next disk.
    for (int r = 0; r < int(game_def.disk_count) && r < SDL_ROLES; r++) {
        char folder[sizeof menu.chooser.folder];
        if (game_def.disks[r].writable || !sdl_roles[r].path[0]) continue;
        folder_of(sdl_roles[r].path, folder, sizeof folder);
        if (list_folder(folder)) return true;
    }
    const char *home = SDL_GetUserFolder(SDL_FOLDER_HOME);
    return (home && list_folder(home)) || list_folder("/");
}

// `format` must take exactly one string. Callers limit the path's length in it, which leaves room
// for the words after the path.
void problem(const char *format, const char *path) {
    std::snprintf(menu.chooser.problem, sizeof menu.chooser.problem, format, path);
}

} // namespace

int menu_model_init(SDL_Window *window, Machine *m) {
    std::memset(&menu, 0, sizeof menu);
    menu.window = window;
    menu.machine = m;
    menu.page = menu_pages[0];
    // -1 stands for none here and in the chooser's action, because 0 is a valid row; the memset
    // alone would leave row 0 waiting for a key.
    menu.binding = -1;
    menu.chooser.action = -1;
    // SDL does not take event numbers back, so one is registered only the first time; 0 means none
    // was left.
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
    menu.alt_enter = sdl_bindings_alt_enter();
    menu.desktop_offered = sdl_desktop_offered();
    menu.desktop_installed = sdl_desktop_installed();
    menu.joystick = game_def.joysticks >= 1;
    menu.two_joysticks = game_def.joysticks >= 2;
    const char *welcome = sdl_settings_get("welcome");
    // Only a stored "0" turns the welcome off; with no setting or another value it is shown.
    menu.welcome_on = !(welcome && !std::strcmp(welcome, "0"));
    // Starting from the machine's present value keeps the disk light dark until the next access.
    menu.disk_seen = m->disk_access;

    menu.style = menu_style_default;
    if (const MenuAsset *sheet = sdl_menu_asset("game.rcss"))
        menu_style_read(reinterpret_cast<const char *>(sheet->bytes), sheet->length, &menu.style);
    // The lists first: the documents ask for the commands and their keys.
    menu_options_refresh();
    menu_controls_refresh();
    // Entries with null text carry only a yes or no. Those flags are copied here, at set-up, so a
    // later change of the bindings does not alter them.
    const MenuVar vars[] = {
        {"title", menu.title, true},
        {"menu_key", menu.menu_key, true},
        {"state_keys", nullptr, menu.state_keys},
        {"fullscreen_key", menu.fullscreen_key, menu.fullscreen_key[0] != 0},
        {"quick_keys", menu.quick_keys, menu.quick_keys[0] != 0},
        {"alt_enter", nullptr, menu.alt_enter},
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

    // menu_controls_refresh stops quietly at MENU_COMMANDS, so a surplus is caught here and fails
    // the set-up instead of leaving commands without a row.
    if (sdl_commands_end() - sdl_commands_first() > MENU_COMMANDS) {
        std::fprintf(stderr, "menu: %d bindable commands, more than the Controls page's %d\n",
                     sdl_commands_end() - sdl_commands_first(), MENU_COMMANDS);
        return -1;
    }
    return 0;
}

void menu_disks_refresh() {
    // Limited to SDL_ROLES, which keeps the loops below inside the roles' table.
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
        // Before the start the rows show what the boot would put in the drives; afterwards they
        // show what the machine holds. A negative role is an empty drive.
        row.role = menu.booted ? menu.machine->drive_role[d] : boot[d];
        row.disk = row.role >= 0 ? game_def.disks[row.role].label : "empty";
    }

    // Attached disks first, then "Empty" with role -1, so drive_choices needs room for one entry
    // more than there are disks.
    menu.choice_count = 0;
    for (int r = 0; r < menu.disk_count; r++)
        if (sdl_roles[r].attached) menu.drive_choices[menu.choice_count++] = {game_def.disks[r].label, r};
    menu.drive_choices[menu.choice_count++] = {"Empty", -1};
}

void menu_options_refresh() {
    for (int i = 0; i < SDL_SETTING_COUNT; i++) {
        // A forced scale is shown as -1, which is the index of no choice.
        const bool forced = i == SDL_SETTING_SCALE && sdl_scale_forced();
        option_row(menu.settings[i], sdl_settings[i], forced ? -1 : sdl_setting(i), "");
    }
    // Indexed by the machine's hack state; a value of 3 or more falls back to "idle".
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
        // Row i always stands for command sdl_commands_first() + i. sdl_menu_bind relies on this,
        // so no command may be skipped or reordered here.
        CommandRow &row = menu.commands[menu.command_count++];
        row.label = sdl_command_label(action);
        row.pad = sdl_command_pad(action);
        row.key_count = 0;
        for (int i = 0; i < sdl_bindings_count(); i++) {
            const SdlBinding *b = sdl_bindings_get(i);
            // Keys beyond SDL_BIND_MAX for a command stay bound but get no chip in its row.
            if (!b || b->action != action || row.key_count == SDL_BIND_MAX) continue;
            KeyChip &chip = row.keys[row.key_count++];
            sdl_bindings_name(b->key, chip.name, sizeof chip.name);
            chip.input = b->key;
        }
    }
    menu.controls = menu.command_count > 0;
    sdl_bindings_host_names(menu.fullscreen_key, sizeof menu.fullscreen_key, menu.quick_keys, sizeof menu.quick_keys);
}

// Rises to 1, holds, then fades to 0. All three limits are ages since the note appeared, not
// lengths of the phases: with limits of 200, 4000 and 5000, age 100 gives 0.5, age 3000 gives 1
// and age 4500 gives 0.5.
float menu_note_opacity(uint64_t age) {
    if (age < MENU_NOTE_RISE_MS) return float(age) / float(MENU_NOTE_RISE_MS);
    if (age <= MENU_NOTE_HOLD_MS) return 1;
    if (age < MENU_NOTE_GONE_MS) return float(MENU_NOTE_GONE_MS - age) / float(MENU_NOTE_GONE_MS - MENU_NOTE_HOLD_MS);
    return 0;
}

// A note joins the queue; one that says the same as a note still queued shows that one again in
// its place (a shown one holds on from now at full strength). A full queue's last note counts
// the ones after it. A message's note goes when the menu opens and shows the message itself.
static void note_add(const char *text, int error, bool message, uint64_t now) {
    for (int i = 0; i < menu.note_count; i++) {
        NoteRow &note = menu.notes[i];
        // Only as many characters are compared as a row can store, so a long text still matches
        // its own cut copy. A note that already counts others is not reused, since it stands for
        // more than its text.
        if (note.more || note.error != (error != 0) || std::strncmp(note.text, text, sizeof note.text - 1)) continue;
        // Sets the age back to the end of the rise, where the opacity is 1. A note still rising is
        // left alone, so it does not jump; the test also ensures that the subtraction cannot go
        // below zero.
        if (note.started && now - note.shown > MENU_NOTE_RISE_MS) note.shown = now - MENU_NOTE_RISE_MS;
        // Stays a message's note only if both were; otherwise opening the menu would remove a
        // notice that it does not show itself.
        note.message = note.message && message;
        return;
    }
    if (menu.note_count == MENU_NOTE_QUEUE) {
        NoteRow &last = menu.notes[MENU_NOTE_QUEUE - 1];
        last.more++;
        last.error = last.error || error;
        // The last note now stands for others too, so opening the menu must not remove it.
        last.message = false;
        return;
    }
    NoteRow &note = menu.notes[menu.note_count++];
    copy(note.text, sizeof note.text, text);
    note.error = error != 0;
    note.message = message;
    note.more = 0;
    note.opacity = 0;
    // note_count already includes this note, so the first MENU_NOTES notes start at once and later
    // ones wait, unseen, for a place.
    note.started = menu.note_count <= MENU_NOTES;
    note.shown = now;
}

void menu_note_add(const char *text, int error, uint64_t now) { note_add(text, error, false, now); }

void menu_banner_add(const char *text, uint64_t now) {
    // A banner that has gone starts empty again; while it is still up, new lines join the old
    // ones.
    if (!menu.banner_on) menu.banner_count = menu.banner_more = 0;
    if (menu.banner_count < MENU_BANNER_LINES)
        copy(menu.banner[menu.banner_count++], sizeof menu.banner[0], text);
    else
        menu.banner_more++;
    menu.banner_on = true;
    // Each new line restarts the time for the whole banner, not just for itself.
    menu.banner_time = now;
}

void menu_overlays_update(uint64_t now) {
    if (menu.banner_on && now - menu.banner_time >= MENU_BANNER_MS) menu.banner_on = false;

    // The index stands still after a removal, because the next row has moved into its place.
    for (int i = 0; i < menu.note_count;) {
        if (menu.notes[i].started && now - menu.notes[i].shown > MENU_NOTE_GONE_MS)
            remove_at(menu.notes, menu.note_count, i);
        else
            i++;
    }
    for (int i = 0; i < menu.note_count; i++) {
        NoteRow &note = menu.notes[i];
        // This runs after the removals: a waiting note that has moved up into the first MENU_NOTES
        // places starts its time now, so its wait does not shorten its showing.
        if (!note.started && i < MENU_NOTES) {
            note.started = true;
            note.shown = now;
        }
        note.opacity = note.started ? menu_note_opacity(now - note.shown) : 0;
    }

    // Any change of the value lights the lamp and restarts its time, so steady access keeps it
    // lit; it goes out MENU_LIGHT_MS after the last change.
    if (menu.machine && menu.machine->disk_access != menu.disk_seen) {
        menu.disk_seen = menu.machine->disk_access;
        menu.disk_changed = now;
        menu.disk_light = true;
    } else if (menu.disk_light && now - menu.disk_changed >= MENU_LIGHT_MS) {
        menu.disk_light = false;
    }
}

// Shrinks the scale when the panel would be wider than the window. At scale 2, a window 1.5 panels
// wide gives 1.5 and one 3 panels wide gives 2. A scale of zero or less counts as 1, and a width
// of zero or less sets no limit.
float menu_dp_ratio(float display_scale, int width) {
    const float scale = display_scale > 0 ? display_scale : 1;
    const float fit = float(width) / MENU_PANEL_DP;
    return width > 0 && fit < scale ? fit : scale;
}

// The action must fit in 8 bits. Adding one to the role turns -1 into 0, so no negative number is
// shifted: action 3 with role 2 gives 0x303, and 0x303 >> 8, less 1, gives 2 back.
void *menu_dialog_tag(int action, int role) { return reinterpret_cast<void *>(uintptr_t(action | (role + 1) << 8)); }

void menu_dialog_done(void *userdata, const char *const *files, int) {
    const uintptr_t tag = reinterpret_cast<uintptr_t>(userdata);
    // Null means that the dialog failed; a cancelled one gives an empty list, which posts nothing.
    // SDL may call this on another thread, so the failure goes to the main thread before menu
    // state changes.
    if (!files) {
        std::fprintf(stderr, "file dialog: %s\n", SDL_GetError());
        auto *f = static_cast<DialogFailure *>(SDL_malloc(sizeof(DialogFailure)));
        if (!f) return;
        f->tag = tag;
        // SDL keeps its error text per thread, so it must be copied here; dialog_failed could not
        // read it later.
        copy(f->error, sizeof f->error, SDL_GetError());
        if (!SDL_RunOnMainThread(dialog_failed, f, false)) SDL_free(f);
        return;
    }
    // SDL's strings last only for this call, so each file gets its own copy and its own event.
    for (; *files; files++)
        if (char *path = SDL_strdup(*files)) push_action(int(tag & 0xFF), path, int(tag >> 8) - 1);
}

void menu_desktop(bool add) {
    if (add)
        sdl_desktop_install(menu.desktop_note, sizeof menu.desktop_note);
    else
        sdl_desktop_remove(menu.desktop_note, sizeof menu.desktop_note);
    // Asked again rather than assumed from `add`, since either step can fail.
    menu.desktop_installed = sdl_desktop_installed();
}

void menu_open_disk() { open_dialog(SDL_MENU_OPEN_DISK, -1); }

void menu_import_disk(int role) { open_dialog(SDL_MENU_IMPORT_DISK, role); }

// Posts the same action as menu_state_save_as, but with a null path and no dialog; menu_state_load
// and menu_state_load_from differ in the same way.
void menu_state_save() { push_action(SDL_MENU_STATE_SAVE, nullptr, -1); }

void menu_state_load() { push_action(SDL_MENU_STATE_LOAD, nullptr, -1); }

void menu_state_save_as() { open_dialog(SDL_MENU_STATE_SAVE, -1); }

void menu_state_load_from() { open_dialog(SDL_MENU_STATE_LOAD, -1); }

void menu_chooser_open(int action, int role) {
    Chooser &c = menu.chooser;
    c.action = action;
    c.role = role;
    c.extensions = filter_for(action)->pattern;
    c.name[0] = c.problem[0] = c.confirm[0] = 0;
    c.focus = true;
    // The last folder again, while it can be read.
    if (!c.folder[0] || !list_folder(c.folder)) {
        // The old rows are cleared first, so if no start folder can be read the list is empty
        // rather than showing another folder's files.
        c.file_count = c.files_unlisted = 0;
        if (!list_start_folder()) copy(c.problem, sizeof c.problem, "No folder can be read here: type a whole path.");
    }
}

// Only the action is reset; the folder stays, and menu_chooser_open tries it first the next time.
void menu_chooser_close() { menu.chooser.action = -1; }

void menu_chooser_enter(const char *name) {
    Chooser &c = menu.chooser;
    // The path is built in a local buffer because `name` may lie in a file row, and list_folder
    // overwrites the rows.
    char folder[sizeof c.folder];
    if (!std::strcmp(name, ".."))
        folder_of(c.folder, folder, sizeof folder);
    else if (!join(folder, sizeof folder, is_absolute(name) ? "" : c.folder, name, true))
        return problem("%.200s: path too long", name);
    if (!list_folder(folder)) return problem("cannot read the folder %.1000s", folder);
    // Moving to another folder also withdraws a pending question about replacing a file.
    c.problem[0] = c.confirm[0] = 0;
}

// A folder is entered at once, whatever `choose` says; a file only fills the name field unless
// `choose` is set. An index outside the present list is ignored.
void menu_chooser_pick(int index, bool choose) {
    Chooser &c = menu.chooser;
    if (index < 0 || index >= c.file_count) return;
    if (c.files[index].folder) return menu_chooser_enter(c.files[index].name);
    copy(c.name, sizeof c.name, c.files[index].name);
    c.problem[0] = 0;
    if (choose) menu_chooser_choose();
}

void menu_chooser_choose() {
    Chooser &c = menu.chooser;
    c.problem[0] = 0;
    if (!c.name[0]) return copy(c.problem, sizeof c.problem, "Type a file's name, or pick one from the list.");
    // The field's text as a path: whole, from the home folder ("~/"), or in the folder shown.
    char path[sizeof c.name];
    const char *home = SDL_GetUserFolder(SDL_FOLDER_HOME);
    bool fits;
    if (is_absolute(c.name))
        fits = join(path, sizeof path, "", c.name, false);
    else if (home && c.name[0] == '~' && (!c.name[1] || is_separator(c.name[1])))
        fits = join(path, sizeof path, home, c.name[1] ? c.name + 2 : "", false);
    else
        fits = join(path, sizeof path, c.folder, c.name, false);
    if (!fits) return problem("%.200s: path too long", c.name);
    SDL_PathInfo info;
    bool exists = SDL_GetPathInfo(path, &info);
    // A typed folder is opened in the list instead of being posted as a file.
    if (exists && info.type == SDL_PATHTYPE_DIRECTORY) {
        if (!list_folder(path)) return problem("cannot read the folder %.1000s", path);
        c.name[0] = 0;
        return problem("%.1000s is a folder: its files are listed below.", path);
    }
    const bool save = c.action == SDL_MENU_STATE_SAVE;
    char folder[sizeof path];
    folder_of(path, folder, sizeof folder);
    // A new state's name without an extension gets the states' one.
    const char *last = path + std::strlen(folder);
    if (save && *last && !std::strchr(last, '.')) {
        const size_t n = std::strlen(path);
        // Four characters and the end mark are added, so n + 4 must stay below the size; the 5
        // bytes copied include the mark.
        if (n + 4 >= sizeof path) return problem("%.200s: path too long", c.name);
        std::memcpy(path + n, ".sav", 5);
        // The path has changed, so its existence is asked again; the old answer would let an
        // existing state be replaced without the question.
        exists = SDL_GetPathInfo(path, &info);
    }
    if (exists && info.type != SDL_PATHTYPE_FILE) return problem("%.1000s: not a file", path);
    if (save) {
        SDL_PathInfo where;
        if (!SDL_GetPathInfo(folder, &where) || where.type != SDL_PATHTYPE_DIRECTORY)
            return problem("%.1000s: no such folder", folder);
        // confirm holds the path last asked about. The first Save stores it and stops; a second
        // with the same path goes through, while another existing name asks anew.
        if (exists && std::strcmp(c.confirm, path)) {
            copy(c.confirm, sizeof c.confirm, path);
            return problem("%.1000s exists: choose Save again to replace it.", path);
        }
    } else if (!exists) {
        return problem("%.1000s: no such file", path);
    }
    char *taken = SDL_strdup(path);
    if (!taken) return copy(c.problem, sizeof c.problem, "out of memory");
    // The copy now belongs to the event, or is freed by push_action when posting fails.
    push_action(c.action, taken, c.role);
    c.name[0] = c.confirm[0] = 0;
    list_folder(folder); // the folder is remembered for the next choice
    // Disks come several at a time: the chooser stays for the next one.
    if (c.action != SDL_MENU_OPEN_DISK) menu_chooser_close();
}

void menu_reset() { push_action(SDL_MENU_RESET, nullptr, -1); }

// Posts SDL's own quit event, so the end of the program goes through the event loop instead of
// happening here.
void menu_quit() {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&e);
}

// An unknown name leaves the page as it was, yet still scrolls to the top, stops waiting for a key
// and closes the chooser.
void menu_show_page(const char *page) {
    for (const char *name : menu_pages)
        if (!std::strcmp(name, page)) menu.page = name;
    menu.page_top = true;
    menu.binding = -1;
    menu_chooser_close();
}

void menu_close() { sdl_menu_show(0); }

void menu_welcome_close() {
    menu.welcome_on = false;
    // Written only when the user asked for it to be remembered; otherwise menu_model_init shows
    // the welcome at the next start.
    if (menu.welcome_remember && sdl_settings_set("welcome", "0")) sdl_settings_save();
}

void menu_choose(bool hack, int row, int value) {
    sdl_settings_choose(menu.machine, hack, row, value);
    // The rows are read back from the settings rather than set to `value`, so they show what was
    // really stored.
    menu_options_refresh();
}

void menu_insert(int drive, int role) {
    sdl_disks_insert(menu.machine, drive, role, drive_log);
    menu_disks_refresh();
}

// Only marks the row as waiting; sdl_menu_bind ends the wait with the next key. A row outside the
// list is ignored.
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
    if (!open) {
        menu_chooser_close();
        return;
    }
    // The open menu shows the messages itself.
    for (int i = 0; i < menu.note_count;) {
        if (menu.notes[i].message)
            remove_at(menu.notes, menu.note_count, i);
        else
            i++;
    }
    // The lists are not kept up to date while the menu is closed, so all three are read again on
    // opening.
    menu_options_refresh();
    menu_disks_refresh();
    menu_controls_refresh();
}

void sdl_menu_refresh(int booted) {
    // Must be set before the disks are refreshed, since it decides whether the drives show the
    // boot plan or the machine.
    menu.booted = booted != 0;
    menu_options_refresh();
    menu_disks_refresh();
}

int sdl_menu_binding() { return menu.open && menu.binding >= 0; }

void sdl_menu_bind(int32_t key) {
    // A negative key binds nothing, but the wait still ends below, so it serves as a cancel.
    if (key >= 0 && menu.binding >= 0) sdl_bindings_add(key, sdl_commands_first() + menu.binding);
    menu.binding = -1;
    menu_controls_refresh();
}

void sdl_menu_banner(const char *text) { menu_banner_add(text, SDL_GetTicks()); }

void sdl_menu_notify(const char *text, int error) { menu_note_add(text, error, SDL_GetTicks()); }

void sdl_menu_message(const char *text) {
    char *message = append(menu.messages, menu.message_count);
    copy(message, sizeof menu.messages[0], text);
    // An open menu shows the list itself, so a note is added only while it is closed, flagged so
    // that sdl_menu_show can remove it on opening.
    if (!menu.open) note_add(text, 1, true, SDL_GetTicks());
}

void menu_messages_clear() { menu.message_count = 0; }

// Drops each message that names the file, wherever it stands in the list; notes already queued are
// left to run out.
void sdl_menu_resolved(const char *path) {
    for (int i = 0; i < menu.message_count;) {
        if (names_file(menu.messages[i], path))
            remove_at(menu.messages, menu.message_count, i);
        else
            i++;
    }
}
