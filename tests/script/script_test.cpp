// script_test.cpp - input scripts stepped against the probe program on a booted test disk: the
// frames each directive takes and the verdicts, every error message, and what the program sees of
// keys, clicks, mouse moves and the joystick; sprites, colour counts, disks and hacks.
#include <set>

#include "script_game.h"
#include "script_probe.h"

namespace {

// One script and the exact text run_script must return for it, frames and final verdict included.
// The whole string is compared, so a single frame more or less fails the case.
struct Case {
    std::string script;
    std::string trace;
};

using namespace std::string_literals;

// A directive that just fits the 127 characters of a line, with a longer comment after it.
std::string longest_line() { return "wait 1" + std::string(121, ' ') + " # " + std::string(200, 'x') + "\nwait 2"; }

// Scripts whose verdicts and frame counts tell everything; the probe shows two colours throughout.
const Case cases[] = {
    {"", "end"},
    {"# only comments and blank lines\n\n   \t\n\r\n  # indented\n\t\r\n", "end"},
    {"wait 0", "end"},
    {"wait 3", "3F end"},
    {"wait 2\r\nquit\r\nwait 9\r\n", "2F end"},
    {"key return", "1F end"},
    {"key a\nkey shift\nkey f10", "3F end"},
    {"click", "4F end"},
    {"click 0 0", "12F end"},
    {"click 250 130", "15F end"},
    {"rclick\nbclick", "8F end"},
    {"mouse 5 -3\nmouse -127 127", "2F end"},
    {"fire", "4F end"},
    {"joy up+fire\njoy left+right+fire2\njoy none\nsprites off\nsprites on", "end"},
    {"shot first\nwait 1\nstate save\nstate load\nshot second # trailing comment", "shot:first 1F save load shot:second end"},
    {"shot " + std::string(63, 'n') + "\nshot frame-000123-2\nshot a.b+c", "shot:" + std::string(63, 'n') + " shot:frame-000123-2 shot:a.b+c end"},
    {longest_line(), "3F end"},
    {std::string(SCRIPT_MAX_BYTES - 6, '\n') + "wait 1", "1F end"},
    {"wait 1\r\nwait 2\r", "3F end"},
    {"press 0x64\nwait 2\nrelease 0x64\nbuttons left\nmouse 1 1\nbuttons none", "3F end"},
    {"key 0x7F\nkey 0x00", "2F end"},
    {"until colours 2 10", "end"},
    {"until colours 7 10", "10F timeout: line 1: 7 colours never reached in 10 frames (2 on screen)"},
    {"wait 1\nuntil colours 7 0", "1F timeout: line 2: 7 colours never reached in 0 frames (2 on screen)"},
    {"sprites off\nwait 1\nuntil colours 1 0\nsprites on\nwait 1\nuntil colours 2 0", "2F end"},
    {"sprites hide\nwait 1\nuntil colours 1 0\nsprites on\nwait 1", "2F end"},

    // Syntax errors quote the line as read, without its comment and trailing blanks.
    {"wait x", "error: line 1: unknown directive: wait x"},
    {"wait -1", "error: line 1: unknown directive: wait -1"},
    {"wait", "error: line 1: unknown directive: wait"},
    {"Wait 1", "error: line 1: unknown directive: Wait 1"},
    {"\n# note\n  bogus 1 # why", "error: line 3: unknown directive:   bogus 1"},
    {"wait 2\nkey return\nbogus", "3F error: line 3: unknown directive: bogus"},
    {"click 5", "error: line 1: unknown directive: click 5"},
    {"click 5 y", "error: line 1: unknown directive: click 5 y"},
    {"mouse 1", "error: line 1: unknown directive: mouse 1"},
    {"mouse 128 0", "error: line 1: unknown directive: mouse 128 0"},
    {"shot", "error: line 1: unknown directive: shot"},
    {"until colors 2", "error: line 1: expected `until colours <n> [<timeout>]`: until colors 2"},
    {"until colours", "error: line 1: expected `until colours <n> [<timeout>]`: until colours"},
    {"until colours 2 soon", "error: line 1: expected `until colours <n> [<timeout>]`: until colours 2 soon"},
    {"key enter", "error: line 1: unknown key: key enter"},
    {"key", "error: line 1: unknown key: key"},
    {"key 0x80", "error: line 1: unknown key: key 0x80"},
    {"press 0x", "error: line 1: unknown key: press 0x"},
    {"release 0x4g", "error: line 1: unknown key: release 0x4g"},
    {"buttons middle", "error: line 1: expected `buttons none|left|right|both`: buttons middle"},
    {"joy up+sideways", "error: line 1: expected `joy none|<input>[+<input>...]`: joy up+sideways"},
    {"joy", "error: line 1: expected `joy none|<input>[+<input>...]`: joy"},
    {"joy up+", "error: line 1: expected `joy none|<input>[+<input>...]`: joy up+"},
    {"joy none+up", "error: line 1: expected `joy none|<input>[+<input>...]`: joy none+up"},
    {"disk 1 disk2", "error: line 1: expected `disk df<n> <role>`: disk 1 disk2"},
    {"disk df1", "error: line 1: expected `disk df<n> <role>`: disk df1"},
    {"state keep", "error: line 1: expected `state save|load`: state keep"},
    {"state", "error: line 1: expected `state save|load`: state"},
    {"hack turbo", "error: line 1: expected `hack <hackid> on|off|<choice id>`: hack turbo"},

    // A shot's name is a file name in the shot folder, the same on every host.
    {"shot " + std::string(64, 'n'), "error: line 1: a shot name is at most 63 characters: shot " + std::string(64, 'n')},
    {"shot ../../x", "error: line 1: a shot name is a file name, not a path: shot ../../x"},
    {"shot /tmp/x", "error: line 1: a shot name is a file name, not a path: shot /tmp/x"},
    {"shot a\\b", "error: line 1: a shot name is a file name, not a path: shot a\\b"},
    {"shot C:x", "error: line 1: a shot name is a file name, not a path: shot C:x"},
    {"shot ..", "error: line 1: a shot name cannot start with a dot: shot .."},
    {"shot .x", "error: line 1: a shot name cannot start with a dot: shot .x"},
    {"shot x?", "error: line 1: a shot name is of ASCII letters, digits and marks but * ? \" < > |: shot x?"},
    {"shot \x1b]0;t\x07", "error: line 1: a shot name is of ASCII letters, digits and marks but * ? \" < > |: shot \\x1b]0;t\\x07"},
    {"shot caf\xe9", "error: line 1: a shot name is of ASCII letters, digits and marks but * ? \" < > |: shot caf\u00e9"},
    {"shot Nul.txt", "error: line 1: a shot name cannot be a device name: shot Nul.txt"},
    {"shot com1", "error: line 1: a shot name cannot be a device name: shot com1"},

    // A text that would be read otherwise than it is written is refused before it runs a frame.
    {"wait 1\nwait 2\0\nwait 3"s, "error: line 2: a NUL byte"},
    {"wait 1\n\t\r wait 5\n", "error: line 2: a carriage return that ends no line (lines end with LF or CR-LF)"},
    {"wait 1\rwait 2\r", "error: line 1: a carriage return that ends no line (lines end with LF or CR-LF)"},
    {"wait 1\n" + std::string(128, 'x') + " # a comment", "error: line 2: longer than 127 characters before its comment"},
    {"wait 1\n" + std::string(1000, 'x'), "error: line 2: longer than 127 characters before its comment"},
    {std::string(SCRIPT_MAX_BYTES, '\n') + "wait 1", "error: line 65536: the script goes on past 65535 bytes"},
    // The script's bytes quoted in an error are escaped, Latin-1 letters given as UTF-8.
    {"key \xe9\x9b\\", "error: line 1: unknown key: key \u00e9\\x9b\\"},
    {"disk df\x1b[2J disk1", "error: disk: unknown drive df\\x1b[2J"},

    // The others name what is wrong, without the line.
    {"disk df4 disk2", "error: disk: unknown drive df4"},
    {"disk df2 disk2", "error: disk: unknown drive df2"}, // the game has two drives
    {"disk dfx disk2", "error: disk: unknown drive dfx"},
    {"disk df1 disk9", "error: disk: unknown role disk9"},
    {"hack nitro on", "error: hack: unknown hack nitro"},
    {"hack turbo yes", "error: hack: turbo takes on or off"},
    {"hack speed warp", "error: hack: speed has no choice warp"},
    {"hack speed on", "error: hack: speed has no choice on"},
};

// Runs all cases in table order on one machine that is booted once. What a case leaves behind is
// carried into the next, so a case that turns sprites off must turn them on again, and none may
// press space: the stripes would break the count of two colours that later cases quote.
TEST(Script, VerdictsFramesAndErrors) {
    Machine *m = boot_probe();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run_script(m, c.script), c.trace);
    }
    // If a case stopped the machine, the cases after it would already show a "fatal: ..." trace,
    // because run_script steps nothing once fatal is set. This check covers the last case, whose
    // error returns before that condition is tested again.
    EXPECT_FALSE(m->fatal) << m->fatal_text;
}

// What the tick before each frame added to the key ring.
std::vector<std::vector<int>> keys_per_frame(Machine *m, const std::string &script, std::string *trace) {
    std::vector<std::vector<int>> frames;
    // Starts at the ring's present end, so codes queued before the script are not counted. It is
    // captured by reference and keeps its place from one frame to the next.
    uint32_t tail = m->key_tail;
    *trace = run_script(m, script, {nullptr, [&] {
                                        std::vector<int> added;
                                        // Walks the 64-entry ring up to its new end without taking
                                        // anything out, so the machine still gets the keys. The
                                        // modulo handles the wrap: from 62 to an end of 1 it reads
                                        // entries 62, 63 and 0.
                                        for (; tail != m->key_tail; tail = (tail + 1) % 64) added.push_back(m->keys[tail]);
                                        // Pushed even when empty, so that the index in the result
                                        // is the frame's number.
                                        frames.push_back(added);
                                    }});
    return frames;
}

// A release is the press code with bit 7 set, 0x44 becoming 0xC4. As the release waits for the
// next tick, it shares a frame with the next key's press and must come before it in the ring.
TEST(Script, KeysArePressedForOneFrameAndReleasedAtTheNextTick) {
    Machine *m = boot_probe();
    std::string trace;
    // The closing until directive supplies the frame in which space is released, and goes on until
    // the probe has drawn its stripes. How many frames that takes is left open, hence the check on
    // the trace's ending alone.
    auto frames = keys_per_frame(m, "key return\nkey a\nkey space\nuntil colours 5 20", &trace);
    EXPECT_TRUE(trace.ends_with("end")) << trace;
    // An ASSERT, since the lines below index four frames and would read past the end of a shorter
    // vector.
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames[0], std::vector<int>({0x44}));
    EXPECT_EQ(frames[1], std::vector<int>({0xC4, 0x20}));
    EXPECT_EQ(frames[2], std::vector<int>({0xA0, 0x40}));
    EXPECT_EQ(frames[3], std::vector<int>({0xC0}));
    // Space drew the stripes: black, red, green, blue and the white sprite.
    EXPECT_EQ(script_colours(m), 5);
    // The script may end before the probe has printed the last release, so the machine runs on
    // until it shows. The result is not tested here: the comparison below fails if the line never
    // came.
    run_until(m, [] { return printed("key 0xc0"); });
    std::vector<std::string> keys;
    for (const std::string &l : console_lines())
        if (l.rfind("key ", 0) == 0) keys.push_back(l);
    // Comparing the complete list also catches a code that arrived twice or out of order.
    EXPECT_EQ(keys, std::vector<std::string>({"key 0x44", "key 0xc4", "key 0x20", "key 0xa0", "key 0x40", "key 0xc0"}));
}

// Keys held across frames, as a recording writes them: by name or by raw code.
TEST(Script, PressAndReleaseHoldKeysAcrossFrames) {
    Machine *m = boot_probe();
    std::string trace;
    // Shift is pressed by name and released by its raw code 0x60, which shows that both forms mean
    // the same key. Press and release take no frame themselves; only the two waits do, which makes
    // three.
    auto frames = keys_per_frame(m, "press shift\npress 0x64\nwait 2\nrelease 0x60\nwait 1\nrelease 0x64", &trace);
    EXPECT_EQ(trace, "3F end");
    ASSERT_EQ(frames.size(), 3u);
    // Both presses precede the first wait, so they fall into the same frame.
    EXPECT_EQ(frames[0], std::vector<int>({0x60, 0x64}));
    EXPECT_EQ(frames[1], std::vector<int>());
    // Only shift's release, 0x60 with bit 7 set, is seen here. The release of 0x64 follows the
    // last wait, and no frame runs after it to record it.
    EXPECT_EQ(frames[2], std::vector<int>({0xE0}));
    char name[8];
    EXPECT_STREQ(script_key_name(0x44, name, sizeof name), "return");
    // A code without a name comes back in the raw form that press and release also accept.
    EXPECT_STREQ(script_key_name(0x64, name, sizeof name), "0x64");
    char joy[64];
    EXPECT_STREQ(script_joy_text(0, joy, sizeof joy), "none");
    // 0x31 is up 0x01, fire 0x10 and fire2 0x20.
    EXPECT_STREQ(script_joy_text(0x31, joy, sizeof joy), "up+fire+fire2");
}

TEST(Script, ColoursAreCountedAfresh) {
    Machine *m = boot_probe();
    // An independent count to hold script_colours against: it collects each pixel's colour over
    // the whole 320 x 256 view in a set.
    auto distinct = [&] {
        std::set<uint32_t> colours;
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 320; x++) colours.insert(denise_capture(m, x, y));
        return int(colours.size());
    };
    EXPECT_EQ(script_colours(m), distinct());
    EXPECT_EQ(script_colours(m), 2); // every colour seen before is forgotten
    // One frame goes to the key and one to the until directive, by which time the stripes are on
    // screen.
    EXPECT_EQ(run_script(m, "key space\nuntil colours 5 20"), "2F end");
    EXPECT_EQ(script_colours(m), distinct());
    // White occurs only in the sprite, so hiding it takes five colours to four. The wait is needed
    // to draw a frame without the sprite, as a timeout of 0 allows no frame for it.
    EXPECT_EQ(run_script(m, "sprites off\nwait 1\nuntil colours 4 0"), "1F end");
}

// What one frame saw of the mouse: how far the counters moved since the frame before, and the
// state of both buttons.
struct MouseFrame {
    int dx, dy, left, right;
    bool operator==(const MouseFrame &) const = default;
};

// Lets a failed comparison print frames readably, such as "(0,0 L)" for a left press without
// movement.
std::ostream &operator<<(std::ostream &out, const MouseFrame &f) {
    return out << "(" << f.dx << "," << f.dy << (f.left ? " L" : "") << (f.right ? " R" : "") << ")";
}

// The 23 frames are 14 for the click with a position (8 homing, 2 approaching, 3 pressed, 1
// released), 1 for the mouse move and 4 for each click without a position.
TEST(Script, ClicksHomeApproachPressAndRelease) {
    Machine *m = boot_probe();
    std::vector<MouseFrame> frames;
    uint16_t x = m->paula.mouse_x, y = m->paula.mouse_y;
    EXPECT_EQ(run_script(m, "click 150 60\nmouse 5 -3\nrclick\nbclick",
                         {nullptr,
                          [&] {
                              const Paula &p = m->paula;
                              // The difference is cut to eight bits and read as signed, so a
                              // counter that wraps still gives the true step: from 20 to 176 is
                              // 156, which reads as -100. This holds for steps from -128 to 127.
                              frames.push_back({int8_t(uint8_t(p.mouse_x - x)), int8_t(uint8_t(p.mouse_y - y)),
                                                p.mouse_left, p.mouse_right});
                              x = p.mouse_x;
                              y = p.mouse_y;
                          }}),
              "23F end");
    // Eight steps of -100 on both axes exceed the screen's size, so the pointer ends in the top
    // left corner wherever it was. From there 150,60 is reached in steps of at most 100: 100,60
    // and then 50,0.
    std::vector<MouseFrame> expected(8, {-100, -100, 0, 0});
    const std::vector<MouseFrame> rest = {
        {100, 60, 0, 0}, {50, 0, 0, 0},                                    // approach
        {0, 0, 1, 0},    {0, 0, 1, 0},  {0, 0, 1, 0}, {0, 0, 0, 0},       // press, release
        {5, -3, 0, 0},                                                     // mouse
        {0, 0, 0, 1},    {0, 0, 0, 1},  {0, 0, 0, 1}, {0, 0, 0, 0},       // rclick
        {0, 0, 1, 1},    {0, 0, 1, 1},  {0, 0, 1, 1}, {0, 0, 0, 0},       // bclick
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(frames, expected);

    // Gives the probe time to hear and print the last releases.
    run_frames(m, 5);
    std::vector<std::string> buttons;
    for (const std::string &l : console_lines())
        if (l.rfind("button ", 0) == 0) buttons.push_back(l);
    // Codes 0x68 and 0x69 are the left and right button, with 0x80 added on release. The move by
    // 5,-3 takes the pointer from 150,60 to 155,57, where both later clicks stay. Pressing both
    // buttons gives two messages, left first.
    EXPECT_EQ(buttons, std::vector<std::string>({"button 0x68 at 150,60", "button 0xe8 at 150,60", "button 0x69 at 155,57",
                                                 "button 0xe9 at 155,57", "button 0x68 at 155,57", "button 0x69 at 155,57",
                                                 "button 0xe8 at 155,57", "button 0xe9 at 155,57"}))
        << log_text();
}

// The hook offers left (0x04) as the host's joystick before each tick, so every frame shows
// whether the script or the host prevailed.
TEST(Script, JoyHoldsPortOneAgainstTheHostUntilNone) {
    Machine *m = boot_probe();
    std::vector<int> frames;
    EXPECT_EQ(run_script(m, "joy up+right\nwait 2\nfire\njoy none\nwait 2",
                         {[&] { amiga_joystick(m, 1, 0x04); }, [&] { frames.push_back(m->paula.joy[1]); }}),
              "8F end");
    // Up and right make 0x09, and fire adds 0x10 for three frames and then drops it while the
    // directions stay held. The frame of "joy none" still reads 0x00; the host's 0x04 gets through
    // from the following tick.
    EXPECT_EQ(frames, std::vector<int>({0x09, 0x09, 0x19, 0x19, 0x19, 0x09, 0x00, 0x04}));
    run_frames(m, 2);
    std::vector<std::string> seen;
    for (const std::string &l : console_lines())
        if (l.rfind("port 1: ", 0) == 0) seen.push_back(l);
    // The probe prints only changes, so the eight frames come down to five lines.
    EXPECT_EQ(seen, std::vector<std::string>({"port 1: 0x09", "port 1: 0x19", "port 1: 0x09", "port 1: 0x00", "port 1: 0x04"}));
    // The script ends without a frame and without "joy none", so its input remains set for the
    // frames run afterwards: down 0x02 and fire2 0x20 make 0x22.
    EXPECT_EQ(run_script(m, "joy fire2+down"), "end");
    run_frames(m, 2);
    EXPECT_TRUE(printed("port 1: 0x22"));
}

TEST(Script, DisksGoIntoTheGamesDrives) {
    Machine *m = boot_probe();
    // Before Disk 2 is given, naming it is the script's error; the machine goes on.
    EXPECT_EQ(run_script(m, "disk df1 disk2"), "error: disk: disk2 was not given");
    EXPECT_FALSE(m->fatal) << m->fatal_text;
    Bytes second = read_file(SECOND_DISK);
    ASSERT_EQ(second.size(), DISK_BYTES);
    amiga_attach(m, 1, second.data(), nullptr);
    // Read after the attach, so that only changes made by the script's directive count below.
    const uint32_t changes = m->hle.td_changes[1];
    EXPECT_EQ(run_script(m, "disk df1 disk2\nwait 1"), "1F end");
    // A role is an index into the game's disk table: disk2 is 1 and disk1 is 0.
    EXPECT_EQ(m->drive_role[1], 1);
    EXPECT_EQ(m->hle.td_changes[1], changes + 1);
    EXPECT_EQ(run_script(m, "disk df1 disk1\nwait 1"), "1F end");
    EXPECT_EQ(m->drive_role[1], 0);
    EXPECT_FALSE(m->fatal) << m->fatal_text;
}

TEST(Script, HacksTakeOnOffAndTheirChoices) {
    Machine *m = boot_probe();
    // The counter is a global that outlives a test, so it is cleared before use.
    script_turbo_frames = 0;
    std::vector<std::pair<int, int>> values;
    EXPECT_EQ(run_script(m, "hack turbo on\nhack speed fast\nwait 3\nhack turbo off\nhack speed slow\nwait 1",
                         {nullptr, [&] { values.emplace_back(m->hacks[0], m->hacks[1]); }}),
              "4F end");
    // The first value is turbo's switch and the second the index of speed's choice, fast being 2
    // and slow 0. Directives before a wait already hold in its first frame.
    EXPECT_EQ(values, (std::vector<std::pair<int, int>>{{1, 2}, {1, 2}, {1, 2}, {0, 0}}));
    // The frame function ran in the three frames with turbo on and not in the fourth, after it was
    // switched off.
    EXPECT_EQ(script_turbo_frames, 3);
    EXPECT_EQ(run_script(m, "hack speed normal"), "end");
    // Normal is choice 1. The script before left speed at 0, so the value can only come from this
    // directive, which needs no frame to take hold.
    EXPECT_EQ(m->hacks[1], 1);
}

} // namespace
