// pad.cpp - the connected controllers. The first goes to Amiga port 2; a game that reads two
// joysticks gives the next one port 1, in place of the mouse; any further controller also drives
// port 2. A stick counts once it is pushed half way.
#include "pad.h"

#include <SDL3/SDL.h>

#include <cstdio>

#include "bindings.h"
#include "game.h"

namespace {

// One open controller. The entry owns its handle: exactly one of the two pointers is set, and
// close_pad() must run before the entry is dropped.
struct Pad {
    SDL_JoystickID id;
    SDL_Gamepad *gamepad; // one of the two is open
    SDL_Joystick *joystick;
    int slot; // 1 = port 2, 0 = port 1
};

// The first pad_count entries are in use, out of pad_room allocated. Their order means nothing,
// since a removal moves the last entry into the gap.
Pad *pads;
int pad_count, pad_room;

constexpr uint8_t JOY_UP = 0x01, JOY_DOWN = 0x02, JOY_LEFT = 0x04, JOY_RIGHT = 0x08, JOY_FIRE = 0x10;

bool slot_taken(int slot) {
    for (int i = 0; i < pad_count; i++)
        if (pads[i].slot == slot) return true;
    return false;
}

// Looks only at pads already in the table. With two joysticks, three pads in turn get slots 1, 0
// and 1; with one, each gets 1.
int choose_slot() {
    if (!slot_taken(1)) return 1;
    if (game_def.joysticks >= 2 && !slot_taken(0)) return 0;
    return 1;
}

void close_pad(const Pad &p) {
    if (p.gamepad) SDL_CloseGamepad(p.gamepad);
    if (p.joystick) SDL_CloseJoystick(p.joystick);
}

int find(SDL_JoystickID id) {
    for (int i = 0; i < pad_count; i++)
        if (pads[i].id == id) return i;
    return -1;
}

// Opens the device and enters it in the table. A known id is ignored, and a failure at any step
// leaves the table as it was.
void added(SDL_JoystickID id) {
    if (find(id) >= 0) return;
    Pad p = {id, nullptr, nullptr, 0};
    if (SDL_IsGamepad(id))
        p.gamepad = SDL_OpenGamepad(id);
    else
        p.joystick = SDL_OpenJoystick(id);
    if (!p.gamepad && !p.joystick) {
        std::fprintf(stderr, "controller %u: %s\n", unsigned(id), SDL_GetError());
        return;
    }
    // Room goes 0, 4, 8, 16. The result is held in its own pointer because a failed realloc leaves
    // the old array valid and still in use.
    if (pad_count == pad_room) {
        int room = pad_room ? 2 * pad_room : 4;
        auto *grown = static_cast<Pad *>(SDL_realloc(pads, sizeof(Pad) * size_t(room)));
        if (!grown) {
            close_pad(p);
            return;
        }
        pads = grown;
        pad_room = room;
    }
    // The slot must be chosen before the pad is counted, or its initial slot 0 would make port 1
    // look taken.
    p.slot = choose_slot();
    pads[pad_count++] = p;
    const char *name = p.gamepad ? SDL_GetGamepadName(p.gamepad) : SDL_GetJoystickName(p.joystick);
    // Slot 1 prints as player 1 in port 2, slot 0 as player 2 in port 1.
    std::printf("controller: %s (%s), player %d in port %d\n", name ? name : "unnamed",
                p.gamepad ? "gamepad" : "joystick", 2 - p.slot, p.slot + 1);
    std::fflush(stdout);
}

// An id that was never entered, such as a device that failed to open, is ignored. The pads that
// stay keep their slots; a freed one waits for the next pad added.
void removed(SDL_JoystickID id) {
    int i = find(id);
    if (i < 0) return;
    close_pad(pads[i]);
    pads[i] = pads[--pad_count];
}

// Axes run from -32768 to 32767, with negative y up: (-20000, 5000) gives JOY_LEFT alone, and a
// diagonal sets two bits.
uint8_t stick(int x, int y) {
    uint8_t bits = 0;
    if (x < -16383) bits |= JOY_LEFT;
    if (x >= 16383) bits |= JOY_RIGHT;
    if (y < -16383) bits |= JOY_UP;
    if (y >= 16383) bits |= JOY_DOWN;
    return bits;
}

// Stick and d-pad are ORed, so opposite directions can both be set.
uint8_t gamepad_bits(SDL_Gamepad *g) {
    uint8_t bits = stick(SDL_GetGamepadAxis(g, SDL_GAMEPAD_AXIS_LEFTX), SDL_GetGamepadAxis(g, SDL_GAMEPAD_AXIS_LEFTY));
    if (SDL_GetGamepadButton(g, SDL_GAMEPAD_BUTTON_DPAD_UP)) bits |= JOY_UP;
    if (SDL_GetGamepadButton(g, SDL_GAMEPAD_BUTTON_DPAD_DOWN)) bits |= JOY_DOWN;
    if (SDL_GetGamepadButton(g, SDL_GAMEPAD_BUTTON_DPAD_LEFT)) bits |= JOY_LEFT;
    if (SDL_GetGamepadButton(g, SDL_GAMEPAD_BUTTON_DPAD_RIGHT)) bits |= JOY_RIGHT;
    return bits | sdl_bindings_gamepad(g);
}

// Without a known layout: the first two axes, the first hat, and any button fires.
uint8_t joystick_bits(SDL_Joystick *j) {
    uint8_t bits = 0;
    if (SDL_GetNumJoystickAxes(j) >= 2) bits |= stick(SDL_GetJoystickAxis(j, 0), SDL_GetJoystickAxis(j, 1));
    if (SDL_GetNumJoystickHats(j) >= 1) {
        // A hat is a bit mask, so a diagonal such as right-up sets two directions.
        uint8_t hat = SDL_GetJoystickHat(j, 0);
        if (hat & SDL_HAT_UP) bits |= JOY_UP;
        if (hat & SDL_HAT_RIGHT) bits |= JOY_RIGHT;
        if (hat & SDL_HAT_DOWN) bits |= JOY_DOWN;
        if (hat & SDL_HAT_LEFT) bits |= JOY_LEFT;
    }
    int buttons = SDL_GetNumJoystickButtons(j);
    for (int b = 0; b < buttons; b++)
        if (SDL_GetJoystickButton(j, b)) bits |= JOY_FIRE;
    return bits;
}

} // namespace

// The gamepad subsystem brings up SDL's joystick subsystem too, whose events drive the table. A
// failure is only reported.
void sdl_pad_init() {
    if (game_def.joysticks && !SDL_InitSubSystem(SDL_INIT_GAMEPAD))
        std::fprintf(stderr, "SDL_InitSubSystem(gamepad): %s\n", SDL_GetError());
}

// Returns 1 when the event was a controller's and has been dealt with, 0 to leave it to the
// caller.
int sdl_pad_event(const SDL_Event *event) {
    if (!game_def.joysticks) return 0;
    switch (event->type) {
    case SDL_EVENT_JOYSTICK_ADDED:
        added(event->jdevice.which);
        return 1;
    case SDL_EVENT_JOYSTICK_REMOVED:
        removed(event->jdevice.which);
        return 1;
    case SDL_EVENT_GAMEPAD_ADDED: // the device's joystick event, which always comes too, does the work
    case SDL_EVENT_GAMEPAD_REMOVED:
        return 1;
    default:
        return 0;
    }
}

// Merges every pad on the slot, so either of two sharing it can steer; an empty slot reads 0.
uint8_t sdl_pad_joystick(int slot) {
    uint8_t bits = 0;
    for (int i = 0; i < pad_count; i++)
        if (pads[i].slot == slot)
            bits |= pads[i].gamepad ? gamepad_bits(pads[i].gamepad) : joystick_bits(pads[i].joystick);
    return bits;
}

// Handles are closed while the array still exists; the zeroed counts leave an empty table that can
// be filled again.
void sdl_pad_quit() {
    for (int i = 0; i < pad_count; i++) close_pad(pads[i]);
    SDL_free(pads);
    pads = nullptr;
    pad_count = pad_room = 0;
}
