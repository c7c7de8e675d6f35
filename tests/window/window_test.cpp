// window_test.cpp - the window's modules that need no display, with the game's own definition
// (keyboard only, two commands): the stereo crossfeed's response, continuity, reset and clamping;
// the picture rectangle for forced, integer and float scaling; the CRT path's 2 x 2 reduction; key
// bindings read from and written to settings.ini, with the host's own commands; names; the icon;
// and the loop's clock: frames due before each picture, and the watch on slow pictures.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <vector>

#include "amiga.h"
#include "bindings.h"
#include "bindings_table.h"
#include "disks/disk_image.h"
#include "game.h"
#include "icon.h"
#include "pace.h"
#include "settings.h"
#include "stereo.h"
#include "video.h"

namespace {

using Frames = std::vector<int16_t>; // interleaved left, right

Frames constant(uint32_t count, int16_t left, int16_t right) {
    Frames f(2 * count);
    for (uint32_t i = 0; i < count; i++) f[2 * i] = left, f[2 * i + 1] = right;
    return f;
}

// Mixes frames in pieces of at most `piece` frames, as the window loop hands them over.
Frames mix(const Frames &in, uint32_t piece, int modern = 1) {
    Frames out;
    for (size_t i = 0; i < in.size() / 2; i += piece) {
        uint32_t n = uint32_t(std::min<size_t>(piece, in.size() / 2 - i));
        const int16_t *p = sdl_stereo_mix(&in[2 * i], n, modern);
        out.insert(out.end(), p, p + 2 * n);
    }
    return out;
}

void start_from_silence() { sdl_stereo_mix(nullptr, 0, 0); }

} // namespace

TEST(Stereo, LeftAloneSettlesAtTheCrossfeedsLevels) {
    start_from_silence();
    Frames out = mix(constant(48000, 32767, 0), 4096);
    // The direct side starts near the high boost's full gain and falls; the crossed side rises.
    EXPECT_EQ(out[0], int16_t(0.9721383503893737 * 32767 * 0.812005663461717));
    EXPECT_EQ(out[1], int16_t(0.040252368159273924 * 32767 * 0.812005663461717));
    for (size_t i = 1; i < 200; i++) {
        EXPECT_LE(out[2 * i], out[2 * i - 2]) << "frame " << i;
        EXPECT_GE(out[2 * i + 1], out[2 * i - 1]) << "frame " << i;
    }
    EXPECT_NEAR(out[out.size() - 2] / 32767.0, 0.627, 0.001);
    EXPECT_NEAR(out[out.size() - 1] / 32767.0, 0.373, 0.001);
}

TEST(Stereo, PiecesJoinWithoutAStep) {
    std::mt19937 random(7);
    Frames in(2 * 6000);
    for (int16_t &s : in) s = int16_t(random());
    start_from_silence();
    Frames whole = mix(in, 4096);
    start_from_silence();
    EXPECT_EQ(mix(in, 333), whole);
}

TEST(Stereo, OriginalPassesTheInputAndRestartsTheFilter) {
    Frames in = constant(100, 12000, -5000);
    start_from_silence();
    Frames first = mix(in, 100);
    mix(constant(1000, -32768, 32767), 1000); // the filter now holds something else
    const int16_t *same = sdl_stereo_mix(in.data(), 100, 0);
    EXPECT_EQ(same, in.data());
    EXPECT_EQ(Frames(same, same + 200), constant(100, 12000, -5000));
    EXPECT_EQ(mix(in, 100), first) << "modern again starts from silence";
}

TEST(Stereo, OverflowIsClamped) {
    // A square wave of 400 frames per half period. In phase the sides' sum never leaves the range;
    // in opposite phase, the high boost's overshoot on one side meets the other side's crossed copy
    // of the same sign, well beyond full scale.
    Frames in_phase(2 * 4000), opposite(2 * 4000);
    for (size_t i = 0; i < 4000; i++) {
        int16_t v = (i / 400) % 2 ? -32768 : 32767;
        in_phase[2 * i] = in_phase[2 * i + 1] = v;
        opposite[2 * i] = v, opposite[2 * i + 1] = int16_t(-1 - v);
    }
    start_from_silence();
    Frames out = mix(in_phase, 4000);
    int16_t low = *std::min_element(out.begin(), out.end()), high = *std::max_element(out.begin(), out.end());
    EXPECT_GT(high, 32000);
    EXPECT_LT(low, -32000);
    start_from_silence();
    out = mix(opposite, 4000);
    EXPECT_GT(std::count(out.begin(), out.end(), int16_t(32767)), 10);
    EXPECT_GT(std::count(out.begin(), out.end(), int16_t(-32768)), 10);
    // The clamped frames keep their sign: no wrap-around to the other end of the range.
    for (size_t i = 0; i < 4000; i++) {
        EXPECT_EQ(out[2 * i] > 0, opposite[2 * i] > 0) << "frame " << i;
        EXPECT_EQ(out[2 * i + 1] > 0, opposite[2 * i + 1] > 0) << "frame " << i;
    }
}

TEST(VideoView, TheGamesViewInLowResolutionPixels) {
    int32_t view[4];
    ASSERT_EQ(sdl_video_view(view), 0);
    EXPECT_EQ(std::vector<int32_t>(view, view + 4), (std::vector<int32_t>{9, 19, 322, 256}));
}

TEST(VideoView, PictureRectangle) {
    int32_t view[4];
    ASSERT_EQ(sdl_video_view(view), 0);
    struct Case {
        int forced, scale; // scale: 0 integer, 1 float
        int32_t W, H;
        int32_t x, y, width, height;
    };
    const Case cases[] = {
        {0, 0, 1000, 800, 17, 16, 966, 768},      // integer: 3 fits both ways
        {0, 0, 966, 1500, 0, 366, 966, 768},      // the narrower side decides
        {0, 0, 300, 200, -11, -28, 322, 256},     // smaller than the view: multiple 1, cropped
        {5, 1, 966, 768, 0, 0, 966, 768},         // forced 5, room for 3: float is overridden
        {5, 1, 1288, 1024, 0, 0, 1288, 1024},     // room for 4
        {5, 0, 1610, 1280, 0, 0, 1610, 1280},     // room for 5
        {5, 0, 3000, 3000, 695, 860, 1610, 1280}, // room for 9, never more than 5
        {2, 0, 100, 100, -111, -78, 322, 256},    // forced 2, no room even for 1
        {0, 1, 644, 512, 0, 0, 644, 512},         // float, the view's shape: fills it
        {0, 1, 1000, 512, 178, 0, 644, 512},      // wider: bars left and right
        {0, 1, 644, 600, 0, 44, 644, 512},        // taller: bars above and below
        {0, 1, 1001, 640, 98, 0, 805, 640},       // 640 * 322 / 256 = 805.0
        {0, 1, 1000, 700, 60, 0, 880, 700},       // 880.47 cut to 880
        {0, 1, 100, 50, 19, 0, 62, 50},           // 62.89 cut to 62
    };
    for (const Case &c : cases) {
        sdl_scale_force(c.forced);
        sdl_setting_override(SDL_SETTING_SCALE, c.scale);
        SdlVideoRect r;
        ASSERT_EQ(sdl_video_fit(c.W, c.H, &r), 0);
        EXPECT_EQ(std::vector<int32_t>({r.x, r.y, r.width, r.height}),
                  std::vector<int32_t>({c.x, c.y, c.width, c.height}))
            << "forced " << c.forced << ", scale " << c.scale << ", " << c.W << "x" << c.H;
        EXPECT_EQ(std::vector<int32_t>(
                      {r.drawable_width, r.drawable_height, r.view_x, r.view_y, r.view_width, r.view_height}),
                  std::vector<int32_t>({c.W, c.H, 9, 19, 322, 256}));
    }
    SdlVideoRect r;
    EXPECT_EQ(sdl_video_fit(0, 600, &r), -1);
    EXPECT_EQ(sdl_video_fit(800, -1, &r), -1);
    sdl_scale_force(0);
}

TEST(VideoReduce, BlocksAveragedPerChannelWithRounding) {
    std::vector<uint32_t> frame(AMIGA_FRAME_W * AMIGA_FRAME_H);
    std::mt19937 random(3);
    for (uint32_t &p : frame) p = random(); // the top byte too: it must not leak into the result
    const int32_t view[4] = {9, 19, 322, 256};
    // Blocks whose sums sit on each side of a rounding step, at the view's first pixel.
    struct Block {
        uint32_t a, b, c, d, mean;
    };
    const Block blocks[] = {
        {0x000000, 0x000001, 0x000001, 0x000000, 0x000001},     // 2 / 4 rounds up
        {0x000001, 0x000000, 0x000000, 0x000000, 0x000000},     // 1 / 4 rounds down
        {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFEFEFE, 0xFFFFFF},     // 1019 / 4 rounds up, nothing carries
        {0xFF00FF00, 0x00FF00FF, 0x7F0000, 0x000080, 0x604060}, // 382, 255, 383
        {0x030303, 0x000000, 0x000000, 0x000000, 0x010101},     // 3 / 4
    };
    std::vector<uint32_t> out(322 * 256);
    for (const Block &k : blocks) {
        uint32_t *top = &frame[size_t(2 * view[1]) * AMIGA_FRAME_W + 2 * view[0]];
        top[0] = k.a, top[1] = k.b, top[AMIGA_FRAME_W] = k.c, top[AMIGA_FRAME_W + 1] = k.d;
        sdl_video_reduce(frame.data(), view, out.data());
        EXPECT_EQ(out[0], k.mean) << std::hex << k.a << " " << k.b << " " << k.c << " " << k.d;
    }
    // Everywhere else, against the sum taken channel by channel.
    for (int32_t r = 0; r < 256; r++)
        for (int32_t c = 0; c < 322; c++) {
            const uint32_t *p = &frame[size_t(2 * (view[1] + r)) * AMIGA_FRAME_W + 2 * (view[0] + c)];
            uint32_t expected = 0;
            for (int shift : {0, 8, 16}) {
                uint32_t sum = (p[0] >> shift & 0xFF) + (p[1] >> shift & 0xFF) + (p[AMIGA_FRAME_W] >> shift & 0xFF) +
                               (p[AMIGA_FRAME_W + 1] >> shift & 0xFF);
                expected |= (sum + 2) / 4 << shift;
            }
            ASSERT_EQ(out[size_t(r) * 322 + c], expected) << "row " << r << ", column " << c;
        }
}

namespace {

// Loads a settings file of the given text and applies the bindings; what they printed.
std::string apply_settings(const TempFolder &dir, const std::string &text) {
    std::ofstream(dir / "settings.ini") << text;
    EXPECT_EQ(sdl_settings_load((dir / "settings.ini").c_str()), 0);
    testing::internal::CaptureStderr();
    sdl_bindings_apply();
    return testing::internal::GetCapturedStderr();
}

constexpr int HIRES = 6, LOWRES = 7, FULLSCREEN = 8, QUICK_SAVE = 9, QUICK_LOAD = 10, REWIND = 11,
              FAST_FORWARD = 12, PAUSE_GAME = 13, FRAME_ADVANCE = 14;
constexpr int HOME = 74, END = 77, INSERT = 73, PAGE_UP = 75, PAGE_DOWN = 78, LEFT_BRACKET = 47, RIGHT_BRACKET = 48,
              PAUSE = 72, BACKSLASH = 49;
// The host's rewind, fast-forward, pause and advance keys, after the others.
const std::vector<Bound> PLAY_KEYS = {
    {LEFT_BRACKET, REWIND}, {RIGHT_BRACKET, FAST_FORWARD}, {PAUSE, PAUSE_GAME}, {BACKSLASH, FRAME_ADVANCE}};
std::vector<Bound> with_play_keys(std::vector<Bound> rows) {
    rows.insert(rows.end(), PLAY_KEYS.begin(), PLAY_KEYS.end());
    return rows;
}
const std::vector<Bound> DEFAULTS = with_play_keys(
    {{HOME, HIRES}, {END, LOWRES}, {INSERT, FULLSCREEN}, {PAGE_UP, QUICK_SAVE}, {PAGE_DOWN, QUICK_LOAD}});

} // namespace

TEST(Bindings, TheGamesDefaultsAndActions) {
    // Before anything is applied, the defaults: keyboard only, the commands' own keys, then the
    // host's commands on keys the game leaves free.
    EXPECT_EQ(table(), DEFAULTS);
    EXPECT_EQ(sdl_menu_key(), SDL_SCANCODE_F11);
    EXPECT_EQ(sdl_commands_first(), 6) << "no joystick: only the commands are listed";
    EXPECT_EQ(sdl_commands_end(), 15);
    EXPECT_STREQ(sdl_command_label(HIRES), "Switch to hires");
    EXPECT_STREQ(sdl_command_label(2), "Joystick left");
    EXPECT_STREQ(sdl_command_label(FULLSCREEN), "Toggle fullscreen");
    EXPECT_STREQ(sdl_command_label(QUICK_SAVE), "Quick save");
    EXPECT_STREQ(sdl_command_label(QUICK_LOAD), "Quick load");
    EXPECT_STREQ(sdl_command_label(FRAME_ADVANCE), "Advance one frame");
    EXPECT_EQ(sdl_command_label(15), nullptr);
    EXPECT_EQ(sdl_command_label(-1), nullptr);
    EXPECT_EQ(sdl_command_pad(5), 1);
    EXPECT_EQ(sdl_command_pad(HIRES), 0);
    EXPECT_EQ(sdl_bindings_amiga_key(HOME), 0x5F);
    EXPECT_EQ(sdl_bindings_amiga_key(END), 0x46);
    EXPECT_EQ(sdl_bindings_amiga_key(SDL_SCANCODE_UP), -1);
    EXPECT_EQ(sdl_bindings_amiga_key(INSERT), -1) << "a host command gives the game no key";
    EXPECT_EQ(sdl_bindings_host_command(INSERT), SDL_HOST_FULLSCREEN);
    EXPECT_EQ(sdl_bindings_host_command(PAGE_UP), SDL_HOST_QUICK_SAVE);
    EXPECT_EQ(sdl_bindings_host_command(PAGE_DOWN), SDL_HOST_QUICK_LOAD);
    EXPECT_EQ(sdl_bindings_host_command(LEFT_BRACKET), SDL_HOST_REWIND);
    EXPECT_EQ(sdl_bindings_host_command(PAUSE), SDL_HOST_PAUSE);
    EXPECT_EQ(sdl_bindings_host_command(HOME), -1);
    EXPECT_EQ(sdl_bindings_host_command(0), -1);
    EXPECT_EQ(sdl_bindings_host_key(SDL_HOST_QUICK_LOAD), PAGE_DOWN);
    EXPECT_EQ(sdl_bindings_key(INSERT, 1), 0);
    // The host's defaults take nothing the game uses: its keys, its commands', the menu's, F12.
    for (int32_t key : {INSERT, PAGE_UP, PAGE_DOWN, LEFT_BRACKET, RIGHT_BRACKET, PAUSE, BACKSLASH}) {
        for (uint32_t i = 0; i < game_def.key_count; i++) EXPECT_NE(game_def.keys[i].host_scancode, key);
        for (uint32_t i = 0; i < game_def.command_count; i++) {
            EXPECT_NE(game_def.commands[i].key1, key);
            EXPECT_NE(game_def.commands[i].key2, key);
        }
        EXPECT_NE(sdl_menu_key(), key);
        EXPECT_NE(key, SDL_SCANCODE_F12);
    }
    EXPECT_EQ(sdl_bindings_key(HOME, 1), 0) << "a command is a key press, not a held joystick bit";
    EXPECT_EQ(sdl_bindings_joystick(), 0);
    EXPECT_EQ(sdl_bindings_get(int(DEFAULTS.size())), nullptr);
    EXPECT_EQ(sdl_bindings_get(-1), nullptr);
}

TEST(Bindings, LoadingTheStoredKeyboardTable) {
    TempFolder dir;
    struct Case {
        const char *file; // settings.ini
        std::vector<Bound> rows;
        const char *printed;
    };
    const Case cases[] = {
        {"", DEFAULTS, ""},
        {"bind=\n", {}, ""},
        {"bind=75:lowres\n", {{75, LOWRES}}, ""},
        {"bind=  75:hires   76:lowres  \n", {{75, HIRES}, {76, LOWRES}}, ""},
        {"bind=0000000000000000000000000000075:hires\n", {{75, HIRES}}, ""}, // a 31-character key
        {"bind=75:hires 82:joy_up\n",
         with_play_keys({{75, HIRES}, {HOME, HIRES}, {END, LOWRES}, {INSERT, FULLSCREEN}, {PAGE_DOWN, QUICK_LOAD}}),
         "settings.ini: ignoring bind=75:hires 82:joy_up\n"}, // no joystick in this game; Page Up taken
        {"bind=74:lowres 74:hires\n",
         with_play_keys({{HOME, LOWRES}, {END, LOWRES}, {INSERT, FULLSCREEN}, {PAGE_UP, QUICK_SAVE}, {PAGE_DOWN, QUICK_LOAD}}),
         "settings.ini: ignoring bind=74:lowres 74:hires\n"},
        {"bind=x5:hires\n", DEFAULTS, "settings.ini: ignoring bind=x5:hires\n"},
        {"bind=+75:hires\n", DEFAULTS, "settings.ini: ignoring bind=+75:hires\n"},
        {"bind=512:hires\n", DEFAULTS, "settings.ini: ignoring bind=512:hires\n"},
        {"bind=0:hires\n", DEFAULTS, "settings.ini: ignoring bind=0:hires\n"},
        {"bind=99999999999999999999:hires\n",
         DEFAULTS,
         "settings.ini: ignoring bind=99999999999999999999:hires\n"},
        {"bind=00000000000000000000000000000075:hires\n",
         DEFAULTS,
         "settings.ini: ignoring bind=00000000000000000000000000000075:hires\n"}, // 32 characters
        {"bind=75hires\n", DEFAULTS, "settings.ini: ignoring bind=75hires\n"},
        {"bind=75:\n", DEFAULTS, "settings.ini: ignoring bind=75:\n"},
        {"bind=75:hire\n", DEFAULTS, "settings.ini: ignoring bind=75:hire\n"},
        {"bind=75:hires:x\n", DEFAULTS, "settings.ini: ignoring bind=75:hires:x\n"},
        {"bind=:hires\n", DEFAULTS, "settings.ini: ignoring bind=:hires\n"},
        // Controllers drive only the joystick, which this game does not read.
        {"bind_pad=a:hires\n", DEFAULTS, "settings.ini: ignoring bind_pad=a:hires\n"},
        {"bind=75:lowres\nbind_pad=\n", {{75, LOWRES}}, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(apply_settings(dir, c.file), c.printed) << c.file;
        EXPECT_EQ(table(), c.rows) << c.file;
    }
}

TEST(Bindings, ChangesAreStoredAndReadBack) {
    TempFolder dir;
    apply_settings(dir, "scale=integer\n");
    const std::string host =
        " 73:fullscreen 75:quick_save 78:quick_load 47:rewind 48:fast_forward 72:pause_game 49:frame_advance";
    ASSERT_EQ(sdl_bindings_add(76, LOWRES), 0);
    EXPECT_EQ(read_text(dir / "settings.ini"), "scale=integer\nbind=74:hires 77:lowres" + host + " 76:lowres\nbind_pad=\n");
    ASSERT_EQ(sdl_bindings_add(HOME, LOWRES), 0) << "a bound key moves to its new action in its place";
    ASSERT_EQ(sdl_bindings_add(PAGE_UP, FULLSCREEN), 0);
    std::vector<Bound> rows =
        with_play_keys({{HOME, LOWRES}, {END, LOWRES}, {INSERT, FULLSCREEN}, {PAGE_UP, FULLSCREEN}, {PAGE_DOWN, QUICK_LOAD}});
    rows.push_back({76, LOWRES});
    EXPECT_EQ(table(), rows);
    EXPECT_EQ(sdl_bindings_host_key(SDL_HOST_QUICK_SAVE), 0) << "quick save has lost its only key";
    sdl_bindings_remove(END);
    sdl_bindings_remove(INSERT);
    EXPECT_EQ(read_text(dir / "settings.ini"),
              "scale=integer\nbind=74:lowres 75:fullscreen 78:quick_load 47:rewind 48:fast_forward 72:pause_game "
              "49:frame_advance 76:lowres\nbind_pad=\n");
    EXPECT_EQ(apply_settings(dir, read_text(dir / "settings.ini")), "");
    rows = with_play_keys({{HOME, LOWRES}, {PAGE_UP, FULLSCREEN}, {PAGE_DOWN, QUICK_LOAD}});
    rows.push_back({76, LOWRES});
    EXPECT_EQ(table(), rows)
        << "a stored table keeps the commands the player unbound unbound";
    sdl_bindings_remove(END); // not bound: nothing changes
    EXPECT_EQ(sdl_bindings_count(), 8);
    sdl_bindings_reset();
    EXPECT_EQ(read_text(dir / "settings.ini"), "scale=integer\nbind=74:hires 77:lowres" + host + "\nbind_pad=\n");
    EXPECT_EQ(table(), DEFAULTS);
}

TEST(Bindings, RefusedBindings) {
    TempFolder dir;
    apply_settings(dir, "bind=\n");
    struct Case {
        int32_t key, action;
    };
    const Case refused[] = {
        {75, 0}, // a joystick action in a game without one
        {75, 15}, // past the commands
        {75, -1},
        {0, HIRES}, // keyboard keys are 1 to 511
        {-3, HIRES},
        {SDL_BIND_PAD, HIRES},      // controller south, to a command
        {SDL_BIND_PAD + 11, HIRES}, // the D-pad
    };
    for (const Case &c : refused) EXPECT_EQ(sdl_bindings_add(c.key, c.action), -1) << c.key << ":" << c.action;
    EXPECT_EQ(sdl_bindings_count(), 0);
    EXPECT_EQ(read_text(dir / "settings.ini"), "bind=\n") << "nothing stored";
    for (int32_t key = 1; key <= SDL_BIND_MAX; key++) ASSERT_EQ(sdl_bindings_add(key, HIRES), 0);
    EXPECT_EQ(sdl_bindings_add(SDL_BIND_MAX + 1, HIRES), -1) << "the table is full";
    EXPECT_EQ(sdl_bindings_add(7, LOWRES), 0) << "a bound key still changes its action";
    EXPECT_EQ(sdl_bindings_count(), SDL_BIND_MAX);
    EXPECT_EQ(apply_settings(dir, read_text(dir / "settings.ini")), "") << "a full table reads back";
    EXPECT_EQ(sdl_bindings_count(), SDL_BIND_MAX);
}

TEST(Bindings, NamesAndBindableButtons) {
    struct Case {
        int32_t key;
        const char *name;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, "A"},
        {SDL_SCANCODE_UP, "Up"},
        {SDL_SCANCODE_RCTRL, "Right Ctrl"},
        {0, "Key 0"},
        {400, "Key 400"},
        {SDL_BIND_PAD, "Pad A"},
        {SDL_BIND_PAD + 3, "Pad Y"},
        {SDL_BIND_PAD + 4, "Pad back"},
        {SDL_BIND_PAD + 11, "Pad dpup"},
        {SDL_BIND_PAD + 40, "Pad ?"},
    };
    for (const Case &c : cases) {
        char name[64];
        sdl_bindings_name(c.key, name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.key;
    }
    char small[6];
    sdl_bindings_name(SDL_SCANCODE_RCTRL, small, sizeof small);
    EXPECT_STREQ(small, "Right");
    const int bindable[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 15, 20, 25};
    const int not_bindable[] = {-1, 5, 11, 12, 13, 14, 26, 100};
    for (int b : bindable) EXPECT_EQ(sdl_bindings_pad_button(b), 1) << b;
    for (int b : not_bindable) EXPECT_EQ(sdl_bindings_pad_button(b), 0) << b;
}

TEST(Icon, ASurfaceOfTheDrawing) {
    SDL_Surface *icon = sdl_icon_surface();
    ASSERT_NE(icon, nullptr) << SDL_GetError();
    EXPECT_EQ(icon->w, 32);
    EXPECT_EQ(icon->h, 32);
    auto pixel = [&](int x, int y) {
        Uint8 r, g, b, a;
        SDL_ReadSurfacePixel(icon, x, y, &r, &g, &b, &a);
        return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    };
    EXPECT_EQ(pixel(0, 0) >> 24, 0u) << "the corners are transparent";
    EXPECT_EQ(pixel(31, 31) >> 24, 0u);
    for (int i = 0; i < 32 * 32; i++) ASSERT_EQ(pixel(i % 32, i / 32), sdl_icon_pixels[i]) << i;
    SDL_DestroySurface(icon);
}

TEST(Pace, FramesDueBeforeThePicture) {
    constexpr uint64_t F = SDL_FRAME_NS, T0 = 1000000000;
    struct Case {
        uint64_t now, deadline; // deadline as given
        int due;
        uint64_t deadline_after;
    };
    const Case cases[] = {
        {T0 - 5, T0, 1, T0},                 // early: the loop sleeps after this frame
        {T0, T0, 1, T0},                     // on time
        {T0 + F - 1, T0, 1, T0},             // late by less than a frame
        {T0 + F, T0, 2, T0},                 // a picture that took two frames: one is not drawn
        {T0 + 7 * F + 5, T0, 8, T0},         // a slow picture: the game still keeps real time
        {T0 + SDL_STALL_NS - 1, T0, 11, T0}, // the most run before one picture
        {T0 + SDL_STALL_NS, T0, 1, T0 + SDL_STALL_NS}, // a stall: start again from now
        {T0 + 100 * F, T0, 1, T0 + 100 * F},
    };
    for (const Case &c : cases) {
        uint64_t deadline = c.deadline;
        EXPECT_EQ(sdl_pace_frames_due(c.now, &deadline), c.due) << c.now - T0;
        EXPECT_EQ(deadline, c.deadline_after) << c.now - T0;
    }
}

TEST(Pace, TheWatchTellsOnceWhenPicturesFallBehind) {
    SdlPaceWatch w = {};
    for (int i = 0; i < 500; i++) ASSERT_EQ(sdl_pace_watch(&w, 1), 0) << "every frame drawn";
    for (int i = 0; i < 500; i++) ASSERT_EQ(sdl_pace_watch(&w, i % 2 ? 2 : 1), 0) << "two frames in three drawn";
    int told = 0;
    for (int i = 0; i < 500; i++) told += sdl_pace_watch(&w, 7);
    EXPECT_EQ(told, 1) << "one picture in seven: told once, not again";
}

TEST(Bindings, TheHostsKeysAsTheTextsNameThem) {
    TempFolder dir;
    char fullscreen[64], quick[136];
    apply_settings(dir, "");
    sdl_bindings_host_names(fullscreen, sizeof fullscreen, quick, sizeof quick);
    EXPECT_STREQ(fullscreen, "Insert");
    EXPECT_STREQ(quick, "PageUp / PageDown");
    apply_settings(dir, "bind=78:quick_load\n");
    sdl_bindings_host_names(fullscreen, sizeof fullscreen, quick, sizeof quick);
    EXPECT_STREQ(fullscreen, "") << "unbound: no key to name";
    EXPECT_STREQ(quick, "PageDown");
    EXPECT_EQ(sdl_bindings_alt_enter(), 0) << "this game's Alt is its flippers: Alt+Enter is the game's";
    EXPECT_EQ(sdl_bindings_alt_f4_closes(), 0) << "a flipper held and F4 for four players is the game's";
}
