// video.h - the game's picture in the window: the view cut out of the machine's frame buffer,
// scaled by whole multiples or to fit, drawn with OpenGL 3.3 plain (nearest neighbour) or through
// the CRT shader; and where the picture lies, for the mouse.
#pragma once

#include <cstdint>

struct AmigaPicture;
struct SDL_Window;

// The frame buffer in low-resolution pixels: each covers 2 x 2 frame-buffer pixels.
inline constexpr int32_t SDL_VIDEO_LORES_W = 335, SDL_VIDEO_LORES_H = 288;

// Where the picture lies in the drawable (pixels, origin top left), the drawable's size and the
// view rectangle in low-resolution pixels of the frame buffer.
struct SdlVideoRect {
    int32_t x, y, width, height;
    int32_t drawable_width, drawable_height;
    int32_t view_x, view_y, view_width, view_height;
};

// Fills view (x, y, width, height) with the game's view in low-resolution pixels of the frame
// buffer, and remembers it for the functions below; -1 when it does not lie inside the frame
// buffer (view is filled all the same).
int sdl_video_view(int32_t view[4]);
// With the window's GL context current: the GL functions, programs, buffers and textures. Prints
// its messages and returns -1 on failure; a CRT shader that does not build only prints.
int sdl_video_init();
// The picture rectangle for the window's present size; -1 when the size is unknown or empty.
int sdl_video_rect(SDL_Window *window, SdlVideoRect *out);
// The same for a drawable of the given size: forced scale, then the "scale" setting.
int sdl_video_fit(int32_t drawable_width, int32_t drawable_height, SdlVideoRect *out);
// One picture into the window's default framebuffer; the caller swaps.
void sdl_video_draw(SDL_Window *window, const AmigaPicture &picture);
void sdl_video_quit();

// The CRT path's input: the view of frame (rows of AMIGA_FRAME_W pixels) reduced to one pixel per
// 2 x 2 block, each of blue, green and red the rounded mean, the top byte 0.
void sdl_video_reduce(const uint32_t *frame, const int32_t view[4], uint32_t *out);

// The shader texts, without their "#version" line.
struct SdlVideoShaders {
    const char *vertex; // position (attribute 0) and texture coordinate (attribute 1) through
    const char *plain;  // the texture's colour, opaque
    const char *crt;    // the CRT picture of the texture; uniform SourceSize is its size
};
extern const SdlVideoShaders sdl_video_shaders;
