// icon.cpp - the window's icon as an SDL surface, from the table made of assets/icon.txt at
// build time.
#include "icon.h"

#include <SDL3/SDL.h>

#include <cstring>

SDL_Surface *sdl_icon_surface() {
    SDL_Surface *surface = SDL_CreateSurface(sdl_icon_width, sdl_icon_height, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    for (int y = 0; y < sdl_icon_height; y++)
        std::memcpy(static_cast<uint8_t *>(surface->pixels) + size_t(y) * size_t(surface->pitch),
                    sdl_icon_pixels + size_t(y) * size_t(sdl_icon_width), size_t(sdl_icon_width) * 4);
    return surface;
}
