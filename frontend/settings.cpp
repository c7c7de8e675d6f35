// settings.cpp - settings.ini: the key-value table in the order keys were first seen, the
// host settings with their defaults, typed reads that fall back to the default with a message,
// and choices from the menu stored and saved at once. Keys no one reads are kept as they are.
#include "settings.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "amiga.h"
#include "image.h"

// Each choice list ends in a null pointer, which is where choice_count stops. In memory a setting
// is an index into its list, while settings.ini holds the text itself, so reordering a list keeps
// old files readable but changes what the default indexes in sdl_settings mean.
const char *const sdl_scale_choices[] = {"integer", "float", nullptr};
const char *const sdl_stereo_choices[] = {"original", "modern", nullptr};
const char *const sdl_run_ahead_choices[] = {"0", "1", "2", "3", nullptr};
const char *const sdl_rewind_choices[] = {"0", "15", "30", "60", "120", "300", nullptr};
const char *const sdl_fast_forward_choices[] = {"2", "4", "8", "16", nullptr};

// The rows must stay in the order of the SDL_SETTING_ constants, which index this table and
// sdl_setting_values alike. For a row with choices the default is an index, not a number: rewind's
// 3 selects "60".
const GameSetting sdl_settings[SDL_SETTING_COUNT] = {
    {"mouse_capture", "Capture the mouse",
     "Off: the system cursor moves the game's pointer and can leave the window.", 0, 0, nullptr},
    {"scale", "Scale",
     "integer: the largest whole multiple of the Amiga screen that fits the window. float: the screen "
     "fills the window as far as its shape allows.",
     1, 1, sdl_scale_choices},
    {"fullscreen", "Fullscreen",
     "On: the window fills its display, borderless, without changing the video mode. The Toggle "
     "fullscreen key (Insert unless bound otherwise on the Controls page) switches it too.",
     0, 0, nullptr},
    {"crt", "CRT screen",
     "On: the picture looks as on a curved CRT monitor, with scanlines, a shadow mask and glow (the "
     "crt-lottes shader). Screenshots stay plain.",
     0, 0, nullptr},
    {"stereo", "Stereo",
     "original: channels 0 and 3 play only on the left, 1 and 2 only on the right, as on the Amiga. "
     "modern: each side also hears the other's sound, softer and a fraction of a millisecond later, as "
     "from two speakers.",
     1, 1, sdl_stereo_choices},
    {"run_ahead", "Run-ahead",
     "Frames the picture is computed ahead of the game with the keys as they are held, so that a key "
     "shows that many frames sooner than on the real machine. 0: off. Each frame costs that many more "
     "frames of emulation.",
     1, 0, sdl_run_ahead_choices},
    {"rewind", "Rewind seconds",
     "How far back the Rewind key can step the game, in seconds. 0: off.", 1, 3, sdl_rewind_choices},
    {"fast_forward", "Fast-forward limit",
     "The most times real speed the game runs while the Fast-forward key is held.", 1, 2,
     sdl_fast_forward_choices},
};

namespace {

constexpr int SETTINGS_MAX = 64, KEY_MAX = 63, VALUE_MAX = 1023;

struct Setting {
    char key[KEY_MAX + 1];
    char value[VALUE_MAX + 1];
};

// Only the first settings_count entries count. Entries are appended or changed in place, never
// removed singly, which keeps the file's order stable from one save to the next.
Setting settings_table[SETTINGS_MAX];
int settings_count;
char settings_path[1280];
int32_t sdl_setting_values[SDL_SETTING_COUNT];
bool sdl_setting_ready;
// Kept apart from the table, so a forced scale never reaches settings.ini; choosing a scale in the
// menu puts it back to 0.
int sdl_scale_n;

// Lets settings be read or overridden before sdl_settings_apply has run. The flag keeps later
// calls from wiping values already set.
void ensure_defaults() {
    if (sdl_setting_ready) return;
    for (int i = 0; i < SDL_SETTING_COUNT; i++) sdl_setting_values[i] = sdl_settings[i].default_value;
    sdl_setting_ready = true;
}

// Copies at most max characters of text (length n) into out, terminated.
void cut(char *out, const char *text, size_t n, size_t max) {
    // out must have room for max + 1 bytes, the last for the terminator.
    if (n > max) n = max;
    std::memcpy(out, text, n);
    out[n] = 0;
}

int choice_count(const GameSetting &s) {
    int n = 0;
    while (s.choices && s.choices[n]) n++;
    return n;
}

bool valid_value(const GameSetting &s, int value) {
    return s.kind == 0 ? value == 0 || value == 1 : value >= 0 && value < choice_count(s);
}

// The value must already have passed valid_value or come from a loop over the choices, as nothing
// is checked here.
const char *value_text(const GameSetting &s, int value) { return s.kind == 0 ? (value ? "1" : "0") : s.choices[value]; }

// The stored text must match a choice exactly: rewind=60 is compared with "0", "15", "30" and "60"
// and gives 3. Text that matches nothing yields the default but stays in the table, so the next
// save writes it back.
int setting_read(const GameSetting &s, const char *key) {
    const char *text = sdl_settings_get(key);
    if (!text) return s.default_value;
    int count = s.kind == 0 ? 2 : choice_count(s);
    for (int value = 0; value < count; value++)
        if (!std::strcmp(text, value_text(s, value))) return value;
    std::fprintf(stderr, "settings.ini: ignoring %s=%s\n", key, text);
    return s.default_value;
}

void hack_key(char (&key)[80], uint32_t index) {
    std::snprintf(key, sizeof key, "hack.%s", game_def.hacks[index]->setting.key);
}

// The line is not terminated, so its length n bounds the search. The first '=' splits it: "a=b=c"
// gives key "a" and value "b=c", and spaces are kept. A key that appears twice keeps its first
// place and takes the later value. Comments and lines without a key are not stored, so a save
// drops them.
void parse_line(const char *line, size_t n) {
    if (!n || line[0] == '#') return;
    const char *eq = static_cast<const char *>(std::memchr(line, '=', n));
    if (!eq || eq == line) return;
    char key[KEY_MAX + 1], value[VALUE_MAX + 1];
    cut(key, line, size_t(eq - line), KEY_MAX);
    cut(value, eq + 1, n - size_t(eq + 1 - line), VALUE_MAX);
    sdl_settings_set(key, value);
}

} // namespace

int sdl_settings_load(const char *path) {
    settings_count = 0;
    // The path is remembered before the file is looked for, so that the first save can create it.
    std::snprintf(settings_path, sizeof settings_path, "%s", path);
    if (!SDL_GetPathInfo(path, nullptr)) return 0; // no file yet: every default
    size_t size = 0;
    auto *text = static_cast<char *>(SDL_LoadFile(path, &size));
    if (!text) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, SDL_GetError());
        return -1;
    }
    // A carriage return belongs to the line end only right before its line feed.
    for (size_t start = 0; start < size;) {
        const char *lf = static_cast<const char *>(std::memchr(text + start, '\n', size - start));
        // A last line without a line feed runs to the end of the text; start then becomes size +
        // 1, which ends the loop.
        size_t end = lf ? size_t(lf - text) : size;
        size_t n = end - start;
        if (lf && n && text[end - 1] == '\r') n--;
        parse_line(text + start, n);
        start = end + 1;
    }
    SDL_free(text);
    return 0;
}

int sdl_settings_save() {
    if (!settings_path[0]) return -1; // never loaded: the headless road keeps no file
    // The worst case is 64 * (63 + 1023 + 2) + 1 = 69,633 bytes, so no line is cut short and n
    // stays within the buffer.
    static char text[SETTINGS_MAX * (KEY_MAX + VALUE_MAX + 2) + 1]; // "key=value\n" each, and the NUL
    size_t n = 0;
    for (int i = 0; i < settings_count; i++)
        n += size_t(std::snprintf(text + n, sizeof text - n, "%s=%s\n", settings_table[i].key, settings_table[i].value));
    if (const char *reason = sdl_file_replace(settings_path, text, n)) {
        std::fprintf(stderr, "cannot write %s: %s\n", settings_path, reason);
        return -1;
    }
    return 0;
}

// The pointer leads into the table itself: a later sdl_settings_set of the same key changes the
// text behind it.
const char *sdl_settings_get(const char *key) {
    for (int i = 0; i < settings_count; i++)
        if (!std::strcmp(settings_table[i].key, key)) return settings_table[i].value;
    return nullptr;
}

int sdl_settings_set(const char *key, const char *value) {
    char k[KEY_MAX + 1], v[VALUE_MAX + 1];
    // Both texts are cut before comparing, so an overlong value set twice equals its stored form
    // the second time and counts as no change.
    cut(k, key, std::strlen(key), KEY_MAX);
    cut(v, value, std::strlen(value), VALUE_MAX);
    for (int i = 0; i < settings_count; i++) {
        Setting &s = settings_table[i];
        if (std::strcmp(s.key, k)) continue;
        if (!std::strcmp(s.value, v)) return 0;
        std::memcpy(s.value, v, sizeof v);
        return 1;
    }
    // Reached only for a new key; those already present can still be changed when the table is
    // full.
    if (settings_count == SETTINGS_MAX) {
        std::fprintf(stderr, "settings.ini: more than %d keys\n", SETTINGS_MAX);
        return 0;
    }
    Setting &s = settings_table[settings_count++];
    std::memcpy(s.key, k, sizeof k);
    std::memcpy(s.value, v, sizeof v);
    return 1;
}

void sdl_settings_apply(Machine *m, int with_hacks) {
    // Every host value is read anew from the table, so command-line overrides have to come after
    // this call or they are lost.
    for (int i = 0; i < SDL_SETTING_COUNT; i++) sdl_setting_values[i] = setting_read(sdl_settings[i], sdl_settings[i].key);
    sdl_setting_ready = true;
    if (!with_hacks) return;
    for (uint32_t i = 0; i < game_def.hack_count; i++) {
        char key[80];
        hack_key(key, i);
        game_hack_set(m, i, setting_read(game_def.hacks[i]->setting, key));
    }
}

int sdl_setting(int index) {
    ensure_defaults();
    return sdl_setting_values[index];
}

// For a setting with choices the index is turned into its text and then a number: rewind at index
// 3 gives 60. An on/off setting gives 0 or 1.
int sdl_setting_number(int index) {
    const GameSetting &s = sdl_settings[index];
    return s.kind == 1 ? std::atoi(s.choices[sdl_setting(index)]) : sdl_setting(index);
}

// Changes the value in memory only, so a save does not store it. The value is a choice index and
// must be in range, because sdl_setting_number looks it up in the list.
void sdl_setting_override(int index, int value) {
    ensure_defaults();
    sdl_setting_values[index] = value;
}

void sdl_scale_force(int n) { sdl_scale_n = n; }

int sdl_scale_forced() { return sdl_scale_n; }

// The order is check, take effect, store: an index or value out of range changes nothing, and a
// hack reaches the table only once the machine has accepted it.
void sdl_settings_choose(Machine *m, int is_hack, int index, int value) {
    const GameSetting *s;
    char key[80];
    if (is_hack) {
        if (index < 0 || uint32_t(index) >= game_def.hack_count) return;
        s = &game_def.hacks[index]->setting;
        hack_key(key, uint32_t(index));
    } else {
        if (index < 0 || index >= SDL_SETTING_COUNT) return;
        s = &sdl_settings[index];
        std::snprintf(key, sizeof key, "%s", s->key);
    }
    if (!valid_value(*s, value)) return;
    if (is_hack) {
        if (game_hack_set(m, uint32_t(index), value)) return; // refused: nothing is stored
    } else {
        ensure_defaults();
        sdl_setting_values[index] = value;
        if (index == SDL_SETTING_SCALE) sdl_scale_n = 0;
    }
    // An unchanged text causes no write to the disk, though the value in memory has been set above
    // and so replaces any override.
    if (sdl_settings_set(key, value_text(*s, value))) sdl_settings_save();
}

// The index is used as it comes, so the caller must keep it within the machine's hacks.
int32_t sdl_hack_value(const Machine *m, int index) { return m->hacks[index]; }
