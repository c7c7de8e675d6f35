// video.cpp - the game's picture in the window. The plain path uploads the view's part of the
// frame buffer as it is (2 x 2 frame pixels per low-resolution pixel) and samples it nearest;
// the CRT path first halves it on the CPU, so that the shader's 35 fetches per fragment run on a
// quarter of the pixels. Both draw one quad into the picture rectangle, black around it.
#include "video.h"

#include <SDL3/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>

#include "amiga.h"
#include "game.h"
#include "settings.h"

namespace {

int32_t video_view[4]; // x, y, width, height in low-resolution pixels; width 0 until set
GLuint video_program, video_crt_program, video_vao, video_vbo, video_texture, video_crt_texture;
uint32_t video_crt_pixels[SDL_VIDEO_LORES_W * SDL_VIDEO_LORES_H];

// Position, then texture coordinate; the texture's first row is the top of the picture.
const float quad[16] = {-1, -1, 0, 1, 1, -1, 1, 1, -1, 1, 0, 0, 1, 1, 1, 0};

// The GL info log without its trailing line end.
void trimmed_log(char *log) {
    size_t n = std::strlen(log);
    while (n && (log[n - 1] == '\n' || log[n - 1] == '\r' || log[n - 1] == ' ')) log[--n] = 0;
}

GLuint compile(GLenum stage, const char *text, const char *prefix, const char *stage_name) {
    const char *pieces[2] = {"#version 330 core\n", text};
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 2, pieces, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char log[1024] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    trimmed_log(log);
    std::fprintf(stderr, "video: %s%s shader: %s\n", prefix, stage_name, log);
    glDeleteShader(shader);
    return 0;
}

// A program of the shared vertex shader and a fragment shader; 0 after its message. prefix names
// the shaders in messages ("" or "crt-lottes "), name the program.
GLuint build(const char *fragment, const char *prefix, const char *name) {
    GLuint vertex = compile(GL_VERTEX_SHADER, sdl_video_shaders.vertex, prefix, "vertex");
    if (!vertex) return 0;
    GLuint pixel = compile(GL_FRAGMENT_SHADER, fragment, prefix, "fragment");
    if (!pixel) {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, pixel);
    glLinkProgram(program);
    glDeleteShader(vertex); // flagged: they go with the program
    glDeleteShader(pixel);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    char log[1024] = "";
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    trimmed_log(log);
    std::fprintf(stderr, "video: %s link: %s\n", name, log);
    glDeleteProgram(program);
    return 0;
}

GLuint make_texture(int32_t width, int32_t height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    return texture;
}

// Pixels 0xAARRGGBB in host order.
void upload(GLuint texture, int32_t width, int32_t height, const uint32_t *pixels) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
}

} // namespace

int sdl_video_view(int32_t view[4]) {
    const int32_t *v = game_def.view;
    if (v[2] == 0) {
        static const int32_t whole[4] = {0, 17, 320, 256};
        std::memcpy(view, whole, sizeof whole);
    } else {
        view[0] = v[0] - 120, view[1] = v[1] - 25, view[2] = v[2], view[3] = v[3];
    }
    if (view[0] < 0 || view[1] < 0 || view[2] <= 0 || view[3] <= 0 || view[0] + view[2] > SDL_VIDEO_LORES_W ||
        view[1] + view[3] > SDL_VIDEO_LORES_H)
        return -1;
    std::memcpy(video_view, view, sizeof video_view);
    return 0;
}

int sdl_video_init() {
    int version = epoxy_gl_version(); // major * 10 + minor
    if (version < 33) {
        std::fprintf(stderr, "video: OpenGL 3.3 needed, the context has %d.%d\n", version / 10, version % 10);
        return -1;
    }
    while (glGetError() != GL_NO_ERROR) continue; // errors left by others are not ours to report

    video_program = build(sdl_video_shaders.plain, "", "frame");
    if (!video_program) return -1;
    video_crt_program = build(sdl_video_shaders.crt, "crt-lottes ", "crt-lottes");
    if (video_crt_program) {
        glUseProgram(video_crt_program);
        glUniform2f(glGetUniformLocation(video_crt_program, "SourceSize"), float(video_view[2]), float(video_view[3]));
        glUseProgram(0);
    } else {
        std::fprintf(stderr, "video: the setting crt draws the plain picture\n");
    }

    glGenVertexArrays(1, &video_vao);
    glBindVertexArray(video_vao);
    glGenBuffers(1, &video_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, video_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void *>(8));
    glBindVertexArray(0);

    video_texture = make_texture(2 * video_view[2], 2 * video_view[3]);
    video_crt_texture = make_texture(video_view[2], video_view[3]);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "video: the frame texture\n");
        return -1;
    }
    return 0;
}

int sdl_video_fit(int32_t drawable_width, int32_t drawable_height, SdlVideoRect *out) {
    const int64_t W = drawable_width, H = drawable_height, w = video_view[2], h = video_view[3];
    if (W <= 0 || H <= 0 || w <= 0) return -1;
    int64_t x, y, width, height;
    int forced = sdl_scale_forced();
    if (forced || sdl_setting(SDL_SETTING_SCALE) == 0) {
        int64_t k = W / w < H / h ? W / w : H / h;
        if (k < 1) k = 1;
        if (forced && k > forced) k = forced;
        width = k * w, height = k * h;
        x = (W - width) / 2, y = (H - height) / 2;
    } else if (w * H < h * W) { // wider than the view: bars left and right
        width = H * w / h, height = H;
        x = (W - width) / 2, y = 0;
    } else {
        width = W, height = W * h / w;
        x = 0, y = (H - height) / 2;
    }
    *out = {int32_t(x), int32_t(y),    int32_t(width), int32_t(height), int32_t(W),
            int32_t(H), video_view[0], video_view[1],  video_view[2],   video_view[3]};
    return 0;
}

int sdl_video_rect(SDL_Window *window, SdlVideoRect *out) {
    int width = 0, height = 0;
    if (!SDL_GetWindowSizeInPixels(window, &width, &height)) return -1;
    return sdl_video_fit(width, height, out);
}

void sdl_video_reduce(const uint32_t *frame, const int32_t view[4], uint32_t *out) {
    for (int32_t r = 0; r < view[3]; r++) {
        const uint32_t *top = frame + size_t(2 * (view[1] + r)) * AMIGA_FRAME_W + 2 * view[0];
        const uint32_t *bottom = top + AMIGA_FRAME_W;
        for (int32_t c = 0; c < view[2]; c++) {
            // The block's four pixels summed with red and blue in one word, green in another;
            // 4 x 255 + 2 still fits below the next channel.
            uint32_t a = top[2 * c], b = top[2 * c + 1], d = bottom[2 * c], e = bottom[2 * c + 1];
            uint32_t rb = (a & 0xFF00FF) + (b & 0xFF00FF) + (d & 0xFF00FF) + (e & 0xFF00FF) + 0x020002;
            uint32_t g = (a & 0xFF00) + (b & 0xFF00) + (d & 0xFF00) + (e & 0xFF00) + 0x200;
            *out++ = (rb >> 2 & 0xFF00FF) | (g >> 2 & 0xFF00);
        }
    }
}

void sdl_video_draw(SDL_Window *window, const AmigaPicture &picture) {
    SdlVideoRect rect;
    if (sdl_video_rect(window, &rect) < 0) return;
    bool crt = video_crt_program && sdl_setting(SDL_SETTING_CRT);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glViewport(0, 0, rect.drawable_width, rect.drawable_height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(rect.x, rect.drawable_height - rect.y - rect.height, rect.width, rect.height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glActiveTexture(GL_TEXTURE0);

    const int32_t *v = video_view;
    if (crt) {
        sdl_video_reduce(picture.pixels, v, video_crt_pixels);
        upload(video_crt_texture, v[2], v[3], video_crt_pixels);
    } else {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(AMIGA_FRAME_W));
        upload(video_texture, 2 * v[2], 2 * v[3], picture.pixels + size_t(2 * v[1]) * AMIGA_FRAME_W + 2 * v[0]);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    glUseProgram(crt ? video_crt_program : video_program);
    glBindVertexArray(video_vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glUseProgram(0);
}

void sdl_video_quit() {
    GLuint textures[2] = {video_texture, video_crt_texture};
    glDeleteTextures(2, textures);
    glDeleteBuffers(1, &video_vbo);
    glDeleteVertexArrays(1, &video_vao);
    glDeleteProgram(video_program);
    glDeleteProgram(video_crt_program);
    video_program = video_crt_program = video_vao = video_vbo = video_texture = video_crt_texture = 0;
}
