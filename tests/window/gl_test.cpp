// gl_test.cpp - the picture drawn with a real OpenGL 3.3 core context: an Xvfb server that the
// test starts on a display number it chooses, Mesa's GL, an SDL window whose back buffer is read
// back after each draw. The plain program must show exactly the frame buffer's pixels, nearest
// sampled, at whole and free scales; the CRT program must show a curved tube with scanlines.
// Skipped, with the reason, only when Xvfb cannot start.
#include <SDL3/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "amiga.h"
#include "settings.h"
#include "video.h"
#include "xvfb.h"

namespace {

Machine machine;

class Picture : public testing::Test {
protected:
    static inline Xvfb xvfb;
    static inline std::string failure;
    static inline SDL_Window *window;
    static inline SDL_GLContext context;
    static inline std::string init_messages;
    static inline int32_t view[4];

    static void SetUpTestSuite() {
        std::string display = xvfb_start(&xvfb);
        if (display.empty()) return;
        setenv("DISPLAY", display.c_str(), 1);
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11");
        if (!SDL_Init(SDL_INIT_VIDEO)) {
            failure = std::string("SDL_Init: ") + SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("window_gl_test", 700, 600, SDL_WINDOW_OPENGL);
        if (!window) {
            failure = std::string("SDL_CreateWindow: ") + SDL_GetError();
            return;
        }
        context = SDL_GL_CreateContext(window);
        if (!context || !SDL_GL_MakeCurrent(window, context)) {
            failure = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
            return;
        }
        if (sdl_video_view(view) < 0) {
            failure = "sdl_video_view refused the game's view";
            return;
        }
        testing::internal::CaptureStderr();
        int result = sdl_video_init();
        init_messages = testing::internal::GetCapturedStderr();
        if (result < 0) failure = "sdl_video_init: " + init_messages;
    }

    static void TearDownTestSuite() {
        if (context) {
            sdl_video_quit();
            SDL_GL_DestroyContext(context);
        }
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        xvfb_stop(&xvfb);
    }

    void SetUp() override {
        if (!xvfb.no_server.empty()) GTEST_SKIP() << "no X server for the GL test: " << xvfb.no_server;
        ASSERT_EQ(failure, "");
        sdl_scale_force(0);
        sdl_setting_override(SDL_SETTING_CRT, 0);
    }

    static void resize(int width, int height) {
        SDL_SetWindowSize(window, width, height);
        SDL_SyncWindow(window);
        SDL_PumpEvents();
        SDL_GL_SwapWindow(window); // the driver takes the new size at the next frame, as in the loop
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window, &w, &h);
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
    }

    // The back buffer after one draw, rows top first, 0x00RRGGBB.
    static std::vector<uint32_t> draw(int width, int height) {
        sdl_video_draw(window, denise_picture(&machine));
        std::vector<uint32_t> pixels(size_t(width) * size_t(height)), top_first(pixels.size());
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                top_first[size_t(y) * size_t(width) + size_t(x)] =
                    pixels[size_t(height - 1 - y) * size_t(width) + size_t(x)] & 0xFFFFFF;
        SDL_GL_SwapWindow(window);
        return top_first;
    }
};

// Nearest sampling of `size` texels over `span` pixels: the texel under pixel i's centre, and
// whether that centre lies exactly on a texel boundary, where either neighbour is right.
struct Sample {
    int32_t texel;
    bool tie;
};

Sample nearest(int32_t i, int32_t size, int32_t span) {
    int64_t numerator = int64_t(2 * i + 1) * size, denominator = 2 * int64_t(span);
    return {int32_t(numerator / denominator), numerator % denominator == 0};
}

} // namespace

TEST_F(Picture, PlainShowsTheFrameBufferPixels) {
    EXPECT_EQ(init_messages, "") << "both programs build";
    // Every frame pixel differs from its neighbours; the top byte is not the picture's.
    for (uint32_t row = 0; row < AMIGA_FRAME_H; row++)
        for (uint32_t column = 0; column < AMIGA_FRAME_W; column++)
            machine.frame[row * AMIGA_FRAME_W + column] =
                0xA5000000 | ((column * 0x010307 + row * 0x070301) & 0xFFFFFF);
    struct Case {
        int forced, scale; // scale: 0 integer, 1 float
        int width, height;
    };
    const Case cases[] = {
        {0, 0, 700, 600},  // 2: one frame pixel per window pixel
        {0, 0, 1000, 800}, // 3
        {1, 0, 1000, 800}, // forced to 1: one frame pixel of each 2 x 2
        {0, 1, 1000, 700}, // float, bars left and right
        {0, 1, 500, 600},  // float, bars above and below
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "forced " << c.forced << ", scale " << c.scale << ", " << c.width << "x"
                                        << c.height);
        sdl_scale_force(c.forced);
        sdl_setting_override(SDL_SETTING_SCALE, c.scale);
        resize(c.width, c.height);
        SdlVideoRect r, fitted;
        ASSERT_EQ(sdl_video_rect(window, &r), 0);
        ASSERT_EQ(sdl_video_fit(c.width, c.height, &fitted), 0);
        EXPECT_EQ(std::memcmp(&r, &fitted, sizeof r), 0);
        std::vector<uint32_t> shown = draw(c.width, c.height);
        int wrong = 0;
        for (int y = 0; y < c.height && wrong < 5; y++)
            for (int x = 0; x < c.width && wrong < 5; x++) {
                uint32_t got = shown[size_t(y) * size_t(c.width) + size_t(x)];
                bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                std::vector<uint32_t> allowed = {0};
                if (inside) {
                    Sample sx = nearest(x - r.x, 2 * view[2], r.width), sy = nearest(y - r.y, 2 * view[3], r.height);
                    allowed.clear();
                    for (int dy = 0; dy <= sy.tie; dy++)
                        for (int dx = 0; dx <= sx.tie; dx++)
                            allowed.push_back(machine.frame[uint32_t(2 * view[1] + sy.texel - dy) * AMIGA_FRAME_W +
                                                            uint32_t(2 * view[0] + sx.texel - dx)] &
                                              0xFFFFFF);
                }
                if (std::find(allowed.begin(), allowed.end(), got) == allowed.end()) {
                    ADD_FAILURE() << "pixel " << x << "," << y << (inside ? " inside" : " outside") << ": 0x"
                                  << std::hex << got << ", expected 0x" << allowed[0];
                    wrong++;
                }
            }
    }
}

TEST_F(Picture, CrtShowsACurvedTubeWithScanlines) {
    std::fill(std::begin(machine.frame), std::end(machine.frame), 0x808080u);
    sdl_setting_override(SDL_SETTING_SCALE, 0);
    sdl_setting_override(SDL_SETTING_CRT, 1);
    const int W = 966, H = 768; // 3 x the view: the picture fills the window
    resize(W, H);
    std::vector<uint32_t> shown = draw(W, H);
    auto channel = [&](int x, int y, int shift) { return int(shown[size_t(y) * W + size_t(x)] >> shift & 0xFF); };

    // The curved corners lie outside the tube.
    for (auto [x, y] : {std::pair{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}, {2, 3}})
        for (int shift : {0, 8, 16}) EXPECT_LT(channel(x, y, shift), 8) << "corner " << x << "," << y;

    // Row means over a stretch of whole mask triads in the middle: scanlines three rows apart.
    std::vector<double> rows;
    double sum[3] = {0, 0, 0};
    for (int y = H / 2 - 15; y < H / 2 + 15; y++) {
        double row = 0;
        for (int x = W / 2 - 60; x < W / 2 + 60; x++)
            for (int c = 0; c < 3; c++) {
                row += channel(x, y, 8 * c);
                sum[c] += channel(x, y, 8 * c);
            }
        rows.push_back(row / 360);
    }
    double brightest = *std::max_element(rows.begin(), rows.end()),
           darkest = *std::min_element(rows.begin(), rows.end());
    EXPECT_GT(darkest, 40) << "grey shows";
    EXPECT_GT(brightest / darkest, 1.1) << "scanlines";
    for (size_t i = 0; i + 3 < rows.size(); i++) EXPECT_NEAR(rows[i + 3], rows[i], 0.05 * rows[i]) << "row " << i;
    // The mask tints stripes, but grey stays grey on average.
    EXPECT_NEAR(sum[0], sum[1], 0.1 * sum[1]);
    EXPECT_NEAR(sum[2], sum[1], 0.1 * sum[1]);
    // Along a row the mask repeats every six pixels.
    int y = H / 2;
    for (int x = W / 2 - 30; x < W / 2 + 30; x++) EXPECT_NEAR(channel(x + 6, y, 16), channel(x, y, 16), 6) << x;
    EXPECT_GT(std::abs(channel(W / 2, y, 16) - channel(W / 2 + 2, y, 16)) +
                  std::abs(channel(W / 2 + 2, y, 16) - channel(W / 2 + 4, y, 16)),
              20)
        << "red differs across the triad";

    sdl_setting_override(SDL_SETTING_CRT, 0);
    shown = draw(W, H);
    EXPECT_EQ(shown[0], 0x808080u) << "the setting off: plain again, to the corners";
}
