// icon.h - the window's icon, drawn for this program (assets/icon.txt), as an SDL surface.
#pragma once

#include <cstdint>

struct SDL_Surface;

// The drawing, rows top first, each pixel 0xAARRGGBB.
extern const int sdl_icon_width, sdl_icon_height;
extern const uint32_t sdl_icon_pixels[];

// A new surface holding the icon, for SDL_SetWindowIcon; the caller destroys it. Null when SDL
// cannot make one.
SDL_Surface *sdl_icon_surface();
