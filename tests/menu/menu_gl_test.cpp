// menu_gl_test.cpp - the menu drawn by Dear ImGui over the game's picture in a real OpenGL 3.3
// core context on an Xvfb server that the test starts itself, in a window of the size the game's
// window starts with, with the full test game: set-up with the embedded fonts and picture, every
// page before and after the boot, the overlays over the closed menu, the panel in the game's
// colour where the style sheet puts it, the welcome overlay under the pointer, the save-state
// buttons in view and working under the mouse, and the file chooser taking a typed path where
// the system has no file dialog.
// Skipped, with the reason, only when Xvfb cannot start. With MENU_TEST_SHOTS naming a folder,
// each picture is also written there as a PNG, to be looked at.
#include <SDL3/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "amiga.h"
#include "menu.h"
#include "video.h"
#include "xvfb.h"

namespace {

Machine machine;
constexpr int W = 3 * 322, H = 3 * 256; // the window at its start: three times the game's view

class MenuDrawn : public testing::Test {
protected:
    static inline Xvfb xvfb;
    static inline std::string failure, init_messages;
    static inline SDL_Window *window;
    static inline SDL_GLContext context;

    static void SetUpTestSuite() {
        std::string display = xvfb_start(&xvfb);
        if (display.empty()) return;
        setenv("DISPLAY", display.c_str(), 1);
        setenv("XDG_DATA_HOME", "/nonexistent-menu-gl-test", 1); // no applications-menu entry here
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11");
        SDL_SetHint(SDL_HINT_FILE_DIALOG_DRIVER, "none"); // a system without a file dialog
        if (!SDL_Init(SDL_INIT_VIDEO)) {
            failure = std::string("SDL_Init: ") + SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("menu_gl_test", W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            failure = std::string("SDL_CreateWindow: ") + SDL_GetError();
            return;
        }
        context = SDL_GL_CreateContext(window);
        if (!context || !SDL_GL_MakeCurrent(window, context)) {
            failure = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
            return;
        }
        std::memset(machine.drive_role, -1, sizeof machine.drive_role);
        int32_t view[4];
        if (sdl_video_view(view) < 0 || sdl_video_init() < 0) {
            failure = "the game's picture cannot be drawn";
            return;
        }
        testing::internal::CaptureStderr();
        int result = sdl_menu_init(window, &machine);
        init_messages = testing::internal::GetCapturedStderr();
        if (result < 0) failure = "sdl_menu_init: " + init_messages;
    }

    static void TearDownTestSuite() {
        if (context) {
            sdl_menu_quit();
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
    }

    static void send(SDL_Event &e) {
        e.common.timestamp = SDL_GetTicksNS();
        sdl_menu_event(&e);
    }

    // The left button clicked at (x, y) in window points, as SDL reports it, and the frames that
    // Dear ImGui takes to see the move, the press and the release.
    static void click(float x, float y) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_EVENT_MOUSE_MOTION;
        e.motion.windowID = SDL_GetWindowID(window);
        e.motion.x = x;
        e.motion.y = y;
        send(e);
        for (bool down : {true, false}) {
            SDL_zero(e);
            e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
            e.button.windowID = SDL_GetWindowID(window);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.down = down;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
            send(e);
        }
        for (int frame = 0; frame < 3; frame++) sdl_menu_render(window);
    }

    // What the menu did since the last call: "code" or "code:path" per action posted, and
    // "chooser code" when the file chooser opened (it is closed again).
    static std::vector<std::string> outcomes() {
        std::vector<std::string> seen;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type != sdl_menu_action_event) continue;
            seen.push_back(std::to_string(e.user.code) +
                           (e.user.data1 ? ":" + std::string(static_cast<char *>(e.user.data1)) : ""));
            SDL_free(e.user.data1);
        }
        if (menu.chooser.action >= 0) seen.push_back("chooser " + std::to_string(menu.chooser.action));
        menu_chooser_close();
        return seen;
    }

    // A few frames of the black picture with the menu over it (windows that size themselves
    // settle in the second), the back buffer after the last one, rows top first, 0x00RRGGBB.
    static std::vector<uint32_t> draw(const char *shot) {
        std::vector<uint32_t> pixels(size_t(W) * H), top_first(pixels.size());
        for (int frame = 0; frame < 3; frame++) {
            sdl_video_draw(window, denise_picture(&machine)); // as the window loop: the picture, then the menu
            sdl_menu_render(window);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << shot;
            if (frame == 2) {
                glReadBuffer(GL_BACK);
                glReadPixels(0, 0, W, H, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
            }
            SDL_GL_SwapWindow(window);
        }
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                top_first[size_t(y) * W + size_t(x)] = pixels[size_t(H - 1 - y) * W + size_t(x)] & 0xFFFFFF;
        if (const char *folder = getenv("MENU_TEST_SHOTS")) {
            std::vector<uint8_t> rgb;
            for (uint32_t p : top_first) rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
            stbi_write_png((std::string(folder) + "/" + shot + ".png").c_str(), W, H, 3, rgb.data(), 3 * W);
        }
        return top_first;
    }
};

TEST_F(MenuDrawn, EveryPageDrawsBeforeAndAfterTheBoot) {
    EXPECT_EQ(init_messages, "") << "fonts and picture load";
    sdl_menu_message("cannot read /d/missing.adf");
    for (int booted = 0; booted < 2; booted++) {
        sdl_menu_refresh(booted);
        sdl_menu_show(1);
        for (const char *page : {"about", "disks", "hacks", "controls", "settings"}) {
            menu_show_page(page);
            if (!std::strcmp(page, "controls")) menu_bind_key(0);
            const std::string shot = std::string(page) + (booted ? "-booted" : "");
            std::vector<uint32_t> shown = draw(shot.c_str());
            // Just inside the panel's left edge, below its navigation: the game's panel colour
            // (#101c3cf0) over black.
            const uint32_t p = shown[size_t(H - 40) * W + size_t((W - 600) / 2 + 4)];
            EXPECT_NEAR(int(p >> 16), 0x0F, 2) << shot;
            EXPECT_NEAR(int(p >> 8 & 0xFF), 0x1A, 2) << shot;
            EXPECT_NEAR(int(p & 0xFF), 0x38, 2) << shot;
            EXPECT_EQ(shown[size_t(H / 2) * W + 4], 0u) << shot << ": beside the panel the picture shows";
        }
    }
    menu_close();
    sdl_menu_refresh(0);
}

TEST_F(MenuDrawn, OverlaysShowOverTheClosedMenu) {
    menu_close();
    menu.welcome_on = true;
    sdl_menu_banner("dos: please insert volume Bolt2 in any drive");
    sdl_menu_notify("Press F1 for the menu", 0);
    sdl_menu_notify("State not loaded: no state file", 1);
    for (int i = 0; i < menu.note_count; i++) menu.notes[i].shown = SDL_GetTicks() - 1000; // fully shown
    machine.disk_access++;
    std::vector<uint32_t> shown = draw("overlays");
    auto lit = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += shown[size_t(y) * W + size_t(x)] != 0;
        return n;
    };
    EXPECT_GT(lit(12, 12, 332, 120), 1000) << "welcome at the top left";
    EXPECT_GT(lit(W - 372, 12, W - 12, 60), 1000) << "notes at the top right";
    EXPECT_GT(lit(W - 36, H - 36, W - 12, H - 12), 300) << "the disk light at the bottom right";
    EXPECT_EQ(lit(0, H / 2, W, H / 2 + 40), 0) << "the middle stays the game's";

    // The welcome overlay takes the pointer where it lies, and only there.
    SDL_ShowWindow(window);
    SDL_SyncWindow(window);
    draw("overlays-shown");
    const struct {
        float x, y;
        int over;
    } points[] = {{40, 40, 1}, {W / 2.0f, H / 2.0f, 0}};
    for (const auto &p : points) {
        SDL_WarpMouseInWindow(window, p.x, p.y);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
        EXPECT_EQ(sdl_menu_welcome_hover(), p.over) << p.x << "," << p.y;
    }
    sdl_menu_show(1);
    SDL_WarpMouseInWindow(window, 40, 40);
    SDL_PumpEvents();
    EXPECT_EQ(sdl_menu_welcome_hover(), 0) << "not while the menu is open";
    SDL_HideWindow(window);
    menu_close();
}

TEST_F(MenuDrawn, StateButtonsAreInViewAndWorkAtTheStartSize) {
    // A tall Disks page: every disk there from a long path, and a full message list above it.
    static uint8_t image[1];
    for (int r = 0; r < 3; r++) {
        sdl_roles[r].image = image;
        sdl_roles[r].grade = 3;
        sdl_roles[r].attached = 1;
        std::snprintf(sdl_roles[r].path, sizeof sdl_roles[r].path,
                      "/home/player/Games/Amiga/Menu Test (the complete set of five disks)/Menu Test Disk %d "
                      "of the set.adf",
                      r + 1);
    }
    auto fill_messages = [] {
        for (int i = 0; i < MENU_MESSAGES; i++)
            sdl_menu_message("Menu Test Disk 9.adf: not a disk of Menu Test, and a reason long enough to wrap");
    };
    fill_messages();
    sdl_menu_refresh(1);
    sdl_menu_show(1);
    menu_show_page("disks");
    draw("disks-start-size");
    outcomes();

    // Down the page's left edge, without scrolling, until a click posts an action: the first of
    // the save-state buttons. Other clicks on the way change nothing but the page or the
    // messages (Dismiss), put back.
    const float left = (W - MENU_PANEL_DP) / 2 + 16 + 6;
    float row = -1;
    for (float y = 30; y < H - 30 && row < 0; y += 6) {
        click(left, y);
        const std::vector<std::string> seen = outcomes();
        if (!seen.empty()) {
            EXPECT_EQ(seen, std::vector<std::string>{std::to_string(SDL_MENU_STATE_SAVE)}) << y;
            row = y;
        }
        if (std::strcmp(menu.page, "disks")) menu_show_page("disks");
        if (!menu.message_count) fill_messages();
    }
    ASSERT_GE(row, 0) << "no save-state button within the window";

    // Along that row: Quick save, Quick load, then Save to… and Load from…, whose dialog fails
    // here and hands over to the chooser.
    std::vector<std::string> row_outcomes;
    for (float x = left; x < (W + MENU_PANEL_DP) / 2; x += 12) {
        click(x, row);
        for (const std::string &o : outcomes())
            if (row_outcomes.empty() || row_outcomes.back() != o) row_outcomes.push_back(o);
    }
    EXPECT_EQ(row_outcomes, (std::vector<std::string>{std::to_string(SDL_MENU_STATE_SAVE),
                                                      std::to_string(SDL_MENU_STATE_LOAD),
                                                      "chooser " + std::to_string(SDL_MENU_STATE_SAVE),
                                                      "chooser " + std::to_string(SDL_MENU_STATE_LOAD)}));
    menu_messages_clear();
    std::memset(sdl_roles, 0, sizeof sdl_roles);
    menu_close();
    sdl_menu_refresh(0);
}

TEST_F(MenuDrawn, TheChooserTakesATypedPath) {
    char name[] = "/tmp/menu_gl_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string folder = std::string(name) + "/", file = "\xc3\xa9tat n\xc2\xb0" "1.sav";
    std::ofstream(folder + file) << "x";
    sdl_menu_refresh(1);
    sdl_menu_show(1);
    menu_chooser_open(SDL_MENU_STATE_LOAD, -1);
    menu_chooser_enter(folder.c_str());
    ASSERT_EQ(menu.chooser.file_count, 1);
    draw("chooser");

    // Typed into the field, which has the keyboard, and Enter.
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_EVENT_TEXT_INPUT;
    e.text.windowID = SDL_GetWindowID(window);
    e.text.text = file.c_str();
    send(e);
    for (bool down : {true, false}) {
        SDL_zero(e);
        e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.key = SDLK_RETURN;
        e.key.scancode = SDL_SCANCODE_RETURN;
        e.key.down = down;
        send(e);
        for (int frame = 0; frame < 2; frame++) sdl_menu_render(window);
    }
    EXPECT_EQ(outcomes(), std::vector<std::string>{std::to_string(SDL_MENU_STATE_LOAD) + ":" + folder + file});

    std::remove((folder + file).c_str());
    rmdir(name);
    menu_close();
    sdl_menu_refresh(0);
}

} // namespace
