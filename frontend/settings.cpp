// settings.cpp - settings.ini: the key-value table in the order keys were first seen, the
// host settings with their defaults, typed reads that fall back to the default with a message,
// and choices from the menu stored and saved at once. The file is rewritten from its own text:
// each key's value goes back on the line it came from, new keys at the end, and every line that
// holds no key the table took (comments, lines without "=", lines too long for the table) stays
// as it was, so that a rewrite never loses what the user wrote.
#include "settings.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "amiga.h"
#include "platform.h"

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

// Far more keys than the program and its games write; a file with more keeps the rest unread.
constexpr int SETTINGS_MAX = 256, KEY_MAX = 63, VALUE_MAX = 1023;
constexpr size_t SETTINGS_FILE_MAX = size_t(1) << 20;

struct Setting {
    char key[KEY_MAX + 1];
    char value[VALUE_MAX + 1];
    int line; // the line of settings_text that holds it, -1 until it is written
};

Setting settings_table[SETTINGS_MAX];
int settings_count;
char settings_path[1280];
// The file as last read or written (from SDL_malloc): the lines a rewrite keeps come from it.
char *settings_text;
size_t settings_text_size;
bool settings_overflow; // the file had more keys than the table holds: said once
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

// Calls `line` (text, length without the line end, index) for each line of the text: lines end
// at a line feed, and the carriage returns right before it (or at the very end) belong to the
// line end, so that a line written back with a line feed alone reads the same.
template <typename Line> void each_line(const char *text, size_t size, Line line) {
    int index = 0;
    for (size_t start = 0; start < size; index++) {
        const char *lf = static_cast<const char *>(std::memchr(text + start, '\n', size - start));
        size_t end = lf ? size_t(lf - text) : size;
        size_t n = end - start;
        while (n && text[start + n - 1] == '\r') n--;
        line(text + start, n, index);
        start = end + 1;
    }
}

Setting *find(const char *key) {
    for (int i = 0; i < settings_count; i++)
        if (!std::strcmp(settings_table[i].key, key)) return &settings_table[i];
    return nullptr;
}

// Null when the pair can be written as a line and read back the same, else why not.
const char *unstorable(const char *key, const char *value) {
    const size_t k = std::strlen(key);
    if (!k || k > KEY_MAX || key[0] == '#' || std::strpbrk(key, "=\r\n")) return "it is no key a line can hold";
    if (std::strlen(value) > VALUE_MAX) return "its value is longer than a line can hold";
    if (std::strpbrk(value, "\r\n")) return "its value holds a line break";
    return nullptr;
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

// A "key=value" line goes into the table; any other line is left to the text, which keeps it.
void parse_line(const char *line, size_t n, int index) {
    if (!n || line[0] == '#' || std::memchr(line, 0, n)) return;
    const char *eq = static_cast<const char *>(std::memchr(line, '=', n));
    if (!eq || eq == line) return;
    const size_t k = size_t(eq - line), v = n - k - 1;
    if (k > KEY_MAX || v > VALUE_MAX) {
        std::fprintf(stderr, "settings.ini: line %d is longer than a key (%d) or a value (%d) may be; it is kept as it is, unread\n",
                     index + 1, KEY_MAX, VALUE_MAX);
        return;
    }
    char key[KEY_MAX + 1];
    std::memcpy(key, line, k);
    key[k] = 0;
    Setting *s = find(key);
    if (!s && settings_count == SETTINGS_MAX) {
        if (!settings_overflow)
            std::fprintf(stderr, "settings.ini: line %d: more than %d keys; it and the new keys after it are kept as they are, unread\n",
                         index + 1, SETTINGS_MAX);
        settings_overflow = true;
        return;
    }
    if (!s) {
        s = &settings_table[settings_count++];
        std::memcpy(s->key, key, k + 1);
    }
    std::memcpy(s->value, eq + 1, v);
    s->value[v] = 0;
    s->line = index; // a later line of the key wins; the earlier ones stay in the text as they are
}

} // namespace

int sdl_settings_load(const char *path) {
    settings_count = 0;
    SDL_free(settings_text);
    settings_text = nullptr;
    settings_text_size = 0;
    settings_overflow = false;
    std::snprintf(settings_path, sizeof settings_path, "%s", path);
    uint8_t *text;
    size_t size = 0;
    const char *reason = sdl_file_load(path, SETTINGS_FILE_MAX, &text, &size);
    if (reason == sdl_file_absent) return 0; // no file yet: every default
    if (reason) {
        if (reason == sdl_file_too_large)
            std::fprintf(stderr, "cannot read %s: larger than %d KB, more than a settings file holds\n", path,
                         int(SETTINGS_FILE_MAX >> 10));
        else
            std::fprintf(stderr, "cannot read %s: %s\n", path, reason);
        return -1;
    }
    settings_text = reinterpret_cast<char *>(text);
    settings_text_size = size;
    each_line(settings_text, size, parse_line);
    return 0;
}

int sdl_settings_save() {
    if (!settings_path[0]) return -1; // never loaded: the headless road keeps no file
    // The entries that have a line, in the order of their lines; then the text line by line.
    Setting *placed[SETTINGS_MAX];
    int count = 0;
    for (int i = 0; i < settings_count; i++)
        if (settings_table[i].line >= 0) placed[count++] = &settings_table[i];
    std::sort(placed, placed + count, [](const Setting *a, const Setting *b) { return a->line < b->line; });
    const size_t room = settings_text_size + 1 + size_t(settings_count) * (KEY_MAX + VALUE_MAX + 2) + 1;
    auto *text = static_cast<char *>(SDL_malloc(room));
    if (!text) {
        std::fprintf(stderr, "cannot write %s: out of memory\n", settings_path);
        return -1;
    }
    size_t n = 0;
    int next = 0, lines = 0;
    auto put_entry = [&](const Setting &s) {
        n += size_t(std::snprintf(text + n, room - n, "%s=%s\n", s.key, s.value));
    };
    each_line(settings_text, settings_text_size, [&](const char *line, size_t length, int index) {
        if (next < count && placed[next]->line == index) {
            put_entry(*placed[next++]);
        } else {
            std::memcpy(text + n, line, length);
            n += length;
            text[n++] = '\n';
        }
        lines = index + 1;
    });
    for (int i = 0; i < settings_count; i++) {
        Setting &s = settings_table[i];
        if (s.line >= 0) continue;
        put_entry(s);
        s.line = lines++;
    }
    // The text written is the one the next rewrite starts from, whether or not it reached the disk.
    SDL_free(settings_text);
    settings_text = text;
    settings_text_size = n;
    if (const char *reason = sdl_file_replace(settings_path, text, n)) {
        std::fprintf(stderr, "cannot write %s: %s\n", settings_path, reason);
        return -1;
    }
    return 0;
}

const char *sdl_settings_get(const char *key) {
    const Setting *s = find(key);
    return s ? s->value : nullptr;
}

int sdl_settings_set(const char *key, const char *value) {
    if (const char *reason = unstorable(key, value)) {
        std::fprintf(stderr, "settings.ini: %.63s is not stored: %s\n", key, reason);
        return 0;
    }
    if (Setting *s = find(key)) {
        if (!std::strcmp(s->value, value)) return 0;
        std::snprintf(s->value, sizeof s->value, "%s", value);
        return 1;
    }
    if (settings_count == SETTINGS_MAX) {
        std::fprintf(stderr, "settings.ini: more than %d keys; %s is not stored\n", SETTINGS_MAX, key);
        return 0;
    }
    Setting &s = settings_table[settings_count++];
    std::snprintf(s.key, sizeof s.key, "%s", key);
    std::snprintf(s.value, sizeof s.value, "%s", value);
    s.line = -1;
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
