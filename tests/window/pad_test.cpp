// pad_test.cpp - bindings and controllers of a game that reads joysticks (one or two, by the
// build): the joystick defaults, stored controller bindings, held keys, and controllers made with
// SDL's virtual joysticks: the ports they are given, the stick thresholds, the D-pad, bound
// buttons, a plain joystick's axes, hat and buttons, and removal.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "bindings.h"
#include "bindings_table.h"
#include "disks/disk_image.h"
#include "pad.h"
#include "settings.h"
#include "video.h"

namespace {

// Each bit is 1 shifted left by the action number of the next line, so JOY_FIRE2 = 5 gives 0x20.
// Several inputs held at once are ORed into one byte, which is what sdl_bindings_joystick and
// sdl_pad_joystick return.
constexpr uint8_t UP = 0x01, DOWN = 0x02, LEFT = 0x04, RIGHT = 0x08, FIRE = 0x10, FIRE2 = 0x20;
// The six joystick actions come first, then the game's commands in the order of pad_commands, then
// the host's from 8 on. Reordering pad_commands would swap PAUSE and QUIT here.
constexpr int JOY_UP = 0, JOY_DOWN = 1, JOY_LEFT = 2, JOY_RIGHT = 3, JOY_FIRE = 4, JOY_FIRE2 = 5, PAUSE = 6, QUIT = 7;
// Controller buttons share one key number space with the keyboard: a button is SDL_BIND_PAD plus
// its SDL_GAMEPAD_BUTTON_ value.
constexpr int32_t SOUTH = SDL_BIND_PAD, EAST = SDL_BIND_PAD + 1, WEST = SDL_BIND_PAD + 2, NORTH = SDL_BIND_PAD + 3;

// The keys are SDL scancodes: the four arrows, then right and left Ctrl for fire and Space for the
// second button.
const std::vector<Bound> keyboard_defaults = {{82, JOY_UP},    {81, JOY_DOWN},  {80, JOY_LEFT}, {79, JOY_RIGHT},
                                              {228, JOY_FIRE}, {224, JOY_FIRE}, {44, JOY_FIRE2}};
const std::vector<Bound> pad_defaults = {{SOUTH, JOY_FIRE}, {EAST, JOY_FIRE2}, {WEST, JOY_FIRE}, {NORTH, JOY_FIRE}};
// The game's commands, then the host's: fullscreen, quick save, quick load.
// The host's Pause key is this game's own pause: the host's Pause command is left without a key.
const std::vector<Bound> command_defaults = {{19, PAUSE}, {72, PAUSE}, {41, QUIT}, {73, 8}, {75, 9},
                                             {78, 10},    {47, 11},    {48, 12},   {49, 14}};

// Row order counts, because the tests compare whole tables element by element; the parts are
// appended exactly as given.
std::vector<Bound> join(std::initializer_list<std::vector<Bound>> parts) {
    std::vector<Bound> all;
    for (const auto &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Returns only what sdl_bindings_apply wrote to stderr, since the capture starts after the load.
std::string apply_settings(const TempFolder &dir, const std::string &text) {
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the load reads it.
    std::ofstream(dir / "settings.ini") << text;
    EXPECT_EQ(sdl_settings_load((dir / "settings.ini").c_str()), 0);
    testing::internal::CaptureStderr();
    sdl_bindings_apply();
    return testing::internal::GetCapturedStderr();
}

} // namespace

// Checks the table as it stands before any settings are applied, so it has to run ahead of the
// tests that load or change bindings. In this state the controller rows sit between the keyboard's
// and the commands'.
TEST(PadBindings, JoystickDefaults) {
    EXPECT_EQ(table(), join({keyboard_defaults, pad_defaults, command_defaults}));
    EXPECT_EQ(sdl_menu_key(), SDL_SCANCODE_F1);
    EXPECT_EQ(sdl_commands_first(), 0);
    // Six joystick actions, two game commands and seven host commands: 6 + 2 + 7 = 15.
    EXPECT_EQ(sdl_commands_end(), 15);
    EXPECT_STREQ(sdl_command_label(JOY_FIRE2), "Joystick button 2");
    EXPECT_STREQ(sdl_command_label(QUIT), "Quit");
}

TEST(PadBindings, LoadingTheStoredTables) {
    TempFolder dir;
    // Builds one keyboard line with SDL_BIND_MAX entries, keys 100 upwards, followed by a single
    // controller entry that can no longer fit.
    const std::string full = [] {
        std::string s = "bind=";
        for (int key = 100; key < 100 + SDL_BIND_MAX; key++) s += std::to_string(key) + ":joy_fire ";
        return s + "\nbind_pad=a:joy_fire\n";
    }();
    struct Case {
        std::string file;
        std::vector<Bound> rows;
        std::string printed;
    };
    // A refused entry makes the whole line be reported, but the entries before it stay, and
    // defaults are then added for keys still free. With "b:joy_fire nonsense:joy_fire", East keeps
    // JOY_FIRE, its default JOY_FIRE2 is skipped, and South, West and North follow. An empty list
    // means no bindings, while a missing line means the defaults.
    const Case cases[] = {
        {"bind=82:joy_up 82:joy_down\n",
         join({{{82, JOY_UP}},
               {keyboard_defaults.begin() + 1, keyboard_defaults.end()},
               command_defaults,
               pad_defaults}),
         "settings.ini: ignoring bind=82:joy_up 82:joy_down\n"},
        {"bind=\n", pad_defaults, ""},
        {"bind=\nbind_pad=\n", {}, ""},
        {"bind=44:quit\nbind_pad=a:joy_fire2 rightshoulder:joy_fire\n",
         {{44, QUIT}, {SOUTH, JOY_FIRE2}, {SDL_BIND_PAD + 10, JOY_FIRE}},
         ""},
        {"bind=\nbind_pad=dpup:joy_up\n", pad_defaults, "settings.ini: ignoring bind_pad=dpup:joy_up\n"},
        {"bind=\nbind_pad=guide:joy_fire\n", pad_defaults, "settings.ini: ignoring bind_pad=guide:joy_fire\n"},
        {"bind=\nbind_pad=a:pause\n", pad_defaults, "settings.ini: ignoring bind_pad=a:pause\n"},
        {"bind=\nbind_pad=b:joy_fire nonsense:joy_fire\n",
         {{EAST, JOY_FIRE}, {SOUTH, JOY_FIRE}, {WEST, JOY_FIRE}, {NORTH, JOY_FIRE}},
         "settings.ini: ignoring bind_pad=b:joy_fire nonsense:joy_fire\n"},
        {"bind=\nbind_pad=512:joy_fire\n", pad_defaults, "settings.ini: ignoring bind_pad=512:joy_fire\n"},
        {"bind=a:joy_fire\nbind_pad=\n", join({keyboard_defaults, command_defaults}),
         "settings.ini: ignoring bind=a:joy_fire\n"},
        // 32 keys fill the table: the controller's entry finds no room, nor do the defaults.
        {full,
         [] {
             std::vector<Bound> rows;
             for (int key = 100; key < 100 + SDL_BIND_MAX; key++) rows.push_back({key, JOY_FIRE});
             return rows;
         }(),
         "settings.ini: ignoring bind_pad=a:joy_fire\n"},
    };
    // Every case rewrites the same file and applies it afresh, so no rows may survive from the
    // case before.
    for (const Case &c : cases) {
        EXPECT_EQ(apply_settings(dir, c.file), c.printed) << c.file;
        EXPECT_EQ(table(), c.rows) << c.file;
    }
}

TEST(PadBindings, ControllerBindingsStored) {
    TempFolder dir;
    apply_settings(dir, "");
    EXPECT_EQ(sdl_bindings_add(SDL_BIND_PAD + 11, JOY_UP), -1) << "the D-pad always moves the joystick";
    EXPECT_EQ(sdl_bindings_add(SOUTH, PAUSE), -1) << "controllers drive only the joystick";
    EXPECT_EQ(sdl_bindings_add(SDL_BIND_PAD + 5, JOY_FIRE), -1) << "guide";
    // 26 is SDL_GAMEPAD_BUTTON_COUNT, the first number past the last button.
    EXPECT_EQ(sdl_bindings_add(SDL_BIND_PAD + 26, JOY_FIRE), -1);
    // East is already bound to JOY_FIRE2, so this changes its row in place; the left shoulder on
    // the next line is new and goes to the end.
    ASSERT_EQ(sdl_bindings_add(EAST, JOY_FIRE), 0);
    ASSERT_EQ(sdl_bindings_add(SDL_BIND_PAD + 9, JOY_FIRE2), 0);
    // Each successful add writes the file at once, and the four refused ones above have left no
    // trace in it. Keyboard and controller rows go to separate lines, each in table order.
    EXPECT_EQ(read_text(dir / "settings.ini"),
              "bind=82:joy_up 81:joy_down 80:joy_left 79:joy_right 228:joy_fire 224:joy_fire 44:joy_fire2 19:pause "
              "72:pause 41:quit 73:fullscreen 75:quick_save 78:quick_load 47:rewind 48:fast_forward 49:frame_advance\nbind_pad=a:joy_fire b:joy_fire x:joy_fire y:joy_fire leftshoulder:joy_fire2\n");
    // The file is read into the argument before apply_settings truncates it, so the same text is
    // written back and loaded.
    EXPECT_EQ(apply_settings(dir, read_text(dir / "settings.ini")), "");
    EXPECT_EQ(table(), join({keyboard_defaults,
                             command_defaults,
                             {{SOUTH, JOY_FIRE},
                              {EAST, JOY_FIRE},
                              {WEST, JOY_FIRE},
                              {NORTH, JOY_FIRE},
                              {SDL_BIND_PAD + 9, JOY_FIRE2}}}))
        << "keyboard keys first as stored, then controller buttons";
}

TEST(PadBindings, HeldKeys) {
    TempFolder dir;
    apply_settings(dir, "");
    // The result 1 says that the key belongs to the joystick, for a press and a release alike; 0
    // leaves the key to the caller, as for commands and unbound keys.
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_UP, 1), 1);
    EXPECT_EQ(sdl_bindings_joystick(), UP);
    // Both Ctrl keys drive FIRE, so the held state has to be kept per key: a single bit cleared on
    // the first release would stop the fire while the other key is still down.
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_RCTRL, 1), 1);
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_LCTRL, 1), 1);
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_RCTRL, 0), 1);
    EXPECT_EQ(sdl_bindings_joystick(), UP | FIRE) << "the other Ctrl still fires";
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_SPACE, 1), 1);
    EXPECT_EQ(sdl_bindings_joystick(), UP | FIRE | FIRE2);
    EXPECT_EQ(sdl_bindings_key(19, 1), 0) << "a command";
    // The result is the code from pad_commands. Scancodes 19 and 72 are the two host keys of one
    // command and give the same 0x19; a joystick key gives -1.
    EXPECT_EQ(sdl_bindings_amiga_key(19), 0x19);
    EXPECT_EQ(sdl_bindings_amiga_key(72), 0x19);
    EXPECT_EQ(sdl_bindings_amiga_key(41), 0x45);
    EXPECT_EQ(sdl_bindings_amiga_key(SDL_SCANCODE_UP), -1);
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_B, 1), 0) << "not bound";
    // 600 and -1 lie outside the keyboard's range of 1 to 511 and must be turned away like an
    // unbound key.
    EXPECT_EQ(sdl_bindings_key(600, 1), 0);
    EXPECT_EQ(sdl_bindings_key(-1, 1), 0);
    // Up, left Ctrl and Space are still held here, so this shows that the release clears them
    // without any key-up events.
    sdl_bindings_release();
    EXPECT_EQ(sdl_bindings_joystick(), 0);
    // A key moved to a command no longer drives the joystick.
    EXPECT_EQ(sdl_bindings_key(SDL_SCANCODE_DOWN, 1), 1);
    // Down is still held when it is rebound, so its joystick bit has to vanish with the binding
    // and not wait for the key-up.
    ASSERT_EQ(sdl_bindings_add(SDL_SCANCODE_DOWN, QUIT), 0);
    EXPECT_EQ(sdl_bindings_joystick(), 0);
    EXPECT_EQ(sdl_bindings_amiga_key(SDL_SCANCODE_DOWN), 0x45);
}

TEST(VideoView, OfTheTestGame) {
    int32_t view[4];
    // A view width of 0 means that the game sets no view, which is the build with one joystick.
    if (game_def.view[2] == 0) {
        EXPECT_EQ(sdl_video_view(view), 0) << "no view: the whole low-resolution screen";
        EXPECT_EQ(std::vector<int32_t>(view, view + 4), (std::vector<int32_t>{0, 17, 320, 256}));
    } else {
        EXPECT_EQ(sdl_video_view(view), -1) << "x 100 - 120 lies left of the frame buffer";
        // The rectangle is filled in even though the call fails: 100 - 120 = -20 and 20 - 25 = -5,
        // with the size unchanged.
        EXPECT_EQ(std::vector<int32_t>(view, view + 4), (std::vector<int32_t>{-20, -5, 322, 256}));
    }
}

namespace {

// Controllers made with SDL's virtual joysticks; the events they cause go through sdl_pad_event.
class Pads : public testing::Test {
protected:
    // Runs once for the suite, so the controller layer lives on from test to test. The hint has to
    // be set before the initialisation, when SDL picks its joystick drivers.
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0"); // only the virtual devices
        sdl_pad_init();
    }
    // The controller layer closes first, while the SDL subsystems it uses are still running.
    static void TearDownTestSuite() {
        sdl_pad_quit();
        SDL_Quit();
    }
    // A failed assertion here skips the test's body, so no test runs without the gamepad
    // subsystem. Applying an empty file brings back the default bindings that an earlier test may
    // have changed.
    void SetUp() override {
        ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMEPAD));
        apply_settings(dir, "");
    }
    void TearDown() override {
        while (!devices.empty()) detach(devices.back().first);
        // The layer learns of the removals only through events, so they are pumped before both
        // ports are checked to be at rest.
        pump();
        EXPECT_EQ(sdl_pad_joystick(0) | sdl_pad_joystick(1), 0);
    }

    SDL_JoystickID attach(Uint16 type, Uint16 axes, Uint16 buttons, Uint16 hats, const char *name) {
        SDL_VirtualJoystickDesc d;
        // Clears the description and sets its version field, so members not assigned below are
        // zero or null.
        SDL_INIT_INTERFACE(&d);
        d.type = type, d.naxes = axes, d.nbuttons = buttons, d.nhats = hats, d.name = name;
        SDL_JoystickID id = SDL_AttachVirtualJoystick(&d);
        EXPECT_NE(id, 0u) << SDL_GetError();
        devices.emplace_back(id, SDL_OpenJoystick(id)); // the test's own handle, to move it
        return id;
    }
    // With all of SDL's gamepad axes and buttons present, the tests can use SDL_GAMEPAD_ values
    // directly as virtual indexes. There is no hat: the D-pad arrives as buttons.
    SDL_JoystickID gamepad(const char *name) {
        return attach(SDL_JOYSTICK_TYPE_GAMEPAD, SDL_GAMEPAD_AXIS_COUNT, SDL_GAMEPAD_BUTTON_COUNT, 0, name);
    }
    SDL_Joystick *handle(SDL_JoystickID id) {
        for (auto &[i, h] : devices)
            if (i == id) return h;
        return nullptr;
    }
    // Closes the test's own handle before the device goes away. The removal reaches the controller
    // layer only at the next pump().
    void detach(SDL_JoystickID id) {
        for (size_t i = 0; i < devices.size(); i++)
            if (devices[i].first == id) {
                SDL_CloseJoystick(devices[i].second);
                devices.erase(devices.begin() + long(i));
                break;
            }
        SDL_DetachVirtualJoystick(id);
    }
    // Every pending event to the controller layer; what it printed.
    std::string pump() {
        // Virtual axis, button and hat values are only staged when set; this update applies them
        // and queues their events.
        SDL_UpdateJoysticks();
        testing::internal::CaptureStdout();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            bool device = e.type == SDL_EVENT_JOYSTICK_ADDED || e.type == SDL_EVENT_JOYSTICK_REMOVED ||
                          e.type == SDL_EVENT_GAMEPAD_ADDED || e.type == SDL_EVENT_GAMEPAD_REMOVED;
            // Only devices coming and going are reported as handled; axis, hat and button events
            // must return 0 even when they change the joystick.
            EXPECT_EQ(sdl_pad_event(&e), device) << "event 0x" << std::hex << e.type;
        }
        return testing::internal::GetCapturedStdout();
    }
    // Sets both axes before a single pump, so the result reflects the pair. Slot 0 is port 1 and
    // slot 1 is port 2.
    uint8_t with_axes(SDL_JoystickID id, int x_axis, int y_axis, Sint16 x, Sint16 y, int slot) {
        SDL_SetJoystickVirtualAxis(handle(id), x_axis, x);
        SDL_SetJoystickVirtualAxis(handle(id), y_axis, y);
        pump();
        return sdl_pad_joystick(slot);
    }

    TempFolder dir;
    std::vector<std::pair<SDL_JoystickID, SDL_Joystick *>> devices;
};

struct StickCase {
    // Positive y points down, as SDL reports it. The two thresholds differ by one because the
    // range does: half of -32768 is -16384, half of 32767 is cut to 16383.
    Sint16 x, y;
    uint8_t bits;
};

// Half way out in each direction; a count short of it is still the middle.
const StickCase stick_cases[] = {
    {0, 0, 0},
    {-16383, 0, 0},
    {-16384, 0, LEFT},
    {16382, 0, 0},
    {16383, 0, RIGHT},
    {-32768, 0, LEFT},
    {32767, 0, RIGHT},
    {0, -16383, 0},
    {0, -16384, UP},
    {0, 16382, 0},
    {0, 16383, DOWN},
    {-20000, 20000, LEFT | DOWN},
    {32767, -32768, RIGHT | UP},
};

} // namespace

TEST_F(Pads, PortsInTheOrderControllersAppear) {
    // The first takes port 2; with two joysticks the second takes port 1; the rest share port 2.
    const int two = game_def.joysticks >= 2;
    const char *names[] = {"Pad one", "Pad two", "Pad three", "Pad four", "Pad five"};
    // Player numbers run against the ports: slot 1 is player 1 in port 2, slot 0 is player 2 in
    // port 1.
    const int slots[] = {1, two ? 0 : 1, 1, 1, 1};
    SDL_JoystickID ids[5];
    for (int i = 0; i < 5; i++) {
        ids[i] = gamepad(names[i]);
        char line[100];
        std::snprintf(line, sizeof line, "controller: %s (gamepad), player %d in port %d\n", names[i], 2 - slots[i],
                      slots[i] + 1);
        // Pumping after each attach fixes the order of arrival. SDL announces a gamepad both as a
        // joystick and as a gamepad, yet exactly one line may be printed.
        EXPECT_EQ(pump(), line);
    }
    EXPECT_EQ(with_axes(ids[1], SDL_GAMEPAD_AXIS_LEFTX, SDL_GAMEPAD_AXIS_LEFTY, -32768, 0, slots[1]), LEFT);
    EXPECT_EQ(sdl_pad_joystick(1 - slots[1]), 0) << "the other port";
    // Controllers sharing a port are ORed together. With one joystick the second pad's LEFT is
    // still held in port 2, so the fifth pad's DOWN joins it.
    EXPECT_EQ(with_axes(ids[4], SDL_GAMEPAD_AXIS_LEFTX, SDL_GAMEPAD_AXIS_LEFTY, 0, 32767, 1), two ? DOWN : LEFT | DOWN);
    // A controller that goes leaves its port to the next one.
    detach(ids[1]);
    EXPECT_EQ(pump(), "");
    EXPECT_EQ(sdl_pad_joystick(0), 0);
    // The removed pad never centred its stick, so its LEFT has to go with it, while the fifth
    // pad's DOWN stays.
    EXPECT_EQ(sdl_pad_joystick(1), DOWN);
    gamepad("Pad six");
    EXPECT_EQ(pump(), two ? "controller: Pad six (gamepad), player 2 in port 1\n"
                          : "controller: Pad six (gamepad), player 1 in port 2\n");
}

TEST_F(Pads, GamepadStickDpadAndBoundButtons) {
    SDL_JoystickID id = gamepad("Pad");
    pump();
    for (const StickCase &c : stick_cases)
        EXPECT_EQ(with_axes(id, SDL_GAMEPAD_AXIS_LEFTX, SDL_GAMEPAD_AXIS_LEFTY, c.x, c.y, 1), c.bits)
            << c.x << ", " << c.y;
    // The last stick case leaves RIGHT and UP held; without centring, the right stick check below
    // would see those bits.
    with_axes(id, SDL_GAMEPAD_AXIS_LEFTX, SDL_GAMEPAD_AXIS_LEFTY, 0, 0, 1);
    EXPECT_EQ(with_axes(id, SDL_GAMEPAD_AXIS_RIGHTX, SDL_GAMEPAD_AXIS_RIGHTY, -32768, -32768, 1), 0)
        << "the right stick";
    with_axes(id, SDL_GAMEPAD_AXIS_RIGHTX, SDL_GAMEPAD_AXIS_RIGHTY, 0, 0, 1);
    struct Button {
        int button;
        uint8_t bits;
    };
    // START has no default binding and GUIDE cannot be bound, so both must give nothing.
    const Button buttons[] = {
        {SDL_GAMEPAD_BUTTON_DPAD_UP, UP},     {SDL_GAMEPAD_BUTTON_DPAD_DOWN, DOWN},
        {SDL_GAMEPAD_BUTTON_DPAD_LEFT, LEFT}, {SDL_GAMEPAD_BUTTON_DPAD_RIGHT, RIGHT},
        {SDL_GAMEPAD_BUTTON_SOUTH, FIRE},     {SDL_GAMEPAD_BUTTON_EAST, FIRE2},
        {SDL_GAMEPAD_BUTTON_WEST, FIRE},      {SDL_GAMEPAD_BUTTON_NORTH, FIRE},
        {SDL_GAMEPAD_BUTTON_START, 0},        {SDL_GAMEPAD_BUTTON_GUIDE, 0},
    };
    for (const Button &b : buttons) {
        SDL_SetJoystickVirtualButton(handle(id), b.button, true);
        pump();
        EXPECT_EQ(sdl_pad_joystick(1), b.bits) << "button " << b.button;
        EXPECT_EQ(sdl_pad_joystick(0), 0);
        // Each button is released and pumped before the next is pressed, or its bit would show up
        // in the next comparison.
        SDL_SetJoystickVirtualButton(handle(id), b.button, false);
        pump();
    }
    // Bindings decide the buttons' bits as they change.
    ASSERT_EQ(sdl_bindings_add(SDL_BIND_PAD + SDL_GAMEPAD_BUTTON_START, JOY_UP), 0);
    sdl_bindings_remove(SOUTH);
    SDL_SetJoystickVirtualButton(handle(id), SDL_GAMEPAD_BUTTON_START, true);
    SDL_SetJoystickVirtualButton(handle(id), SDL_GAMEPAD_BUTTON_SOUTH, true);
    // The pump inside with_axes also delivers the two presses above. START now gives UP, South
    // gives nothing since its binding is gone, and the stick adds RIGHT.
    EXPECT_EQ(with_axes(id, SDL_GAMEPAD_AXIS_LEFTX, SDL_GAMEPAD_AXIS_LEFTY, 32767, 0, 1), UP | RIGHT);
    SDL_SetJoystickVirtualButton(handle(id), SDL_GAMEPAD_BUTTON_START, false);
    SDL_SetJoystickVirtualButton(handle(id), SDL_GAMEPAD_BUTTON_SOUTH, false);
}

TEST_F(Pads, PlainJoystickAxesHatAndAnyButton) {
    // A type other than gamepad, with no mapping, is read raw: axis 0 is x, axis 1 is y, and the
    // stick thresholds are the same.
    SDL_JoystickID id = attach(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 3, 1, "Stick");
    EXPECT_EQ(pump(), "controller: Stick (joystick), player 1 in port 2\n");
    for (const StickCase &c : stick_cases) EXPECT_EQ(with_axes(id, 0, 1, c.x, c.y, 1), c.bits) << c.x << ", " << c.y;
    with_axes(id, 0, 1, 0, 0, 1);
    struct Hat {
        Uint8 hat;
        uint8_t bits;
    };
    // SDL's diagonal hat values combine two directions, and both bits must come through.
    const Hat hats[] = {{SDL_HAT_UP, UP},     {SDL_HAT_RIGHT, RIGHT},        {SDL_HAT_DOWN, DOWN},
                        {SDL_HAT_LEFT, LEFT}, {SDL_HAT_RIGHTUP, RIGHT | UP}, {SDL_HAT_LEFTDOWN, LEFT | DOWN},
                        {SDL_HAT_CENTERED, 0}};
    for (const Hat &h : hats) {
        SDL_SetJoystickVirtualHat(handle(id), 0, h.hat);
        pump();
        EXPECT_EQ(sdl_pad_joystick(1), h.bits) << "hat " << int(h.hat);
    }
    for (int b = 0; b < 3; b++) {
        SDL_SetJoystickVirtualButton(handle(id), b, true);
        pump();
        // Bindings play no part here: index 1 would be East, the second button, on a gamepad, but
        // on a plain joystick it is FIRE like the others.
        EXPECT_EQ(sdl_pad_joystick(1), FIRE) << "button " << b;
        SDL_SetJoystickVirtualButton(handle(id), b, false);
        pump();
    }
    // One axis is no stick.
    SDL_JoystickID wheel = attach(SDL_JOYSTICK_TYPE_WHEEL, 1, 0, 0, "Wheel");
    pump();
    SDL_SetJoystickVirtualAxis(handle(wheel), 0, -32768);
    pump();
    // Which port the wheel gets depends on the build, so both are checked; the arcade stick is
    // still attached but at rest.
    EXPECT_EQ(sdl_pad_joystick(0) | sdl_pad_joystick(1), 0);
}
