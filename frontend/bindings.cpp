// bindings.cpp - the binding table: at most 32 keys, each bound to one action, kept in the order
// they were bound. Keyboard keys and controller buttons are stored apart, as "bind" and
// "bind_pad", so that a bad or missing one of the two falls back to its own defaults alone.
#include "bindings.h"

#include <SDL3/SDL.h>

#include <cctype>
#include <initializer_list>
#include <cstdio>
#include <cstring>

#include "game.h"
#include "settings.h"

namespace {

const char *const bind_ids[SDL_BIND_JOY_ACTIONS] = {"joy_up",    "joy_down", "joy_left",
                                                    "joy_right", "joy_fire", "joy_fire2"};
const char *const bind_labels[SDL_BIND_JOY_ACTIONS] = {"Joystick up",    "Joystick down", "Joystick left",
                                                       "Joystick right", "Joystick fire", "Joystick button 2"};
const uint8_t bind_joy[SDL_BIND_JOY_ACTIONS] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20};

// For games that read a joystick.
const SdlBinding bind_defaults[] = {
    {82, 0},  {81, 1},  {80, 2},  {79, 3},  {228, 4}, {224, 4}, {44, 5}, // arrows, both Ctrl, Space
    {512, 4}, {513, 5}, {514, 4}, {515, 4},                              // south, east, west, north
};

// The host's commands: ids, labels and default keys, chosen where this game's keys leave room
// (the block above the arrows: Insert, Page Up, Page Down).
const char *const host_ids[SDL_HOST_COMMANDS] = {"fullscreen", "quick_save",   "quick_load",   "rewind",
                                                  "fast_forward", "pause_game", "frame_advance"};
const char *const host_labels[SDL_HOST_COMMANDS] = {"Toggle fullscreen", "Quick save", "Quick load", "Rewind (hold)",
                                                     "Fast-forward (hold)", "Pause", "Advance one frame"};
// Keys the standard map leaves to no Amiga key.
const int32_t host_defaults[SDL_HOST_COMMANDS] = {SDL_SCANCODE_INSERT,      SDL_SCANCODE_PAGEUP,       SDL_SCANCODE_PAGEDOWN,
                                                  SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_PAUSE,
                                                  SDL_SCANCODE_BACKSLASH};

int32_t host_first() { return SDL_BIND_JOY_ACTIONS + int32_t(game_def.command_count); }

enum BindKind { BIND_KEYBOARD, BIND_PADS, BIND_ALL };
const char *const bind_keys[2] = {"bind", "bind_pad"}; // by kind

struct BindTable {
    SdlBinding rows[SDL_BIND_MAX];
    int count; // -1 until first filled
};

BindTable bind_table = {{}, -1};
bool bind_held[SDL_BIND_PAD]; // keyboard keys bound to the joystick

bool is_pad(int32_t key) { return key >= SDL_BIND_PAD; }

// SDL's name for a controller key's button; null when SDL has none.
const char *button_name(int32_t key) {
    int32_t b = key - SDL_BIND_PAD;
    return b < SDL_GAMEPAD_BUTTON_COUNT ? SDL_GetGamepadStringForButton(SDL_GamepadButton(b)) : nullptr;
}

bool bindable(int32_t action) { return action >= sdl_commands_first() && action < sdl_commands_end(); }

const char *action_id(int32_t action) {
    if (action < SDL_BIND_JOY_ACTIONS) return bind_ids[action];
    if (action >= host_first()) return host_ids[action - host_first()];
    return game_def.commands[action - SDL_BIND_JOY_ACTIONS].id;
}

int find(const BindTable &t, int32_t key) {
    for (int i = 0; i < t.count; i++)
        if (t.rows[i].key == key) return i;
    return -1;
}

// What any binding must be, whether made in the menu or read from the file: keyboard keys are
// 1 to 511, and controller buttons drive only the joystick.
bool acceptable(int32_t key, int32_t action) {
    if (!bindable(action)) return false;
    if (is_pad(key)) return sdl_bindings_pad_button(key - SDL_BIND_PAD) && action < SDL_BIND_JOY_ACTIONS;
    return key >= 1;
}

void append(BindTable &t, int32_t key, int32_t action) { t.rows[t.count++] = {key, action}; }

// A default joins only where its key is free and there is room.
void merge(BindTable &t, int32_t key, int32_t action) {
    if (key && find(t, key) < 0 && t.count < SDL_BIND_MAX) append(t, key, action);
}

void merge_defaults(BindTable &t, BindKind kind) {
    if (game_def.joysticks)
        for (const SdlBinding &d : bind_defaults)
            if (kind == BIND_ALL || is_pad(d.key) == (kind == BIND_PADS)) merge(t, d.key, d.action);
    if (kind == BIND_PADS) return;
    for (uint32_t i = 0; i < game_def.command_count; i++) {
        const GameCommand &c = game_def.commands[i];
        merge(t, c.key1, SDL_BIND_JOY_ACTIONS + int32_t(i));
        merge(t, c.key2, SDL_BIND_JOY_ACTIONS + int32_t(i));
    }
    for (int32_t h = 0; h < SDL_HOST_COMMANDS; h++) merge(t, host_defaults[h], host_first() + h);
}

void bind_defaults_all(BindTable &t) {
    t.count = 0;
    merge_defaults(t, BIND_ALL);
}

void ready() {
    if (bind_table.count < 0) bind_defaults_all(bind_table);
}

// A key text of the kind: digits only for the keyboard, SDL's button name for controllers; 0 if bad.
int32_t parse_key(const char *text, BindKind kind) {
    if (kind == BIND_PADS) {
        SDL_GamepadButton b = SDL_GetGamepadButtonFromString(text);
        return b == SDL_GAMEPAD_BUTTON_INVALID ? 0 : SDL_BIND_PAD + b;
    }
    if (!*text) return 0;
    int32_t key = 0;
    for (const char *p = text; *p; p++) {
        if (*p < '0' || *p > '9') return 0;
        if (key < SDL_BIND_PAD) key = key * 10 + (*p - '0'); // beyond that it stays too large
    }
    return key < SDL_BIND_PAD ? key : 0;
}

int32_t parse_action(const char *text, size_t n) {
    for (int32_t a = sdl_commands_first(); a < sdl_commands_end(); a++) {
        const char *id = action_id(a);
        if (std::strlen(id) == n && !std::strncmp(id, text, n)) return a;
    }
    return -1;
}

// The entries "key:action" of a stored value, separated by spaces, into t; false at the first
// bad one, with the entries before it kept.
bool read_entries(BindTable &t, BindKind kind, const char *value) {
    for (const char *p = value;;) {
        while (*p == ' ') p++;
        if (!*p) return true;
        const char *end = std::strchr(p, ' ');
        if (!end) end = p + std::strlen(p);
        const char *colon = static_cast<const char *>(std::memchr(p, ':', size_t(end - p)));
        if (!colon || colon - p > 31) return false;
        char key_text[32];
        std::memcpy(key_text, p, size_t(colon - p));
        key_text[colon - p] = 0;
        int32_t key = parse_key(key_text, kind);
        int32_t action = parse_action(colon + 1, size_t(end - colon - 1));
        if (!key || find(t, key) >= 0 || !acceptable(key, action) || t.count == SDL_BIND_MAX) return false;
        append(t, key, action);
        p = end;
    }
}

void load(BindTable &t, BindKind kind) {
    const char *value = sdl_settings_get(bind_keys[kind]);
    if (value && read_entries(t, kind, value)) return;
    if (value) std::fprintf(stderr, "settings.ini: ignoring %s=%s\n", bind_keys[kind], value);
    merge_defaults(t, kind);
}

// Appends an entry to a stored value when it fits whole, so that a long table never leaves half
// an entry behind.
void append_entry(char (&text)[1024], size_t &n, const char *key, const char *action) {
    char entry[128];
    int length = std::snprintf(entry, sizeof entry, "%s%s:%s", n ? " " : "", key, action);
    if (length < 0 || size_t(length) >= sizeof entry || n + size_t(length) >= sizeof text) return;
    std::memcpy(text + n, entry, size_t(length) + 1);
    n += size_t(length);
}

void bind_store() {
    char text[2][1024] = {"", ""};
    size_t n[2] = {0, 0};
    for (int i = 0; i < bind_table.count; i++) {
        const SdlBinding &b = bind_table.rows[i];
        char key[32];
        if (is_pad(b.key))
            std::snprintf(key, sizeof key, "%s", button_name(b.key));
        else
            std::snprintf(key, sizeof key, "%d", b.key);
        int kind = is_pad(b.key) ? BIND_PADS : BIND_KEYBOARD;
        append_entry(text[kind], n[kind], key, action_id(b.action));
    }
    int changed = sdl_settings_set(bind_keys[BIND_KEYBOARD], text[BIND_KEYBOARD]);
    changed |= sdl_settings_set(bind_keys[BIND_PADS], text[BIND_PADS]);
    if (changed) sdl_settings_save();
}

} // namespace

int sdl_menu_key() { return game_def.menu_key ? int(game_def.menu_key) : int(SDL_SCANCODE_F1); }

int sdl_commands_first() { return game_def.joysticks ? 0 : SDL_BIND_JOY_ACTIONS; }

int sdl_commands_end() { return host_first() + SDL_HOST_COMMANDS; }

const char *sdl_command_label(int action) {
    if (action < 0 || action >= sdl_commands_end()) return nullptr;
    if (action < SDL_BIND_JOY_ACTIONS) return bind_labels[action];
    if (action >= host_first()) return host_labels[action - host_first()];
    return game_def.commands[action - SDL_BIND_JOY_ACTIONS].label;
}

int sdl_command_pad(int action) { return action >= 0 && action < SDL_BIND_JOY_ACTIONS; }

int sdl_bindings_pad_button(int button) {
    // The guide button belongs to the system; the D-pad always moves the joystick.
    return button >= 0 && button <= 25 && button != SDL_GAMEPAD_BUTTON_GUIDE &&
           (button < SDL_GAMEPAD_BUTTON_DPAD_UP || button > SDL_GAMEPAD_BUTTON_DPAD_RIGHT);
}

int sdl_bindings_count() {
    ready();
    return bind_table.count;
}

const SdlBinding *sdl_bindings_get(int index) {
    ready();
    return index >= 0 && index < bind_table.count ? &bind_table.rows[index] : nullptr;
}

int sdl_bindings_add(int32_t key, int32_t action) {
    ready();
    if (!acceptable(key, action)) return -1;
    int i = find(bind_table, key);
    if (i >= 0) {
        bind_table.rows[i].action = action;
    } else {
        if (bind_table.count == SDL_BIND_MAX) return -1;
        append(bind_table, key, action);
    }
    bind_store();
    return 0;
}

void sdl_bindings_remove(int32_t key) {
    ready();
    int i = find(bind_table, key);
    if (i < 0) return;
    std::memmove(&bind_table.rows[i], &bind_table.rows[i + 1], sizeof(SdlBinding) * size_t(bind_table.count - i - 1));
    bind_table.count--;
    bind_store();
}

void sdl_bindings_reset() {
    bind_defaults_all(bind_table);
    bind_store();
}

void sdl_bindings_name(int32_t key, char *buffer, size_t size) {
    if (is_pad(key)) {
        const char *name = button_name(key);
        std::snprintf(buffer, size, "Pad %s", name ? name : "?");
        if (name && std::strlen(name) == 1 && size > 5) buffer[4] = char(std::toupper(uint8_t(buffer[4])));
        return;
    }
    const char *name = key > 0 ? SDL_GetScancodeName(SDL_Scancode(key)) : "";
    if (*name)
        std::snprintf(buffer, size, "%s", name);
    else
        std::snprintf(buffer, size, "Key %d", key);
}

void sdl_bindings_apply() {
    BindTable t = {{}, 0};
    load(t, BIND_KEYBOARD);
    load(t, BIND_PADS);
    bind_table = t;
}

int sdl_bindings_key(int scancode, int down) {
    ready();
    if (scancode < 1 || scancode >= SDL_BIND_PAD) return 0;
    int i = find(bind_table, scancode);
    if (i < 0 || bind_table.rows[i].action >= SDL_BIND_JOY_ACTIONS) return 0;
    bind_held[scancode] = down;
    return 1;
}

namespace {

// The action bound to a keyboard key, or -1.
int32_t key_action(int scancode) {
    ready();
    if (scancode < 1 || scancode >= SDL_BIND_PAD) return -1;
    int i = find(bind_table, scancode);
    return i < 0 ? -1 : bind_table.rows[i].action;
}

} // namespace

int sdl_bindings_amiga_key(int scancode) {
    const int32_t action = key_action(scancode);
    if (action < SDL_BIND_JOY_ACTIONS || action >= host_first()) return -1;
    return game_def.commands[action - SDL_BIND_JOY_ACTIONS].amiga_key;
}

int sdl_bindings_host_command(int scancode) {
    const int32_t action = key_action(scancode);
    return action >= host_first() ? action - host_first() : -1;
}

int32_t sdl_bindings_host_key(int command) {
    ready();
    for (int i = 0; i < bind_table.count; i++)
        if (!is_pad(bind_table.rows[i].key) && bind_table.rows[i].action == host_first() + command)
            return bind_table.rows[i].key;
    return 0;
}

void sdl_bindings_host_names(char *fullscreen, size_t fullscreen_size, char *quick, size_t quick_size) {
    char save[64] = "", load[64] = "";
    if (int32_t key = sdl_bindings_host_key(SDL_HOST_FULLSCREEN))
        sdl_bindings_name(key, fullscreen, fullscreen_size);
    else
        std::snprintf(fullscreen, fullscreen_size, "%s", "");
    if (int32_t key = sdl_bindings_host_key(SDL_HOST_QUICK_SAVE)) sdl_bindings_name(key, save, sizeof save);
    if (int32_t key = sdl_bindings_host_key(SDL_HOST_QUICK_LOAD)) sdl_bindings_name(key, load, sizeof load);
    std::snprintf(quick, quick_size, "%s%s%s", save, save[0] && load[0] ? " / " : "", load);
}

namespace {

// Whether one of the game's own keys is one of `scancodes`.
bool game_takes(std::initializer_list<SDL_Scancode> scancodes) {
    for (uint32_t i = 0; i < game_def.key_count; i++)
        for (SDL_Scancode sc : scancodes)
            if (game_def.keys[i].host_scancode == sc) return true;
    return false;
}

} // namespace

int sdl_bindings_alt_enter() {
    return !game_takes({SDL_SCANCODE_LALT, SDL_SCANCODE_RALT, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER});
}

int sdl_bindings_alt_f4_closes() { return !game_takes({SDL_SCANCODE_LALT, SDL_SCANCODE_RALT, SDL_SCANCODE_F4}); }

void sdl_bindings_release() { std::memset(bind_held, 0, sizeof bind_held); }

uint8_t sdl_bindings_joystick() {
    ready();
    uint8_t bits = 0;
    for (int i = 0; i < bind_table.count; i++) {
        const SdlBinding &b = bind_table.rows[i];
        if (!is_pad(b.key) && b.action < SDL_BIND_JOY_ACTIONS && bind_held[b.key]) bits |= bind_joy[b.action];
    }
    return bits;
}

uint8_t sdl_bindings_gamepad(SDL_Gamepad *gamepad) {
    ready();
    uint8_t bits = 0;
    for (int i = 0; i < bind_table.count; i++) {
        const SdlBinding &b = bind_table.rows[i];
        if (is_pad(b.key) && SDL_GetGamepadButton(gamepad, SDL_GamepadButton(b.key - SDL_BIND_PAD)))
            bits |= bind_joy[b.action];
    }
    return bits;
}
