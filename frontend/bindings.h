// bindings.h - host keys and controller buttons bound to the Amiga joystick's directions and
// buttons (actions 0 to 5), to the game's commands (action 6 + command index) and to the host's own
// commands after them (fullscreen, quick save, quick load): the table, its defaults, "bind" and
// "bind_pad" in settings.ini, the names the Controls page shows, and the window loop's questions
// about held keys.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Gamepad;

inline constexpr int SDL_BIND_MAX = 32;
inline constexpr int SDL_BIND_JOY_ACTIONS = 6;
// Keys 1 to 511 are SDL scancodes; SDL_BIND_PAD + b is controller button b.
inline constexpr int32_t SDL_BIND_PAD = 512;

// The host's own commands, bound like the game's, after them in the action numbers.
enum SdlHostCommand {
    SDL_HOST_FULLSCREEN = 0,
    SDL_HOST_QUICK_SAVE = 1,
    SDL_HOST_QUICK_LOAD = 2,
    SDL_HOST_REWIND = 3,        // held
    SDL_HOST_FAST_FORWARD = 4,  // held
    SDL_HOST_PAUSE = 5,
    SDL_HOST_FRAME_ADVANCE = 6, // while paused
    SDL_HOST_COMMANDS = 7,
};

struct SdlBinding {
    int32_t key;
    int32_t action;
};

int sdl_menu_key(); // the scancode that opens the menu
// The actions that may be bound: [first, end).
int sdl_commands_first();
int sdl_commands_end();
const char *sdl_command_label(int action);
int sdl_command_pad(int action); // 1 when controller buttons may drive it
int sdl_bindings_pad_button(int button);

int sdl_bindings_count();
const SdlBinding *sdl_bindings_get(int index); // null outside the table
// Binds key to action, replacing the key's earlier action, and stores the table; -1 if refused.
int sdl_bindings_add(int32_t key, int32_t action);
void sdl_bindings_remove(int32_t key);
void sdl_bindings_reset();
void sdl_bindings_name(int32_t key, char *buffer, size_t size);
// Fills the table from "bind" and "bind_pad", or the defaults where they are absent or bad.
void sdl_bindings_apply();

// Key events: 1 when the key drives the joystick (its held state is kept), else 0.
int sdl_bindings_key(int scancode, int down);
int sdl_bindings_amiga_key(int scancode); // the bound game command's Amiga key, or -1
int sdl_bindings_host_command(int scancode); // the bound SdlHostCommand, or -1
// The first key bound to a host command (for the texts that name it), or 0.
int32_t sdl_bindings_host_key(int command);
// The names of the keys bound to the host's commands, for the texts that tell the player:
// "Insert", "Page Up / Page Down"; empty where a command has no key.
void sdl_bindings_host_names(char *fullscreen, size_t fullscreen_size, char *quick, size_t quick_size);
// 1 when Alt+Enter switches fullscreen: the game's own keys take neither Alt nor Enter (a player
// holding Alt for the game who presses Enter means both for the game).
int sdl_bindings_alt_enter();
// 1 when Alt+F4 closes the window on Windows: the game's own keys take neither Alt nor F4 (a player
// holding a flipper who picks four players means the game). The close button always closes.
int sdl_bindings_alt_f4_closes();
void sdl_bindings_release();
uint8_t sdl_bindings_joystick();                    // held keys' joystick bits
uint8_t sdl_bindings_gamepad(SDL_Gamepad *gamepad); // its held bound buttons' joystick bits
