// pad.h - game controllers as Amiga joysticks: opened when they appear (as gamepads when SDL
// knows their layout, else as plain joysticks), each given a port, and read once per frame.
#pragma once

#include <cstdint>

union SDL_Event;

// Starts SDL's gamepad subsystem when the game reads a joystick.
void sdl_pad_init();
// 1 when the event was a controller being added or removed (handled here), else 0.
int sdl_pad_event(const SDL_Event *event);
// The joystick bits of all controllers in a slot: 1 = Amiga port 2, 0 = Amiga port 1.
uint8_t sdl_pad_joystick(int slot);
// Closes the controllers at the end of the windowed run.
void sdl_pad_quit();
