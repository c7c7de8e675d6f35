// png.h - screenshots as PNG files: the machine's picture within a rectangle, written as 8-bit
// truecolour in stored deflate blocks, so that the writer is a straight copy and needs no
// compressor. All buffers are static and sized for the whole frame.
#pragma once

#include <cstdint>

struct AmigaPicture;

// A rectangle in low-resolution picture coordinates: pixel (x + c, y + r) of the picture is
// denise_capture at (x + c, y + r - 17).
struct SdlRect {
    int x, y, width, height;
};

inline constexpr int SDL_PNG_MAX_WIDTH = 335;  // the frame buffer in low-resolution pixels
inline constexpr int SDL_PNG_MAX_HEIGHT = 288;

// Writes the picture within `rect` to `path` through the one writer (sdl_file_replace), replacing
// a regular file there. Null, or why not: the rectangle is empty or larger than the frame, or the
// writer's reason.
const char *sdl_png_write(const char *path, const AmigaPicture &picture, const SdlRect &rect);
// Writes pixels (rows top first, each 0xAARRGGBB) as 8-bit truecolour with alpha; null, or why
// not (the picture is empty or holds more bytes than a frame, or the writer's reason).
const char *sdl_png_write_pixels(const char *path, const uint32_t *pixels, int width, int height);
