// menu_test.cpp - the menu's state record without a window, with a test game (menu_game.cpp,
// built once with joysticks, hacks and four disks and once keyboard-only): the lists refreshed
// from the disk roles, settings and bindings; the binding wait; the notes' fading and the limits
// of the notes and messages; banner and disk light timing; the dp rule; the actions posted to the
// window loop; the welcome overlay's "Remember"; and the asset store with its markup and style
// readers.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "amiga.h"
#include "game.h"
#include "image.h"
#include "menu.h"

namespace {

// One machine serves all the tests and outlives each of them, so SetUp puts back the fields the
// tests change. A test that writes another field must have it reset there too, or its value
// carries over to the next test.
Machine machine;
// A constant rather than #if blocks, so both branches of a check compile in either build. Tests
// compare flags with it directly, pick counts with it, or skip when they need the four disks or
// two drives.
constexpr bool full = MENU_GAME_FULL;

// A file that cannot be opened gives an empty string, so a search in it returns npos and the
// calling test fails with a plain message.
std::string read_file(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a fresh folder, settings file and menu model. The SDL event queue is set up once
// for the suite and shared, which is why SetUp ends by emptying it.
class MenuModel : public testing::Test {
protected:
    // Ends in a slash, so file names are appended directly. It stays empty if mkdtemp fails, and
    // TearDown's command then names nothing to remove.
    std::string folder;

    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_FILE_DIALOG_DRIVER, "none"); // a system without a file dialog
        // Only the event subsystem is started: the menu's actions travel through SDL's event
        // queue, while a window or display is never needed here.
        ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS)) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        // mkdtemp writes the unique name over the X's in place, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/menu_test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = std::string(name) + "/";
        // The folder is new and holds no settings.ini yet, and the load must still return 0.
        // Loading comes before the settings and bindings are applied below.
        ASSERT_EQ(sdl_settings_load((folder + "settings.ini").c_str()), 0);
        // The hacks are cleared before the settings are applied to the machine, since values
        // chosen by an earlier test would otherwise still be in it.
        std::memset(machine.hacks, 0, sizeof machine.hacks);
        std::memset(machine.hack_state, 0, sizeof machine.hack_state);
        sdl_settings_apply(&machine, 1);
        // Zero means that no scale is forced. The settings test forces 3, and an early failure
        // there would leave it in place for the tests that follow.
        sdl_scale_force(0);
        sdl_bindings_apply();
        // The roles are global, and the disks test points them at a dummy image. Zeroing gives
        // each role no image, an empty path and attached 0.
        std::memset(sdl_roles, 0, sizeof sdl_roles);
        machine.booted = 0;
        // Filling each byte with 0xff makes a signed entry of whatever width read as -1, the value
        // for an empty drive.
        std::memset(machine.drive_role, -1, sizeof machine.drive_role);
        machine.disk_access = 0;
        // Comes after the resets above, because tests such as the first one read the model right
        // away, without a refresh of their own.
        ASSERT_EQ(menu_model_init(nullptr, &machine), 0);
        // Throws away whatever earlier tests or the set-up left in the queue, so that a test
        // counts just the events it causes itself.
        posted();
    }

    void TearDown() override { std::system(("rm -rf " + folder).c_str()); }

    // The menu's actions and quit requests posted since the last call.
    static std::vector<SDL_Event> posted() {
        // Polling removes events of other kinds too, so a second call returns just what was posted
        // in between. A path in an event's data1 is not freed here: the caller passes it to
        // SDL_free.
        std::vector<SDL_Event> events;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == sdl_menu_action_event || e.type == SDL_EVENT_QUIT) events.push_back(e);
        return events;
    }

    // Includes notes that still wait in the queue, unlike shown_notes below, which leaves out
    // those not started or still at opacity 0.
    static std::vector<std::string> note_texts() {
        std::vector<std::string> texts;
        for (int i = 0; i < menu.note_count; i++) texts.push_back(menu.notes[i].text);
        return texts;
    }
};

TEST_F(MenuModel, StartsOnTheAboutPageWithTheGamesFacts) {
    EXPECT_STREQ(menu.page, "about");
    // No row is waiting for a key. Row numbers start at 0, so -1 is the free value.
    EXPECT_EQ(menu.binding, -1);
    EXPECT_FALSE(menu.open);
    EXPECT_STREQ(menu.title, "Menu Test");
    EXPECT_STREQ(menu.menu_key, "F1");
    EXPECT_EQ(menu.state_keys, full);
    EXPECT_EQ(menu.joystick, full);
    EXPECT_EQ(menu.two_joysticks, full);
    EXPECT_TRUE(menu.controls);
    EXPECT_TRUE(menu.welcome_on);
    EXPECT_NE(sdl_menu_action_event, 0u);
    EXPECT_EQ(menu.hack_count, full ? 2 : 0) << "no hacks: the Hacks page has no rows and no button";
}

TEST_F(MenuModel, NotesFadeInHoldAndFadeOut) {
    menu_note_add("Saved", 0, 1000);
    // The times count from the moment the note was added, 1000. Opacity rises in a straight line
    // over 150 ms, so 75 ms gives 0.5; it holds until 3,000 and falls over 500 ms, so 3,250 gives
    // 0.5 again. At exactly 3,500 the note is invisible but still counted, and one millisecond
    // later it is removed.
    const struct {
        uint64_t at;
        float opacity;
    } cases[] = {{0, 0}, {75, 0.5f}, {150, 1}, {3000, 1}, {3250, 0.5f}, {3500, 0}};
    for (const auto &c : cases) {
        menu_overlays_update(1000 + c.at);
        ASSERT_EQ(menu.note_count, 1) << c.at;
        EXPECT_FLOAT_EQ(menu.notes[0].opacity, c.opacity) << c.at;
    }
    menu_overlays_update(1000 + 3501);
    EXPECT_EQ(menu.note_count, 0) << "gone after 3,500 ms";
}

// Notes shown (started) in queue order, with their opacity.
std::vector<std::string> shown_notes() {
    std::vector<std::string> texts;
    for (int i = 0; i < menu.note_count; i++)
        if (menu.notes[i].started && menu.notes[i].opacity > 0) texts.push_back(menu.notes[i].text);
    return texts;
}

TEST_F(MenuModel, NotesQueueSoThatNoneIsLost) {
    // Five at once, as at a start with five unknown dumps: four show, the fifth takes its turn.
    for (int i = 1; i <= 5; i++) menu_note_add(("note " + std::to_string(i)).c_str(), i == 5, 0);
    menu_overlays_update(1000);
    EXPECT_EQ(shown_notes(), (std::vector<std::string>{"note 1", "note 2", "note 3", "note 4"}));
    ASSERT_EQ(menu.note_count, 5);
    EXPECT_FALSE(menu.notes[4].started);
    // The first four count from when they were added, time 0, and not from the update at 1000: at
    // 3501 they are past 3,500 ms and leave. The same update starts note 5, whose time counts from
    // here, so waiting costs it nothing.
    menu_overlays_update(3501);
    EXPECT_EQ(note_texts(), std::vector<std::string>{"note 5"});
    menu_overlays_update(3501 + MENU_NOTE_RISE_MS);
    EXPECT_EQ(shown_notes(), std::vector<std::string>{"note 5"}) << "shown for its whole time";
    EXPECT_FLOAT_EQ(menu.notes[0].opacity, 1);
    EXPECT_TRUE(menu.notes[0].error);
    menu_overlays_update(3501 + MENU_NOTE_GONE_MS + 1);
    EXPECT_EQ(menu.note_count, 0);

    // The same note again while it shows holds it at full strength from now on: no copy.
    menu_note_add("State saved", 0, 10000);
    menu_note_add("State saved", 1, 10100); // an error is another note
    // A repeat is recognised by its text together with its error flag, so this one matches the
    // first note and leaves the error beside it alone.
    menu_note_add("State saved", 0, 12000);
    EXPECT_EQ(note_texts(), (std::vector<std::string>{"State saved", "State saved"}));
    menu_overlays_update(12000);
    // A restart at the time of the repeat would fade the note in again from 0. Its start is
    // instead set back by the rise time, which puts it at full opacity at once.
    EXPECT_FLOAT_EQ(menu.notes[0].opacity, 1);
    // This is the last moment of the repeated note, whose time now counts from 12000 less the
    // rise. With a rise of 150 and an end at 3,500 that is 15350; the error, added at 10100, is
    // 5,250 ms old by then and gone.
    menu_overlays_update(12000 - MENU_NOTE_RISE_MS + MENU_NOTE_GONE_MS);
    EXPECT_EQ(menu.note_count, 1) << "the error went; the repeated note still shows";
    // Late enough to empty the queue, so the overflow below starts from no notes.
    menu_overlays_update(20000);

    // A full queue sums the rest up in its last note.
    for (int i = 0; i < MENU_NOTE_QUEUE + 3; i++)
        menu_note_add(("n" + std::to_string(i)).c_str(), i == MENU_NOTE_QUEUE + 1, 30000);
    ASSERT_EQ(menu.note_count, MENU_NOTE_QUEUE);
    const NoteRow &last = menu.notes[MENU_NOTE_QUEUE - 1];
    EXPECT_STREQ(last.text, ("n" + std::to_string(MENU_NOTE_QUEUE - 1)).c_str());
    EXPECT_EQ(last.more, 3);
    EXPECT_TRUE(last.error) << "an error among them marks the sum";
}

TEST_F(MenuModel, BannerLinesJoinWhileItShows) {
    // The lines arrive at 100, 200 and so on to 500, and each joins the banner that is already up.
    // The time to go is measured from the newest line, which is why the check below starts from
    // 500.
    for (int i = 1; i <= 5; i++) menu_banner_add(("Unknown dump of Disk " + std::to_string(i)).c_str(), 100 * i);
    ASSERT_EQ(menu.banner_count, 5);
    EXPECT_STREQ(menu.banner[0], "Unknown dump of Disk 1");
    EXPECT_STREQ(menu.banner[4], "Unknown dump of Disk 5");
    menu_overlays_update(500 + MENU_BANNER_MS - 1);
    EXPECT_TRUE(menu.banner_on) << "the last line gets its whole time";
    // Joining depends on the banner still being on, so a line added now goes to the same banner.
    // "six" takes the last free place; "seven" finds none and is counted in banner_more without
    // its text being kept.
    menu_banner_add("six", 600);
    menu_banner_add("seven", 700);
    EXPECT_EQ(menu.banner_count, MENU_BANNER_LINES);
    EXPECT_EQ(menu.banner_more, 1);
    menu_overlays_update(700 + MENU_BANNER_MS);
    EXPECT_FALSE(menu.banner_on);
    menu_banner_add("later", 20000);
    EXPECT_EQ(menu.banner_count, 1) << "a new banner once the old one has gone";
    EXPECT_EQ(menu.banner_more, 0);
    EXPECT_STREQ(menu.banner[0], "later");
}

TEST_F(MenuModel, MessagesKeepTheNewestAndAreSeenWhereverTheMenuIs) {
    // The message list drops its oldest entry when full, the reverse of the note queue, which
    // keeps the oldest and counts the rest. Seven messages therefore leave 2 to 7 here, while all
    // seven notes are queued.
    for (int i = 1; i <= 7; i++) sdl_menu_message(("message " + std::to_string(i)).c_str());
    ASSERT_EQ(menu.message_count, 6);
    EXPECT_STREQ(menu.messages[0], "message 2") << "the seventh pushes the first out";
    EXPECT_STREQ(menu.messages[5], "message 7");
    // While the menu is closed each one also shows as an error note; the opened menu shows them
    // itself and the notes go.
    ASSERT_EQ(menu.note_count, 7);
    EXPECT_TRUE(menu.notes[0].error);
    // A plain note, not an error. It shows that opening the menu takes away the error notes made
    // by the messages and leaves other notes in place.
    sdl_menu_notify("Press F1 for the menu", 0);
    sdl_menu_show(1);
    EXPECT_EQ(note_texts(), std::vector<std::string>{"Press F1 for the menu"});
    // The list is already full, so this pushes out "message 2" and the count stays at 6. With the
    // menu open no note is made for it.
    sdl_menu_message("while open");
    EXPECT_EQ(menu.note_count, 1);
    EXPECT_EQ(menu.message_count, 6);
    menu_messages_clear();
    EXPECT_EQ(menu.message_count, 0);
}

TEST_F(MenuModel, ASuccessClearsTheMessagesThatNameItsFile) {
    // Near misses for /p/state.sav: a longer name that begins with the same path, the same file
    // name in another folder, and a message about another file. A plain substring search would
    // wrongly clear the first.
    const char *const kept[] = {
        "no state at /p/state.sav2",
        "cannot write the state /p/x/state.sav",
        "x.adf: not a disk of Menu Test",
    };
    // The path may close the message or stand at its start with a colon after it; both count as
    // naming the file.
    const char *const cleared[] = {
        "no state at /p/state.sav",
        "/p/state.sav: truncated or oversized",
        "cannot write the state /p/state.sav",
    };
    // Kept and cleared messages alternate, so the removal has to close gaps in the middle of the
    // list and still keep the order. Six is exactly the list's limit, so none is pushed out.
    for (const char *m : {kept[0], cleared[0], kept[1], cleared[1], kept[2], cleared[2]}) sdl_menu_message(m);
    sdl_menu_resolved("/p/state.sav"); // saved there, or loaded from there
    std::vector<std::string> left;
    for (int i = 0; i < menu.message_count; i++) left.push_back(menu.messages[i]);
    EXPECT_EQ(left, std::vector<std::string>(std::begin(kept), std::end(kept)));
    sdl_menu_message("cannot read /d/a.adf");
    // The message added above makes four, and this takes it away again, leaving the three kept
    // earlier.
    sdl_menu_resolved("/d/a.adf"); // opened after all
    EXPECT_EQ(menu.message_count, 3);
    sdl_menu_resolved("");
    EXPECT_EQ(menu.message_count, 3);
}

TEST_F(MenuModel, BannerAndDiskLightTiming) {
    sdl_menu_banner("dos: Disk 2 is not in any drive");
    ASSERT_TRUE(menu.banner_on);
    // sdl_menu_banner takes no time from the caller, so the start is read back from the model and
    // the limits are measured from it. The time is up at exactly 10,000 ms.
    const uint64_t set = menu.banner_time;
    menu_overlays_update(set + 9999);
    EXPECT_TRUE(menu.banner_on);
    menu_overlays_update(set + 10000);
    EXPECT_FALSE(menu.banner_on);

    // The disk light has its own made-up clock from here on. The first update sees no access and
    // leaves the light off.
    menu_overlays_update(5000);
    EXPECT_FALSE(menu.disk_light);
    // disk_access works as a counter: a value that differs from the one at the last update means
    // the disk was read in between. The number itself does not matter.
    machine.disk_access = 3;
    menu_overlays_update(5000);
    EXPECT_TRUE(menu.disk_light);
    menu_overlays_update(5300);
    machine.disk_access = 4; // still reading: the light stays on from here
    // The change from 3 to 4 is noticed at this update, so the 500 ms count from 5400: at 5899 the
    // light is still on after 499 ms, at 5900 it goes off. Counting from the first access at 5000
    // would have ended it at 5500.
    menu_overlays_update(5400);
    menu_overlays_update(5899);
    EXPECT_TRUE(menu.disk_light);
    menu_overlays_update(5900);
    EXPECT_FALSE(menu.disk_light) << "500 ms without access";
}

TEST(MenuScale, PanelFitsTheWindow) {
    // The panel is 600 dp wide and the ratio is the display scale, cut down when the panel would
    // not fit. At scale 2 it needs 1,200 pixels: a 1,000-pixel window gives 1000 / 600, one of
    // 2,000 keeps 2. At scale 1.5 a 600-pixel window gives 600 / 600 = 1. An unknown scale of 0
    // counts as 1.
    const struct {
        float display_scale;
        int width;
        float ratio;
    } cases[] = {
        {2, 1000, 1000.0f / 600}, // the panel would be 1200 pixels
        {2, 2000, 2},
        {1, 1920, 1},
        {1.5f, 600, 1},
        {0, 1920, 1}, // scale unknown
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(menu_dp_ratio(c.display_scale, c.width), c.ratio) << c.display_scale << " " << c.width;
}

TEST_F(MenuModel, DisksShowEachRolesStateSourceAndDrives) {
    if (!full) GTEST_SKIP() << "four disks in the full game";
    // Only the address matters, as the sign that a role has an image. It is static because
    // sdl_roles still holds the pointer after the test returns, until the next SetUp clears it.
    static uint8_t image[1];
    // Fills a role by hand, without reading or grading a real disk file, so a test can set the
    // grade, the path and the attached flag independently.
    auto give = [](int role, int grade, const char *path, int attached) {
        sdl_roles[role].image = image;
        sdl_roles[role].grade = grade;
        std::snprintf(sdl_roles[role].path, sizeof sdl_roles[role].path, "%s", path);
        sdl_roles[role].attached = attached;
    };
    // The save disk gets a path but no image, and is still reported as writable and not as
    // missing.
    std::snprintf(sdl_roles[3].path, sizeof sdl_roles[3].path, "/pref/menutestsave.adf");
    // The rows are copies made by a refresh, so changes to the roles or the machine show only
    // after this call. Its argument tells whether the machine has booted.
    sdl_menu_refresh(0);
    const struct {
        const char *label, *state, *source;
        bool writable;
    } missing[] = {
        {"Disk 1", "missing, needed to start", "", false},
        {"Disk 2", "missing, optional", "", false},
        {"Extra disk", "missing, needed later", "", false},
        {"Save disk", "writable", "/pref/menutestsave.adf", true},
    };
    ASSERT_EQ(menu.disk_count, 4);
    for (int r = 0; r < 4; r++) {
        EXPECT_STREQ(menu.disks[r].label, missing[r].label);
        EXPECT_STREQ(menu.disks[r].state, missing[r].state);
        EXPECT_STREQ(menu.disks[r].source, missing[r].source);
        EXPECT_EQ(menu.disks[r].writable, missing[r].writable);
    }
    ASSERT_EQ(menu.drive_count, 2);
    EXPECT_STREQ(menu.drives[0].disk, "Disk 1") << "before the boot: the disk it will start with";
    EXPECT_STREQ(menu.drives[1].disk, "empty") << "without Disk 2 the required drives apply";
    EXPECT_STREQ(menu.drives[1].name, "DF1");
    // No role is attached yet, so the choices for a drive come down to the Empty entry.
    ASSERT_EQ(menu.choice_count, 1);
    EXPECT_STREQ(menu.drive_choices[0].label, "Empty");

    // Disk 2 has an image but is not attached. It therefore counts as present for the start drives
    // and yet is left out of the choices below, which makes the listed roles 0, 2 and then -1.
    give(0, SDL_GRADE_VERIFIED, "/d/one.adf", 1);
    give(1, SDL_GRADE_KNOWN, "/d/two.zip", 0);
    give(2, SDL_GRADE_UNKNOWN, "/d/extra.adz", 1);
    sdl_menu_refresh(0);
    EXPECT_STREQ(menu.disks[0].state, "verified dump");
    EXPECT_STREQ(menu.disks[1].state, "known dump");
    EXPECT_STREQ(menu.disks[2].state, "unknown dump");
    EXPECT_STREQ(menu.disks[2].source, "/d/extra.adz");
    EXPECT_STREQ(menu.drives[1].disk, "Disk 2") << "all optional disks there: the optional drives apply";
    EXPECT_EQ(menu.drives[1].role, 1);
    ASSERT_EQ(menu.choice_count, 3) << "the attached roles, then Empty";
    EXPECT_EQ(menu.drive_choices[0].role, 0);
    EXPECT_EQ(menu.drive_choices[1].role, 2);
    EXPECT_EQ(menu.drive_choices[2].role, -1);

    // Deliberately unlike the start drives, which would give Disk 1 and Disk 2. The rows can match
    // only if they are read from the machine once it has booted.
    machine.drive_role[0] = 2;
    machine.drive_role[1] = -1;
    sdl_menu_refresh(1);
    EXPECT_TRUE(menu.booted);
    EXPECT_STREQ(menu.drives[0].disk, "Extra disk") << "after the boot: what the machine holds";
    EXPECT_STREQ(menu.drives[1].disk, "empty");
    EXPECT_EQ(menu.drives[1].role, -1);
}

TEST_F(MenuModel, InsertReportsTheDrivesOnStandardOutputAndAsNotes) {
    if (!full) GTEST_SKIP() << "two drives in the full game";
    machine.booted = 1;
    testing::internal::CaptureStdout();
    // Drives are numbered from 0, so 1 is DF1, and role -1 takes the disk out. The same text goes
    // to standard output and into a note.
    menu_insert(1, -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DF1: empty\n");
    EXPECT_EQ(note_texts(), std::vector<std::string>{"DF1: empty"});
    machine.booted = 0;
}

TEST_F(MenuModel, SettingsAndHacksCarryTheirValues) {
    // A reference into the global model, so each check below sees the value left by the latest
    // refresh without fetching the row again.
    const OptionRow &scale = menu.settings[SDL_SETTING_SCALE];
    EXPECT_STREQ(menu.settings[SDL_SETTING_CRT].type, "bool");
    EXPECT_STREQ(scale.type, "choice");
    EXPECT_EQ(scale.choice_count, 2);
    EXPECT_EQ(scale.value, 1);
    EXPECT_STREQ(scale.status, "");

    sdl_scale_force(3);
    // Showing the menu refreshes the rows; forcing the scale alone does not touch the value
    // already copied into them.
    sdl_menu_show(1);
    EXPECT_EQ(scale.value, -1) << "forced by --scale: no choice marked";
    // The first argument picks the settings (false) or the hacks (true), then come the row and the
    // value. Choosing a scale also lifts the forced one, so the new choice takes effect and is
    // marked.
    menu_choose(false, SDL_SETTING_SCALE, 0);
    EXPECT_EQ(scale.value, 0);
    EXPECT_EQ(sdl_scale_forced(), 0);
    menu_choose(false, SDL_SETTING_CRT, 1);
    EXPECT_EQ(menu.settings[SDL_SETTING_CRT].value, 1);
    // Read back without any save call in between: a choice is written to the file as soon as it is
    // made.
    const std::string saved = read_file(folder + "settings.ini");
    EXPECT_NE(saved.find("scale=integer\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("crt=1\n"), std::string::npos) << saved;

    // A return rather than a skip, because the settings part above has already run and counts in
    // the small build too.
    if (!full) return;
    // The two states are written by hand; 1 is shown as "active" and 2 as "mismatch". They reach
    // the rows through the refresh that the next choice brings.
    machine.hack_state[0] = 1;
    machine.hack_state[1] = 2;
    // Value 2 is the last of the three choices of this hack. It goes to the machine, to the row,
    // and by name to the settings file.
    menu_choose(true, 1, 2);
    EXPECT_EQ(machine.hacks[1], 2);
    EXPECT_STREQ(menu.hacks[0].status, "active");
    EXPECT_STREQ(menu.hacks[1].status, "mismatch");
    EXPECT_STREQ(menu.hacks[1].type, "choice");
    EXPECT_EQ(menu.hacks[1].value, 2);
    EXPECT_EQ(menu.hacks[1].choice_count, 3);
    EXPECT_NE(read_file(folder + "settings.ini").find("hack.palette=vivid\n"), std::string::npos);
    // The hack stays at 0, the value SetUp gave it: a value outside the row's range is refused and
    // not cut to the nearest one.
    menu_choose(true, 0, 5); // not a value of an on/off hack
    EXPECT_EQ(menu.hacks[0].value, 0);
}

TEST_F(MenuModel, ControlsListTheBindableActionsWithTheirKeys) {
    // Every bindable action, the game's and the host's, by its label, joystick or not.
    std::vector<std::string> labels, bindable;
    for (int r = 0; r < menu.command_count; r++) labels.push_back(menu.commands[r].label);
    // Actions are numbered without gaps from sdl_commands_first() up to, but not including,
    // sdl_commands_end(). Row r of the page stands for action first + r, a relation that the
    // checks below and the binding test depend on.
    for (int a = sdl_commands_first(); a < sdl_commands_end(); a++) bindable.push_back(sdl_command_label(a));
    EXPECT_EQ(labels, bindable);
    EXPECT_TRUE(menu.controls) << "the Controls page is offered";
    const std::vector<std::string> game =
        full ? std::vector<std::string>{"Joystick up",    "Joystick down", "Joystick left", "Joystick right",
                                        "Joystick fire", "Joystick button 2", "Pause"}
             : std::vector<std::string>{"Pause"};
    ASSERT_GE(labels.size(), game.size());
    // The game's own actions come first and the host's follow, so just the front of the list is
    // compared. How many host actions there are is left open.
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + std::ptrdiff_t(game.size())), game);
    if (full) {
        EXPECT_TRUE(menu.commands[0].pad);
        EXPECT_FALSE(menu.commands[6].pad);
    }
    // Each row's chips in binding-table order.
    for (int r = 0; r < menu.command_count; r++) {
        std::vector<int32_t> expected, shown;
        for (int i = 0; i < sdl_bindings_count(); i++)
            if (sdl_bindings_get(i)->action == sdl_commands_first() + r) expected.push_back(sdl_bindings_get(i)->key);
        for (int k = 0; k < menu.commands[r].key_count; k++) shown.push_back(menu.commands[r].keys[k].input);
        EXPECT_EQ(shown, expected) << labels[size_t(r)];
    }
    // Pause is the last of the game's actions in both builds: row 6 after the six joystick rows,
    // or row 0 without them.
    const CommandRow &pause = menu.commands[game.size() - 1];
    ASSERT_EQ(pause.key_count, 1);
    EXPECT_STREQ(pause.keys[0].name, "P");
    if (full) {
        EXPECT_STREQ(menu.commands[4].keys[0].name, "Right Ctrl");
    }
}

TEST_F(MenuModel, BindingWaitsForOneKeyAndEndsOnEveryWayOut) {
    // Subtracting the first action turns an action number into a row number. That gives 6 in the
    // full build and 0 in the keyboard-only one.
    const int row = SDL_BIND_JOY_ACTIONS - sdl_commands_first(); // Pause, the game's first command
    const int32_t B = SDL_SCANCODE_B;
    menu_bind_key(row);
    EXPECT_EQ(sdl_menu_binding(), 0) << "only while the menu is open";
    sdl_menu_show(1);
    EXPECT_EQ(menu.binding, -1) << "opening starts without a pending binding";

    menu_bind_key(row);
    EXPECT_EQ(sdl_menu_binding(), 1);
    // The key goes to the row that waits and ends the wait. It is added after the default P, which
    // stays bound, so it appears as the second chip.
    sdl_menu_bind(B);
    EXPECT_EQ(sdl_menu_binding(), 0);
    ASSERT_EQ(menu.commands[row].key_count, 2);
    EXPECT_STREQ(menu.commands[row].keys[1].name, "B");

    // The lambdas capture nothing, so they convert to plain function pointers and fit in one table
    // with their names. The order matters: "close" comes last for the check after the loop.
    const std::vector<std::pair<const char *, void (*)()>> ways_out = {
        {"cancel", [] { sdl_menu_bind(-1); }},
        {"page change", [] { menu_show_page("disks"); }},
        {"reopening", [] { sdl_menu_show(1); }},
        {"close", [] { menu_close(); }},
    };
    for (const auto &[name, way_out] : ways_out) {
        // The menu is shown again for each way out, as a binding can start only while it is open.
        // B is still bound from above, so the key count has to stay at 2.
        sdl_menu_show(1);
        menu_bind_key(row);
        ASSERT_EQ(sdl_menu_binding(), 1) << name;
        way_out();
        EXPECT_EQ(menu.binding, -1) << name;
        EXPECT_EQ(menu.commands[row].key_count, 2) << name << " binds nothing";
    }
    // Set by the page change in the loop. Neither showing the menu again nor closing it goes back
    // to another page.
    EXPECT_STREQ(menu.page, "disks");
    EXPECT_FALSE(menu.open) << "closed last";

    // Unbinding takes the key alone; the row that holds it is found from the bindings.
    menu_unbind_key(B);
    EXPECT_EQ(menu.commands[row].key_count, 1);
    sdl_menu_show(1);
    menu_bind_key(row);
    sdl_menu_bind(B);
    // Starts another wait on purpose, so that the call below has to end the wait as well as remove
    // the extra key.
    menu_bind_key(row);
    menu_bind_defaults();
    EXPECT_EQ(menu.binding, -1);
    EXPECT_EQ(menu.commands[row].key_count, 1) << "the defaults again";
}

TEST_F(MenuModel, PagesAreTheKnownOnesAndStartAtTheTop) {
    // Cleared by hand, so the check after the page change proves that the change itself asks for a
    // scroll to the top.
    menu.page_top = false;
    menu_show_page("settings");
    EXPECT_STREQ(menu.page, "settings");
    EXPECT_TRUE(menu.page_top);
    // Not one of the menu's pages: the request is ignored and the current page stays.
    menu_show_page("credits");
    EXPECT_STREQ(menu.page, "settings");
}

TEST_F(MenuModel, ButtonsPostTheirActionsToTheLoop) {
    menu_state_save();
    menu_state_load();
    menu_reset();
    menu_quit();
    std::vector<SDL_Event> events = posted();
    ASSERT_EQ(events.size(), 4u);
    const int codes[] = {SDL_MENU_STATE_SAVE, SDL_MENU_STATE_LOAD, SDL_MENU_RESET};
    // The queue keeps the order of the calls. data1 is null for these three because no file was
    // chosen for them.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(events[size_t(i)].type, sdl_menu_action_event);
        EXPECT_EQ(events[size_t(i)].user.code, codes[i]);
        EXPECT_EQ(events[size_t(i)].user.data1, nullptr) << "the state path";
    }
    EXPECT_EQ(events[3].type, uint32_t(SDL_EVENT_QUIT));

    // A dialog's choice: one action per file, each with its own copy of the path and the role.
    const char *chosen[] = {"/d/one.adf", "/d/two.zip", nullptr};
    // The tag packs the action and the role into the one user value that a dialog callback can
    // carry. Role -1 means that no particular disk was asked for. As in SDL's file dialogs, the
    // list of paths ends with a null pointer.
    menu_dialog_done(menu_dialog_tag(SDL_MENU_OPEN_DISK, -1), chosen, 0);
    const char *save[] = {"/d/save.adf", nullptr};
    menu_dialog_done(menu_dialog_tag(SDL_MENU_IMPORT_DISK, 3), save, 0);
    events = posted();
    ASSERT_EQ(events.size(), 3u);
    const struct {
        int code;
        const char *path;
        intptr_t role;
    } expected[] = {{SDL_MENU_OPEN_DISK, "/d/one.adf", -1}, {SDL_MENU_OPEN_DISK, "/d/two.zip", -1},
                    {SDL_MENU_IMPORT_DISK, "/d/save.adf", 3}};
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(events[i].user.code, expected[i].code);
        EXPECT_STREQ(static_cast<char *>(events[i].user.data1), expected[i].path);
        // The pointers must differ: SDL frees the dialog's list when the callback returns, while
        // the event is handled later.
        EXPECT_NE(events[i].user.data1, static_cast<const void *>(i < 2 ? chosen[i] : save[0]));
        // The role travels as a number cast to a pointer, so data2 points at nothing and must not
        // be followed or freed.
        EXPECT_EQ(reinterpret_cast<intptr_t>(events[i].user.data2), expected[i].role);
        // Whoever takes the event owns the copied path and frees it with SDL_free.
        SDL_free(events[i].user.data1);
    }

    // SDL tells two outcomes apart here: a list that holds just the null end mark means the user
    // cancelled, and a null list, used further down, means the dialog failed.
    const char *none[] = {nullptr};
    menu_dialog_done(menu_dialog_tag(SDL_MENU_STATE_LOAD, -1), none, 0);
    EXPECT_TRUE(posted().empty()) << "a cancelled dialog does nothing";
    // The handler takes the reason from SDL_GetError, so the text set here has to turn up both on
    // standard error and in dialog_error.
    SDL_SetError("no portal");
    testing::internal::CaptureStderr();
    menu_dialog_done(menu_dialog_tag(SDL_MENU_STATE_LOAD, -1), nullptr, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "file dialog: no portal\n");
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(menu.chooser.action, SDL_MENU_STATE_LOAD) << "a failed dialog hands over to the chooser";
    EXPECT_STREQ(menu.dialog_error, "no portal");
}

TEST_F(MenuModel, WithoutAFileDialogTheChooserTakesOverAndSaysWhy) {
    // No dialog driver (set for the suite): every file button opens the chooser, from the first.
    const std::vector<std::pair<void (*)(), int>> buttons = {
        {menu_open_disk, SDL_MENU_OPEN_DISK},
        {[] { menu_import_disk(0); }, SDL_MENU_IMPORT_DISK},
        {menu_state_save_as, SDL_MENU_STATE_SAVE},
        {menu_state_load_from, SDL_MENU_STATE_LOAD},
    };
    // The order of the table matters. The first button, Open disk, finds out that there is no
    // dialog and prints the reason; the later ones go straight to the chooser and print nothing,
    // though dialog_error stays filled for each.
    for (const auto &[press, action] : buttons) {
        sdl_menu_show(1);
        testing::internal::CaptureStderr();
        press();
        SDL_PumpEvents(); // a dialog that fails on another thread reports through the event pump
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(menu.chooser.action, action);
        EXPECT_EQ(menu.chooser.role, action == SDL_MENU_IMPORT_DISK ? 0 : -1);
        EXPECT_NE(menu.dialog_error[0], 0) << "the reason, for the chooser to show";
        // rfind with position 0 can match only at the start, so this asks whether the output
        // begins with that prefix.
        EXPECT_EQ(printed.rfind("file dialog: ", 0) == 0, action == SDL_MENU_OPEN_DISK) << printed;
        menu_close();
        EXPECT_EQ(menu.chooser.action, -1) << "closing the menu closes the chooser";
    }
    // Four buttons were pressed but one note exists, because the user is told about the missing
    // dialog just once.
    EXPECT_EQ(note_texts(), std::vector<std::string>{"No file dialog on this system: choose the file in the menu"});
    EXPECT_TRUE(menu.notes[0].error);
    EXPECT_TRUE(posted().empty());
    menu_chooser_open(SDL_MENU_OPEN_DISK, -1);
    menu_show_page("disks");
    EXPECT_EQ(menu.chooser.action, -1) << "another page closes it";
}

// A folder for the chooser: subfolders, hidden entries, and files of every kind it filters.
class MenuChooser : public MenuModel {
protected:
    // Ends in a slash like the chooser's own folder, so the two compare directly and names can be
    // appended.
    std::string files;

    void SetUp() override {
        // The base runs first: it creates the folder that files is built from, and it initialises
        // the model whose chooser folder is set below.
        MenuModel::SetUp();
        files = folder + "files/";
        // The empty first entry makes the files folder itself. x.adf is a folder with a disk's
        // extension, to show that entries are sorted into folders and files by what they are and
        // not by their names.
        for (const char *sub : {"", "sub", ".hidden", "Zfolder", "x.adf"}) SDL_CreateDirectory((files + sub).c_str());
        // The names vary in case, extension, leading dot and non-ASCII letters. Each file holds a
        // single byte that is no valid disk or state, since the list goes by name alone.
        for (const char *name : {"b.adz", "a.ADF", "c.txt", "d.zip", "z.gz", "\xc3\xbcn\xc3\xaf code.adf", "state.sav",
                                 ".secret.adf", "sub/inner.adf", "noext"})
            std::ofstream(files + name) << "x";
        std::memset(&menu.chooser.folder, 0, sizeof menu.chooser.folder);
        std::snprintf(menu.chooser.folder, sizeof menu.chooser.folder, "%s", files.c_str());
    }

    // Folders get a slash at the end, so one comparison checks both the order and the kind of each
    // entry.
    static std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (int i = 0; i < menu.chooser.file_count; i++)
            names.push_back(std::string(menu.chooser.files[i].name) + (menu.chooser.files[i].folder ? "/" : ""));
        return names;
    }

    // The chooser's field set to `name` and chosen: the posted path, or "" with the problem kept.
    static std::string choose(const char *name) {
        std::snprintf(menu.chooser.name, sizeof menu.chooser.name, "%s", name);
        menu_chooser_choose();
        std::vector<SDL_Event> events = posted();
        if (events.empty()) return "";
        EXPECT_EQ(events.size(), 1u);
        // Taking a file may close the chooser, which sets its action to -1. There is then nothing
        // left to compare with, and the event's code is compared with itself.
        EXPECT_EQ(events[0].user.code, menu.chooser.action < 0 ? events[0].user.code : menu.chooser.action);
        // The path is copied into a string before the event's memory is freed on the next line.
        std::string path = static_cast<char *>(events[0].user.data1);
        SDL_free(events[0].user.data1);
        return path;
    }
};

TEST_F(MenuChooser, ListsFoldersThenTheActionsFilesByName) {
    const std::string utf8 = "\xc3\xbcn\xc3\xaf code.adf";
    // Folders come first, then files, both sorted without regard to case: x.adf stands before
    // Zfolder. The name that begins with a two-byte letter sorts after z.gz, and names with a
    // leading dot are left out. Saving lists the same files as loading, so that an old state can
    // be picked.
    const struct {
        int action;
        std::vector<std::string> names;
    } cases[] = {
        {SDL_MENU_OPEN_DISK, {"sub/", "x.adf/", "Zfolder/", "a.ADF", "b.adz", "d.zip", "z.gz", utf8}},
        {SDL_MENU_IMPORT_DISK, {"sub/", "x.adf/", "Zfolder/", "a.ADF", utf8}},
        {SDL_MENU_STATE_LOAD, {"sub/", "x.adf/", "Zfolder/", "state.sav"}},
        {SDL_MENU_STATE_SAVE, {"sub/", "x.adf/", "Zfolder/", "state.sav"}},
    };
    for (const auto &c : cases) {
        menu_chooser_open(c.action, 1);
        EXPECT_EQ(listed(), c.names) << c.action;
        EXPECT_STREQ(menu.chooser.folder, files.c_str());
        EXPECT_FALSE(menu.chooser.root);
        EXPECT_STREQ(menu.chooser.problem, "");
    }
    menu_chooser_pick(0, false); // sub/
    EXPECT_EQ(std::string(menu.chooser.folder), files + "sub/");
    // The folder does hold inner.adf, but the last action opened in the loop was saving a state,
    // which lists no disk files.
    EXPECT_EQ(listed(), std::vector<std::string>{});
    menu_chooser_enter("..");
    EXPECT_STREQ(menu.chooser.folder, files.c_str());
    // The new folder is read before the old one is given up, so a failure leaves both the path and
    // the list of four entries as they were.
    menu_chooser_enter("gone");
    EXPECT_EQ(std::string(menu.chooser.problem), "cannot read the folder " + files + "gone/");
    EXPECT_STREQ(menu.chooser.folder, files.c_str()) << "the folder shown stays";
    EXPECT_EQ(listed().size(), 4u);
    menu_chooser_enter("/");
    EXPECT_TRUE(menu.chooser.root);
    // The root has no parent, so going up from it stays there.
    menu_chooser_enter("..");
    EXPECT_STREQ(menu.chooser.folder, "/");
}

TEST_F(MenuChooser, TakesAFileOrSaysWhyNotAndKeepsWhatWasTyped) {
    menu_chooser_open(SDL_MENU_OPEN_DISK, -1);
    const struct {
        const char *typed;
        std::string problem;
    } refused[] = {
        {"", "Type a file's name, or pick one from the list."},
        {"missing.adf", files + "missing.adf: no such file"},
        {"/nowhere/a.adf", "/nowhere/a.adf: no such file"},
    };
    for (const auto &r : refused) {
        EXPECT_EQ(choose(r.typed), "") << r.typed;
        EXPECT_EQ(menu.chooser.problem, r.problem);
        EXPECT_STREQ(menu.chooser.name, r.typed) << "the field keeps the text";
    }
    // 1,100 characters are more than a path may have here. The check looks just for the end of the
    // message, not for the name in it.
    std::string long_name(1100, 'a');
    EXPECT_EQ(choose(long_name.c_str()), "");
    EXPECT_NE(std::strstr(menu.chooser.problem, ": path too long"), nullptr);

    // A folder is entered, with a word why.
    EXPECT_EQ(choose("sub"), "");
    EXPECT_EQ(std::string(menu.chooser.problem), files + "sub is a folder: its files are listed below.");
    EXPECT_EQ(std::string(menu.chooser.folder), files + "sub/");
    EXPECT_STREQ(menu.chooser.name, "");
    menu_chooser_enter("..");

    // Taken: the whole path in SDL's memory, the same action as the dialog's; disks may come one
    // after another, so the chooser stays.
    const std::string utf8 = "\xc3\xbcn\xc3\xaf code.adf";
    EXPECT_EQ(choose(utf8.c_str()), files + utf8);
    EXPECT_EQ(menu.chooser.action, SDL_MENU_OPEN_DISK);
    EXPECT_STREQ(menu.chooser.name, "");
    // A full path is taken as typed, without the current folder in front. The chooser then moves
    // to that file's folder, so the next one starts there.
    EXPECT_EQ(choose((files + "sub/inner.adf").c_str()), files + "sub/inner.adf");
    EXPECT_EQ(std::string(menu.chooser.folder), files + "sub/") << "the last folder used";
    menu_chooser_enter("..");
    // Position in the list for opening disks: three folders, then a.ADF at 3, b.adz at 4 and d.zip
    // at 5. The assertion below stops the test if the set of files changes.
    const int d_zip = 5;
    ASSERT_STREQ(menu.chooser.files[d_zip].name, "d.zip");
    menu_chooser_pick(d_zip, false);
    EXPECT_STREQ(menu.chooser.name, "d.zip") << "a click fills the field";
    EXPECT_TRUE(posted().empty());
    menu_chooser_pick(d_zip, true);
    std::vector<SDL_Event> events = posted();
    ASSERT_EQ(events.size(), 1u) << "a double click takes it";
    EXPECT_EQ(std::string(static_cast<char *>(events[0].user.data1)), files + "d.zip");
    SDL_free(events[0].user.data1);

    // Other actions close the chooser once a file is taken, and carry the role.
    menu_chooser_open(SDL_MENU_IMPORT_DISK, 3);
    std::snprintf(menu.chooser.name, sizeof menu.chooser.name, "a.ADF");
    menu_chooser_choose();
    events = posted();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].user.code, SDL_MENU_IMPORT_DISK);
    EXPECT_EQ(reinterpret_cast<intptr_t>(events[0].user.data2), 3);
    SDL_free(events[0].user.data1);
    EXPECT_EQ(menu.chooser.action, -1);

    menu_chooser_open(SDL_MENU_STATE_LOAD, -1);
    EXPECT_EQ(choose("c.txt"), files + "c.txt") << "a typed name need not match the list";
    // The load above closed the chooser, so it is opened again before the next name is tried.
    menu_chooser_open(SDL_MENU_STATE_LOAD, -1);
    // noext is a plain file; with a slash at the end the path asks for a folder and is not found.
    EXPECT_EQ(choose("noext/"), "");
    EXPECT_EQ(std::string(menu.chooser.problem), files + "noext/: no such file");
}

TEST_F(MenuChooser, SavesANewFileOrReplacesAnOldOneOnlyWhenAskedTwice) {
    menu_chooser_open(SDL_MENU_STATE_SAVE, -1);
    // The name has no extension and gets .sav; new.state below already has one and keeps it. The
    // file need not exist, but its folder must, as gone/x.sav shows.
    EXPECT_EQ(choose("new"), files + "new.sav") << "the states' extension for a bare name";
    menu_chooser_open(SDL_MENU_STATE_SAVE, -1);
    EXPECT_EQ(choose("new.state"), files + "new.state");
    menu_chooser_open(SDL_MENU_STATE_SAVE, -1);
    EXPECT_EQ(choose("gone/x.sav"), "");
    EXPECT_EQ(std::string(menu.chooser.problem), files + "gone/: no such folder");
    EXPECT_EQ(choose("state"), "");
    EXPECT_EQ(std::string(menu.chooser.problem), files + "state.sav exists: choose Save again to replace it.");
    EXPECT_EQ(menu.chooser.action, SDL_MENU_STATE_SAVE);
    // The permission to replace belongs to one path. Asking about d.zip drops the question about
    // state.sav, so the next try with state.sav is asked again and only the one right after it
    // goes through.
    EXPECT_EQ(choose("d.zip"), "") << "another existing file asks again";
    EXPECT_EQ(choose("state.sav"), "");
    EXPECT_EQ(choose("state.sav"), files + "state.sav");
    EXPECT_EQ(menu.chooser.action, -1);
    menu_chooser_open(SDL_MENU_STATE_SAVE, -1);
    EXPECT_EQ(choose("x.adf"), "") << "a folder named like a file is entered";
    EXPECT_EQ(std::string(menu.chooser.folder), files + "x.adf/");
    menu_chooser_enter("..");
    // The folder check comes before the extension is added; the other way round, this would be
    // saved as a new file sub.sav.
    EXPECT_EQ(choose("sub"), "") << "a folder's bare name is entered, not saved to as sub.sav";
    EXPECT_EQ(std::string(menu.chooser.folder), files + "sub/");
}

TEST_F(MenuModel, WelcomeRememberedOnlyWhenAsked) {
    menu_welcome_close();
    EXPECT_FALSE(menu.welcome_on);
    // A null result means that nothing is stored under the name. Closing without the tick leaves
    // the settings untouched, so a new start of the model shows the overlay again.
    EXPECT_EQ(sdl_settings_get("welcome"), nullptr);
    ASSERT_EQ(menu_model_init(nullptr, &machine), 0);
    EXPECT_TRUE(menu.welcome_on) << "shown again at the next start";

    menu.welcome_remember = true;
    menu_welcome_close();
    EXPECT_NE(read_file(folder + "settings.ini").find("welcome=0\n"), std::string::npos);
    ASSERT_EQ(menu_model_init(nullptr, &machine), 0);
    EXPECT_FALSE(menu.welcome_on);
}

// ---- Assets, markup and style

std::vector<std::string> texts(const MenuBlock *blocks, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; i++) {
        // Indexed by the block's kind, so the order here has to follow the values of the
        // MENU_BLOCK constants.
        static const char *const kinds[] = {"h1", "h2", "p", "key"};
        std::string t = std::string(kinds[blocks[i].kind]) + ":" + blocks[i].text;
        if (blocks[i].kind == MENU_BLOCK_KEY) t += "|" + std::string(blocks[i].detail);
        out.push_back(t);
    }
    return out;
}

std::vector<std::string> read(const std::string &markup, const std::vector<MenuVar> &vars = {}) {
    // Static to keep the large array off the stack. Each call overwrites it, which does no harm
    // because texts copies the blocks into strings before returning.
    static MenuBlock blocks[MENU_BLOCKS_MAX];
    int n = menu_markup_read(markup.data(), markup.size(), vars.data(), int(vars.size()), blocks, MENU_BLOCKS_MAX);
    return texts(blocks, n);
}

TEST(MenuAssets, TheGamesFilesWinWhateverTheFolder) {
    // Only the part after the last slash or backslash is looked up. The address is then compared
    // with the game's table, so a shared file of the same name would not pass.
    for (const char *path : {"about.rml", "docs/about.rml", "C:\\menu\\about.rml", "game.rcss", "x/y\\welcome.rml"}) {
        const MenuAsset *a = sdl_menu_asset(path);
        ASSERT_NE(a, nullptr) << path;
        bool from_game = false;
        for (size_t i = 0; i < sdl_menu_game_count; i++) from_game = from_game || a == &sdl_menu_game[i];
        EXPECT_TRUE(from_game) << path;
    }
    for (const char *name : {"floppy.png", "LatoLatin-Regular.ttf", "LatoLatin-Bold.ttf"}) {
        const MenuAsset *a = sdl_menu_asset(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a, &sdl_menu_shared[a - sdl_menu_shared]) << name;
        ASSERT_GT(a->length, 8u);
        // The first four bytes show that the data is of the kind its name promises: the PNG
        // signature or the version number of a TrueType font.
        const uint8_t ttf[4] = {0, 1, 0, 0}, png[4] = {0x89, 'P', 'N', 'G'};
        EXPECT_EQ(std::memcmp(a->bytes, std::strstr(name, ".png") ? png : ttf, 4), 0) << name;
    }
    EXPECT_EQ(sdl_menu_asset("menu.rml"), nullptr);
    // After the last slash nothing is left to look up, so a known name in front of it does not
    // help.
    EXPECT_EQ(sdl_menu_asset("about.rml/"), nullptr);
}

TEST(MenuAssets, MarkupGivesHeadingsParagraphsAndKeyRows) {
    const MenuAsset *welcome = sdl_menu_asset("welcome.rml");
    // The asset is bytes with a length, so the string is built from both and does not look for a
    // terminator.
    std::string game(reinterpret_cast<const char *>(welcome->bytes), welcome->length);
    std::vector<std::string> blocks = read(
        game, {{"title", "Bolt Rush", true}, {"menu_key", "F11", true}, {"quick_keys", "PageUp / PageDown", true}});
    ASSERT_EQ(blocks.size(), 9u);
    EXPECT_EQ(blocks[0], "h1:Bolt Rush");
    EXPECT_EQ(blocks[1], "p:Played with the keyboard");
    EXPECT_EQ(blocks[2], "key:F1 to F8|number of players");
    EXPECT_EQ(blocks[7], "key:F11|this runtime's menu: disks and settings");
    EXPECT_EQ(blocks[8], "key:PageUp / PageDown|quick save / quick load");
    // Same markup and title with the quick_keys flag off: its row goes, and nine blocks become
    // eight.
    EXPECT_EQ(read(game, {{"title", "Bolt Rush", true}, {"menu_key", "F11", true}, {"quick_keys", "", false}}).size(), 8u)
        << "no row when neither is bound";

    // The generic overlay leaves out the rows whose flags are off.
    const MenuAsset *generic = nullptr;
    // Asking sdl_menu_asset for this name would return the game's file, which comes first. The
    // shared table is searched directly to reach the generic one.
    for (size_t i = 0; i < sdl_menu_shared_count; i++)
        if (!std::strcmp(sdl_menu_shared[i].name, "welcome.rml")) generic = &sdl_menu_shared[i];
    ASSERT_NE(generic, nullptr);
    std::string text(reinterpret_cast<const char *>(generic->bytes), generic->length);
    for (bool on : {false, true}) {
        // Each pass collects the key part of the key rows. In "key:F1|text" the bar is at 6, so
        // two characters are taken from position 4.
        std::vector<std::string> rows;
        for (const std::string &b : read(text, {{"title", "Game", true},
                                               {"menu_key", "F1", true},
                                               {"state_keys", nullptr, on},
                                               {"quick_keys", "PageUp / PageDown", on},
                                               {"fullscreen_key", "Insert", true},
                                               {"alt_enter", nullptr, on},
                                               {"joystick", nullptr, on}}))
            if (b.rfind("key:", 0) == 0) rows.push_back(b.substr(4, b.find('|') - 4));
        const std::vector<std::string> all = {"F1",     "F5 / F9",   "PageUp / PageDown", "F12",
                                              "Insert", "Alt+Enter", "Arrows, Ctrl"},
                                       always = {"F1", "F12", "Insert"};
        EXPECT_EQ(rows, on ? all : always);
    }

    // One input for many rules. Runs of white space become one space, an unknown variable becomes
    // nothing, and the ends are trimmed, giving "a & b". Comments vanish with their tags. Text
    // outside a known element becomes a paragraph, inline tags are dropped but their words stay,
    // and quotes may be single or double. An element whose condition is not set hides what is
    // nested in it, up to its own end tag.
    EXPECT_EQ(read("<p>a  &amp;\n  b {{nope}}</p><!-- <h1>no</h1> --><h2> x </h2>loose<div class=\"other\">more "
                   "<b>bold</b></div><div class='keys'><div class=\"key\">Tab<span class=\"state\">next</span></div>"
                   "</div><br/><p data-if=\"missing\">hidden <h1>too</h1></p>after"),
              (std::vector<std::string>{"p:a & b", "h2:x", "p:loose", "p:more bold", "key:Tab|next", "p:after"}));
}

TEST(MenuAssets, MarkupIsCutAtCharacterBoundariesAndBlockLimits) {
    std::string long_text = "<p>";
    // 700 letters of two bytes make 1,400 bytes. 1,023 would fit before the terminator, but that
    // would split a letter, so the cut falls at 1,022 = 511 x 2.
    for (int i = 0; i < 700; i++) long_text += "\xc3\xa9"; // é
    long_text += "</p>";
    std::vector<std::string> blocks = read(long_text);
    ASSERT_EQ(blocks.size(), 1u);
    // Drops the "p:" that texts puts in front, so just the block's own bytes are counted.
    const std::string t = blocks[0].substr(2);
    EXPECT_EQ(t.size(), 1022u) << "511 whole characters in 1,024 bytes with the terminator";

    std::string many;
    // Numbered from 0, so when the reader stops at the limit the last block carries
    // MENU_BLOCKS_MAX - 1. The paragraphs beyond it are dropped and those already read stay.
    for (int i = 0; i < 60; i++) many += "<p>" + std::to_string(i) + "</p>";
    blocks = read(many);
    ASSERT_EQ(blocks.size(), size_t(MENU_BLOCKS_MAX));
    EXPECT_EQ(blocks.back(), "p:" + std::to_string(MENU_BLOCKS_MAX - 1));
}

TEST(MenuAssets, StyleSheetsRecolourTheMenu) {
    const MenuAsset *game = sdl_menu_asset("game.rcss");
    // The reader changes just the colours that a sheet names, so the style has to start as a copy
    // of the defaults.
    MenuStyle style = menu_style_default;
    menu_style_read(reinterpret_cast<const char *>(game->bytes), game->length, &style);
    EXPECT_EQ(style.panel, 0x101c3cf0u) << "the game's night-blue panel";
    EXPECT_EQ(style.text, menu_style_default.text);

    // Covers a comment that must not count as a rule, a selector list, missing spaces and a last
    // declaration without a semicolon. Short forms double each digit: #abc gives aabbcc and #1234
    // gives 11223344. Without an alpha part ff is added at the low end. A bad colour is skipped,
    // and the declaration after it in the same rule is still read.
    const std::string sheet = "/* a { color: #fff; } */ body, button.chosen { color: #abc; }\n"
                              "#panel{background-color:#12345678} button { border-color: #zzz; "
                              "background-color: #102030 } .note.error { border-color: #1234 }";
    style = menu_style_default;
    menu_style_read(sheet.data(), sheet.size(), &style);
    EXPECT_EQ(style.text, 0xaabbccffu);
    EXPECT_EQ(style.chosen_text, 0xaabbccffu);
    EXPECT_EQ(style.panel, 0x12345678u);
    EXPECT_EQ(style.button, 0x102030ffu);
    EXPECT_EQ(style.button_border, menu_style_default.button_border) << "not a colour";
    EXPECT_EQ(style.error_border, 0x11223344u);
    EXPECT_EQ(style.overlay, menu_style_default.overlay);
}

} // namespace
