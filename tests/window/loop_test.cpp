// loop_test.cpp - the window loop driven in-process: the program's own entry runs on the main
// thread in a window on an Xvfb server, on the probe's disk and a Disk 2, while a driver thread
// plays the player: it presses the menu's buttons through the same functions the buttons call, and
// drops files as the window system would, each step run on the main thread between the loop's
// events. Covered: pictures slower than a frame (the game keeps its pace, the player is told);
// Quick load without a state file, Quick save, Quick load closing the menu; Reset with DF0 empty,
// with a disk the game does not boot from, and with Disk 1; a different Disk 1 dropped on the
// window (the machine boots again from it); Open Disk… without a system file dialog (the menu's
// chooser: a file refused with its reason, Disk 2 attached again without a reset); the start's
// banner lines and an error a later success makes untrue; a key held when the window loses the
// keyboard; a damaged state refused with its reason and the game playing on; the window closed.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "amiga.h"
#include "entry.h"
#include "menu.h"
#include "xvfb.h"

int boltrush_main(int argc, char **argv); // the program's entry, renamed for this test

namespace {

using Step = std::function<void()>;

void run_step(void *step) { (*static_cast<Step *>(step))(); }

// Runs `step` on the main thread, between the loop's events, and waits for it.
void on_main(Step step) { SDL_RunOnMainThread(run_step, &step, true); }

// Asks `ready` on the main thread until it holds, for 60 s at most.
bool until(const std::function<bool()> &ready) {
    for (int i = 0; i < 1200; i++) {
        bool yes = false;
        on_main([&] { yes = ready(); });
        if (yes) return true;
        SDL_Delay(50);
    }
    return false;
}

// A notification with this text is showing or waiting.
bool noted(const char *text) {
    for (int i = 0; i < menu.note_count; i++)
        if (std::strstr(menu.notes[i].text, text)) return true;
    return false;
}

bool in(const char (*lines)[512], int count, const char *text) {
    for (int i = 0; i < count; i++)
        if (std::strstr(lines[i], text)) return true;
    return false;
}

bool banner_has(const char *text) { return in(menu.banner, menu.banner_count, text); }
bool message_has(const char *text) { return in(menu.messages, menu.message_count, text); }

// The Amiga keyboard holds the key down (keyboard.device's matrix, kept from boot on).
bool amiga_held(uint8_t code) { return machine.hle.key_matrix[code >> 3] >> (code & 7) & 1; }

void push_key(SDL_EventType type, SDL_Scancode scancode) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.scancode = scancode;
    e.key.down = type == SDL_EVENT_KEY_DOWN;
    SDL_PushEvent(&e);
}

void drop(const std::string &path) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_EVENT_DROP_FILE;
    e.drop.data = path.c_str();
    SDL_PushEvent(&e);
}

struct Driver {
    std::string state, other_disk1, disk2, junk;
    std::vector<std::string> failures;

    void expect(bool ok, const std::string &what) {
        if (!ok) failures.push_back(what);
    }

    void play() {
        while (!sdl_menu_action_event) SDL_Delay(20); // the menu is set up: SDL runs
        expect(until([] { return sdl_booted && machine.frame_count > 50; }), "the game did not start");
        expect(until([] { return banner_has("Unknown dump of Disk 1") && banner_has("Unknown dump of Disk 2"); }),
               "a line of the start's banner was lost");

        // Pictures that take 150 ms each (the main thread held between the loop's events, as a slow
        // driver would hold it in the swap): the game keeps its pace, seven or eight frames to a
        // picture rather than one, and the player is told once.
        uint32_t start = 0, end = 0;
        on_main([&] { start = machine.frame_count; });
        constexpr uint32_t SLOW = 20;
        for (uint32_t i = 0; i < SLOW; i++) on_main([] { SDL_Delay(150); });
        on_main([&] { end = machine.frame_count; });
        expect(end - start >= 5 * SLOW, "slow pictures slowed the game: " + std::to_string(end - start) + " frames");
        expect(until([] { return noted("Drawing is slower than the game: frames are skipped"); }),
               "no word of the skipped frames");

        on_main([] {
            sdl_menu_show(1);
            menu_state_load();
        });
        expect(until([] { return noted("State not loaded: no state file") && message_has("no state at"); }),
               "Quick load without a file");
        on_main([] { menu_state_save(); });
        expect(until([] { return noted("State saved") && !message_has("no state at"); }),
               "Quick save, or its error left standing after it");
        expect(std::filesystem::file_size(state) == state_size(), "the state file's size");
        on_main([] {
            sdl_menu_show(1);
            menu_state_load();
        });
        expect(until([] { return noted("State loaded") && !sdl_menu_is_open(); }),
               "Quick load did not load, or left the menu open");

        on_main([] {
            sdl_menu_show(1);
            menu_insert(0, -1);
            menu_reset();
        });
        expect(until([] { return noted("Not reset: DF0 is empty") && !sdl_menu_is_open(); }), "Reset, DF0 empty");
        on_main([] {
            menu_insert(0, 1);
            menu_reset();
        });
        expect(until([] { return noted("Not reset: the game does not boot from Disk 2 (Iron Rally) in DF0"); }),
               "Reset with Disk 2 in DF0");
        uint32_t before = 0;
        on_main([&] {
            before = machine.frame_count;
            menu_insert(0, 0);
            menu_reset();
        });
        expect(until([&] { return noted("Machine reset") && machine.frame_count < before; }), "Reset with Disk 1");

        // Open Disk… on a system with no file dialog: the player is told, and the menu's chooser
        // takes the path. A file that is no disk image is refused with its reason where the player
        // looks; Disk 2 again is attached as it is, nothing replaced.
        on_main([] {
            sdl_menu_show(1);
            menu_open_disk();
        });
        expect(until([] { return noted("No file dialog on this system") && menu.chooser.action == SDL_MENU_OPEN_DISK; }),
               "no chooser without a file dialog");
        uint32_t paused_at = 0;
        on_main([&] { paused_at = machine.frame_count; });
        for (const std::string *path : {&junk, &disk2})
            on_main([&] {
                std::snprintf(menu.chooser.name, sizeof menu.chooser.name, "%s", path->c_str());
                menu_chooser_choose();
            });
        expect(until([] { return message_has("junk.adf: not an 880 KB double-density ADF"); }),
               "a refused file's reason");
        bool kept = false;
        on_main([&] { kept = sdl_booted && machine.frame_count == paused_at; });
        expect(kept, "Disk 2 opened again replaced something");
        drop(other_disk1);
        expect(until([] { return noted("Machine reset with the new disks") && sdl_booted; }),
               "a different Disk 1 dropped: no new boot");

        // A flipper held (left Alt gives the Amiga's left Shift) when another window takes the
        // keyboard: the game sees its release then, and the host key's own release later goes
        // nowhere.
        push_key(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_LALT);
        expect(until([] { return amiga_held(0x60); }), "the flipper never went down");
        SDL_Event lost;
        SDL_zero(lost);
        lost.type = SDL_EVENT_WINDOW_FOCUS_LOST;
        SDL_PushEvent(&lost);
        expect(until([] { return !amiga_held(0x60); }), "the flipper stayed down when the window lost the keyboard");
        push_key(SDL_EVENT_KEY_UP, SDL_SCANCODE_LALT);

        // One byte of the file changed: the state is refused with its reason, and the game plays
        // on from where it was once the menu closes.
        {
            std::fstream file(state, std::ios::in | std::ios::out | std::ios::binary);
            file.seekg(1 << 20);
            const char byte = char(file.get() ^ 0x20);
            file.seekp(1 << 20);
            file.put(byte);
        }
        uint32_t refused_at = 0;
        on_main([] {
            sdl_menu_show(1);
            menu_state_load();
        });
        expect(until([] { return message_has("state.sav: damaged (checksum mismatch)"); }),
               "a damaged state was not refused with its reason");
        on_main([&] {
            refused_at = machine.frame_count;
            sdl_menu_show(0);
        });
        expect(until([&] { return machine.frame_count > refused_at + 10 && !machine.fatal; }),
               "the game did not play on after a damaged state");

        SDL_Event quit;
        SDL_zero(quit);
        quit.type = SDL_EVENT_QUIT;
        SDL_PushEvent(&quit);
    }
};

std::string read_file(const std::filesystem::path &path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

} // namespace

TEST(WindowLoop, TheMenusActionsAndDroppedDisks) {
    Xvfb xvfb;
    const std::string display = xvfb_start(&xvfb);
    if (display.empty()) GTEST_SKIP() << xvfb.no_server;
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIO_DRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", "/nonexistent-loop-test", 1); // no applications-menu entry here

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("loop-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "pref");
    std::ofstream(dir / "pref" / "settings.ini") << "welcome=0\n";
    // Another dump of Disk 1: the probe's disk with a byte changed in a block no file uses.
    std::string image = read_file(PROBE_DISK);
    ASSERT_EQ(image.size(), 901120u);
    image[1759 * 512 + 100] ^= 0x5A;
    std::ofstream(dir / "other.adf", std::ios::binary) << image;

    Driver driver;
    driver.state = (dir / "state.sav").string();
    driver.other_disk1 = (dir / "other.adf").string();
    driver.disk2 = SECOND_DISK;
    driver.junk = (dir / "junk.adf").string();
    std::ofstream(driver.junk) << "not a disk image\n";
    SDL_SetHint(SDL_HINT_FILE_DIALOG_DRIVER, "none"); // a system without a file dialog
    const std::string pref = (dir / "pref").string(), shots = (dir / "shots").string();
    std::vector<std::string> args = {"boltrush", "--pref", pref, "--state", driver.state, "--shot-dir", shots,
                                     PROBE_DISK, SECOND_DISK};
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::thread player([&] { driver.play(); });
    const int result = boltrush_main(int(args.size()), argv.data());
    player.join();
    xvfb_stop(&xvfb);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(result, 0);
    for (const std::string &f : driver.failures) ADD_FAILURE() << f;
}
