// settings.h - settings.ini in the preference folder: a key-value table read at the start of the
// windowed road and written back whole after every change, typed access to the host settings, the game's hacks as stored choices, and the overrides of the command line.
#pragma once

#include <cstdint>

#include "game.h"

struct Machine;

inline constexpr int SDL_SETTING_COUNT = 8;
enum {
    SDL_SETTING_MOUSE_CAPTURE,
    SDL_SETTING_SCALE,
    SDL_SETTING_FULLSCREEN,
    SDL_SETTING_CRT,
    SDL_SETTING_STEREO,
    SDL_SETTING_RUN_AHEAD,
    SDL_SETTING_REWIND,
    SDL_SETTING_FAST_FORWARD,
};

extern const GameSetting sdl_settings[SDL_SETTING_COUNT];
extern const char *const sdl_scale_choices[];  // "integer", "float"
extern const char *const sdl_stereo_choices[]; // "original", "modern"

// A missing file is an empty table; an unreadable one prints "cannot read" and gives -1.
int sdl_settings_load(const char *path);
int sdl_settings_save();
const char *sdl_settings_get(const char *key);
// 1 when the table changed; the caller saves.
int sdl_settings_set(const char *key, const char *value);
void sdl_settings_apply(Machine *m, int with_hacks);
int sdl_setting(int index);
// A setting whose choices are numbers, as the number chosen (run-ahead frames, rewind seconds,
// the fast-forward limit).
int sdl_setting_number(int index);
void sdl_setting_override(int index, int value);
void sdl_scale_force(int n);
int sdl_scale_forced();
// The menu's choice of a host setting or (is_hack) a hack; saved when the stored text changed.
void sdl_settings_choose(Machine *m, int is_hack, int index, int value);
int32_t sdl_hack_value(const Machine *m, int index);
