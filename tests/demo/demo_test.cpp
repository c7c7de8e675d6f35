// demo_test.cpp - the Bolt demo disk set played on the machine the way the front end plays it:
// the five disks attached (Disk 1 through a writable copy, as an overlay role is), Disks 1-4 in
// DF0-DF3, keys pressed between frames. Pictures are compared with pictures.txt, the CRC-32s of
// the 320 x 256 screenshot area in reviewed runs; each is also written as a PNG beside the test
// so that a changed one can be looked at. The rewind history is checked here too, on the demo's
// title, a table loading and played, and a requester, against states saved along the way.
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

#include "ahead.h"
#include "denise.h"
#include "png.h"
#include "rewind.h"
#include "system_fixture.h"

namespace {

constexpr int KEY_B = 0x35, KEY_SPACE = 0x40, KEY_RETURN = 0x44, KEY_ESCAPE = 0x45, KEY_F1 = 0x50,
              KEY_LEFT_SHIFT = 0x60, KEY_RIGHT_SHIFT = 0x61, KEY_LEFT_AMIGA = 0x66;
constexpr int WIDTH = 320, HEIGHT = 256;

Bytes disks[5];
Bytes disk1_copy;

// Boots the set as the front end would with all five disks given.
Machine *boot_demo() {
    Machine *m = amiga_init(&system_machine);
    m->log_fn = system_collect;
    system_log.clear();
    for (int role = 0; role < 5; role++) {
        disks[role] = read_file(DEMO_DISKS "/bolt" + std::to_string(role + 1) + ".adf");
        EXPECT_EQ(disks[role].size(), DISK_BYTES) << "bolt" << role + 1 << ".adf";
        if (disks[role].size() != DISK_BYTES) return nullptr;
    }
    disk1_copy = disks[0];
    amiga_attach(m, 0, disks[0].data(), disk1_copy.data());
    for (int role = 1; role < 5; role++) amiga_attach(m, role, disks[role].data(), nullptr);
    for (int drive = 0; drive < 4; drive++) amiga_insert(m, drive, drive);
    EXPECT_EQ(amiga_boot(m), 0) << m->fatal_text;
    return m;
}

void run_to(Machine *m, uint32_t frame) {
    while (m->frame_count < frame && !m->fatal) amiga_run_frame(m);
}

// A key pressed for one frame, as a script's `key` line presses it.
void press(Machine *m, int code) {
    amiga_key(m, code, 0);
    run_frames(m, 1);
    amiga_key(m, code, 1);
}

bool until_printed(Machine *m, const std::string &line, int limit = 500) {
    return run_until(m, [&] { return printed(line); }, limit);
}

const std::map<std::string, uint32_t> &reviewed_pictures() {
    static std::map<std::string, uint32_t> pictures = [] {
        std::map<std::string, uint32_t> table;
        std::ifstream file(PICTURES);
        for (std::string line; std::getline(file, line);) {
            std::istringstream words(line.substr(0, line.find('#')));
            std::string name, crc;
            if (words >> name >> crc) table[name] = uint32_t(std::strtoul(crc.c_str(), nullptr, 16));
        }
        return table;
    }();
    return pictures;
}

// The screenshot area's CRC-32, with the picture written to <name>.png for a reviewer.
uint32_t picture(const Machine *m, const std::string &name) {
    static uint8_t rgb[WIDTH * HEIGHT * 3];
    uint8_t *at = rgb;
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) {
            uint32_t c = denise_capture(m, x, y);
            *at++ = uint8_t(c >> 16), *at++ = uint8_t(c >> 8), *at++ = uint8_t(c);
        }
    std::filesystem::create_directories(SHOTS);
    sdl_png_write((std::string(SHOTS) + "/" + name + ".png").c_str(), denise_picture(m), SdlRect{0, 17, WIDTH, HEIGHT});
    return amiga_crc32(rgb, sizeof rgb);
}

void expect_picture(const Machine *m, const std::string &name) {
    const uint32_t crc = picture(m, name);
    const auto &reviewed = reviewed_pictures();
    const auto it = reviewed.find(name);
    EXPECT_TRUE(it != reviewed.end() && it->second == crc) << name << " is now " << std::hex << std::setw(8)
                                                           << std::setfill('0') << crc << ", see " << SHOTS << "/"
                                                           << name << ".png";
}

// The left channels' loudest sample in the output ring's last `frames` frames.
int loudest_left(const Machine *m, uint32_t frames) {
    int loudest = 0;
    for (uint32_t n = m->paula.frames_written - frames; n != m->paula.frames_written; n++)
        loudest = std::max(loudest, std::abs(int(m->paula.ring[n % PAULA_RING_FRAMES][0])));
    return loudest;
}

// Starts the table on Disk 2 from the title and serves the ball.
Machine *boot_to_first_table() {
    Machine *m = boot_demo();
    if (!m || !until_printed(m, "bolt: title")) return nullptr;
    run_to(m, 150);
    press(m, KEY_F1);
    if (!until_printed(m, "bolt: table COPPER MINE from Bolt2")) return nullptr;
    return m;
}

} // namespace

TEST(DemoBoot, ConsoleWordThenTheTitle) {
    Machine *m = boot_demo();
    ASSERT_TRUE(m);
    ASSERT_TRUE(until_printed(m, "bolt: title")) << m->fatal_text << log_text();
    for (const char *line : {"dos: booted from DF0 (Bolt1); running S:Startup-Sequence", "CLI: RUN Bolt",
                             "CLI: ENDCLI; the Initial CLI's window closes",
                             "console: window 0,40 640x60 \"Bolt\", 77 columns and 5 lines",
                             "dos: LoadSeg(\"FONTS:bolt/8\") DF0 900 bytes",
                             "intuition: OpenScreen 320 x 256 x 5 at 0,0, type 0x000F, modes 0x0000"})
        EXPECT_TRUE(logged_line(line)) << line << "\n" << log_text();
    EXPECT_TRUE(printed("Bolt: four pinball tables on Disks 2 to 5."));
    EXPECT_TRUE(printed("Shift flips, Return launches, Space nudges."));
    EXPECT_TRUE(printed("bolt: high score 1000"));
    run_to(m, 175);
    expect_picture(m, "title");
}

TEST(DemoPlay, LaunchFlipAndScoreOnTheFirstTable) {
    Machine *m = boot_to_first_table();
    ASSERT_TRUE(m) << log_text();
    run_to(m, 200);
    expect_picture(m, "mine");
    press(m, KEY_RETURN);
    run_frames(m, 2);
    EXPECT_TRUE(printed("bolt: ball 1 launched"));
    EXPECT_GT(loudest_left(m, 1600), 1000) << "the launch is heard on the left";
    // Both flippers, a nudge and the flippers again while the ball is in play.
    for (int key : {KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT, KEY_SPACE, KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT}) {
        run_frames(m, 30);
        press(m, key);
    }
    run_frames(m, 1);
    expect_picture(m, "mine-play");
    run_to(m, 600);
    // Esc ends the game; the score is below the high score, so nothing is written.
    press(m, KEY_ESCAPE);
    ASSERT_TRUE(run_until(m, [] { return !printed_line("bolt: game over, score ").empty(); }, 5));
    expect_picture(m, "mine-over");
    EXPECT_FALSE(m->roles[0].dirty);
}

// Esc ends a game and Esc again leaves its end for the title; F2-F4 load the other three tables,
// the last once Disk 5 is in DF3.
TEST(DemoTables, EachLoadsFromItsOwnDisk) {
    Machine *m = boot_to_first_table();
    ASSERT_TRUE(m) << log_text();
    const struct {
        int disk;
        const char *name, *picture;
    } tables[] = {{3, "NEON ALLEY", "alley"}, {4, "DEEP FIELD", "field"}, {5, "NIGHT OWL", "owl"}};
    for (const auto &t : tables) {
        press(m, KEY_ESCAPE);
        press(m, KEY_ESCAPE);
        if (t.disk == 5) amiga_insert(m, 3, 4);
        const std::string loaded = "bolt: table " + std::string(t.name) + " from Bolt" + std::to_string(t.disk);
        press(m, KEY_F1 + t.disk - 2);
        ASSERT_TRUE(until_printed(m, loaded)) << log_text();
        run_frames(m, 5);
        expect_picture(m, t.picture);
    }
}

// A state saved in play and loaded again gives the same frames for the same keys.
TEST(DemoState, LoadedMidGameItPlaysOnIdentically) {
    Machine *m = boot_to_first_table();
    ASSERT_TRUE(m) << log_text();
    run_frames(m, 20);
    press(m, KEY_RETURN);
    run_frames(m, 100);
    std::vector<uint8_t> saved(state_size()), first(state_size()), second(state_size());
    ASSERT_EQ(state_save(m, saved.data()), saved.size());
    auto play = [&](const char *name, std::vector<uint8_t> &end) {
        const size_t lines_before = console_lines().size();
        for (int key : {KEY_LEFT_SHIFT, KEY_SPACE, KEY_RIGHT_SHIFT, KEY_LEFT_SHIFT}) {
            run_frames(m, 40);
            press(m, key);
        }
        run_frames(m, 100);
        std::memset(m->hle.lvo_calls, 0, sizeof m->hle.lvo_calls); // the process's counts, kept over a load
        EXPECT_EQ(state_save(m, end.data()), end.size());
        const std::vector<std::string> lines = console_lines();
        return std::make_pair(picture(m, name),
                              std::vector<std::string>(lines.begin() + long(lines_before), lines.end()));
    };
    const auto before = play("state-first", first);
    ASSERT_EQ(state_load(m, saved.data(), saved.size()), nullptr);
    const auto after = play("state-again", second);
    EXPECT_EQ(before.first, after.first) << "the picture";
    EXPECT_EQ(before.second, after.second) << "what the program printed";
    EXPECT_TRUE(first == second) << "the machine";
}

// Run-ahead two frames after every frame of a game that ends in a new high score: the sound, the
// machine, Disk 1's contents and the printed lines are those of the same game played without it.
TEST(DemoRunAhead, NothingOfTheFramesAheadStays) {
    struct Played {
        std::vector<int16_t> sound;
        std::vector<uint8_t> machine;
        Bytes disk1;
        std::vector<std::string> lines;
    };
    static Ahead ahead;
    ASSERT_EQ(ahead_init(&ahead), 0);
    auto play = [](int frames_ahead) {
        Played p;
        Machine *m = boot_to_first_table();
        if (!m) return p;
        uint32_t read = m->paula.frames_written;
        auto frame = [&] {
            amiga_run_frame(m);
            for (; read != m->paula.frames_written; read++)
                for (int16_t side : m->paula.ring[read % PAULA_RING_FRAMES]) p.sound.push_back(side);
            if (frames_ahead) ahead_run(&ahead, m, frames_ahead);
        };
        for (int ball = 0; ball < 3; ball++) {
            amiga_key(m, KEY_RETURN, 0), frame(), amiga_key(m, KEY_RETURN, 1);
            for (int flip = 0; flip < 80; flip++) {
                for (int f = 0; f < 9; f++) frame();
                amiga_key(m, KEY_LEFT_SHIFT, 0), frame(), amiga_key(m, KEY_LEFT_SHIFT, 1);
            }
        }
        amiga_key(m, KEY_ESCAPE, 0), frame(), amiga_key(m, KEY_ESCAPE, 1);
        for (int f = 0; f < 50; f++) frame();
        p.machine.resize(state_copy_size());
        state_copy_out(m, p.machine.data());
        p.disk1 = disk1_copy;
        p.lines = console_lines();
        return p;
    };
    const Played plain = play(0), ahead2 = play(2);
    ASSERT_FALSE(plain.sound.empty());
    EXPECT_TRUE(plain.sound == ahead2.sound) << "the sound";
    EXPECT_TRUE(plain.machine == ahead2.machine) << "the machine";
    EXPECT_TRUE(plain.disk1 == ahead2.disk1) << "Disk 1";
    EXPECT_NE(plain.disk1, disks[0]) << "the game saved its high score";
    EXPECT_EQ(plain.lines, ahead2.lines) << "what the program printed";
    ahead_free(&ahead);
}

// Disk 3 out of its drive: F2 asks for Bolt3 on the Workbench screen. Cancelled, the title says
// so; asked again, putting the disk back answers and the table loads.
TEST(DemoRequester, EjectedDiskIsAskedFor) {
    Machine *m = boot_demo();
    ASSERT_TRUE(m);
    ASSERT_TRUE(until_printed(m, "bolt: title")) << log_text();
    run_to(m, 150);
    amiga_insert(m, 2, -1);
    press(m, KEY_F1 + 1);
    const std::string asked = "intuition: EasyRequestArgs \"System Request\": Please insert volume / Bolt3 / in any "
                              "drive [Retry|Cancel]";
    ASSERT_TRUE(run_until(m, [&] { return logged_line(asked); })) << log_text();
    EXPECT_TRUE(logged_line("dos: LVO -30 asks for volume \"Bolt3\" through EasyRequestArgs"));
    run_frames(m, 5);
    expect_picture(m, "requester");

    amiga_key(m, KEY_LEFT_AMIGA, 0);
    press(m, KEY_B);
    amiga_key(m, KEY_LEFT_AMIGA, 1);
    ASSERT_TRUE(until_printed(m, "bolt: cannot open Bolt3:Table/layout, error 218", 20)) << log_text();
    EXPECT_TRUE(logged_line("intuition: EasyRequestArgs answered 0"));
    run_frames(m, 5);
    expect_picture(m, "no-table");

    system_log.clear();
    press(m, KEY_F1 + 1);
    ASSERT_TRUE(run_until(m, [&] { return logged_line(asked); })) << log_text();
    amiga_insert(m, 2, 2);
    ASSERT_TRUE(until_printed(m, "bolt: table NEON ALLEY from Bolt3", 20)) << log_text();
    EXPECT_TRUE(logged_line("intuition: EasyRequestArgs answered -1"));
}

// ---- The rewind history.

Rewind history;

// The machine's state with the per-LVO call counts (the process's, kept over a rewind) cleared.
std::vector<uint8_t> state_now(Machine *m) {
    std::memset(m->hle.lvo_calls, 0, sizeof m->hle.lvo_calls);
    std::vector<uint8_t> state(state_size());
    EXPECT_EQ(state_save(m, state.data()), state.size());
    return state;
}

// The state section holding the first byte where two states differ; empty when they are equal.
std::string first_difference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    size_t at = 0;
    while (at < a.size() && a[at] == b[at]) at++;
    if (at == a.size()) return "";
    size_t end = state_size() - 4; // the checksum closes the state
    if (at >= end) return "the checksum";
    for (size_t f = STATE_FIELD_COUNT; f-- > 0;) {
        end -= state_fields[f].size;
        if (at >= end) return std::string(state_fields[f].name) + " byte " + std::to_string(at - end);
        end -= 16; // the section's name and length
    }
    return "the header";
}

// One frame played with the history kept: `key` (0 for none) held through it, then captured.
void play_frame(Machine *m, int key) {
    if (key) amiga_key(m, key, 0);
    amiga_run_frame(m);
    if (key) amiga_key(m, key, 1);
    rewind_capture(&history, m);
}

// In play on a table: Return every 100 frames, a flipper every 9, by the frame's number, so that
// the same frames get the same keys however they are reached.
int table_keys(const Machine *m) {
    const uint32_t f = m->frame_count;
    return f % 100 == 0 ? KEY_RETURN : f % 9 == 0 ? (f / 9 % 2 ? KEY_RIGHT_SHIFT : KEY_LEFT_SHIFT) : 0;
}

Machine *title_at_150() {
    Machine *m = boot_demo();
    if (!m || !until_printed(m, "bolt: title")) return nullptr;
    run_to(m, 150);
    return m;
}

// Each scene starts the history on a machine, then plays `frames` frames with the keys `keys`
// gives; states are saved along the way and stepped back to in turn, 1, 9, 90 and the rest of the
// way. The title animates; the table scene loads the table from disk (trackdisk DMA, LoadSeg,
// cleared allocations) and plays it with the ball moving; the requester is drawn by the console
// on the Workbench screen over its saved background.
TEST(DemoRewind, StepsBackToTheExactMachine) {
    const struct {
        const char *name;
        Machine *(*start)();
        int (*keys)(const Machine *m, uint32_t frame);
        uint32_t frames;
    } scenes[] = {
        {"title", title_at_150, [](const Machine *, uint32_t) { return 0; }, 200},
        {"table", title_at_150,
         [](const Machine *m, uint32_t frame) { return frame == 0 ? KEY_F1 : frame >= 200 ? table_keys(m) : 0; }, 400},
        {"requester",
         [] {
             Machine *m = title_at_150();
             if (m) amiga_insert(m, 2, -1);
             return m;
         },
         [](const Machine *, uint32_t frame) { return frame == 0 ? KEY_F1 + 1 : 0; }, 200},
    };
    ASSERT_EQ(rewind_init(&history, 60), 0);
    for (const auto &scene : scenes) {
        SCOPED_TRACE(scene.name);
        Machine *m = scene.start();
        ASSERT_TRUE(m) << log_text();
        rewind_clear(&history);
        rewind_capture(&history, m);
        const uint32_t steps[] = {1, 9, 90, scene.frames - 100};
        std::map<uint32_t, std::vector<uint8_t>> saved; // by frames played
        saved[0] = state_now(m);
        for (uint32_t frame = 0; frame < scene.frames; frame++) {
            play_frame(m, scene.keys(m, frame));
            if (frame + 1 == scene.frames - 1 || frame + 1 == scene.frames - 10 || frame + 1 == scene.frames - 100)
                saved[frame + 1] = state_now(m);
        }
        ASSERT_FALSE(m->fatal) << m->fatal_text;
        ASSERT_EQ(rewind_frames(&history), scene.frames);
        const std::vector<uint8_t> last = state_now(m);
        EXPECT_EQ(rewind_back(&history, m, scene.frames + 1), -1);
        EXPECT_EQ(first_difference(state_now(m), last), "") << "a refused rewind touched the machine";
        uint32_t at = scene.frames;
        for (uint32_t step : steps) {
            ASSERT_EQ(rewind_back(&history, m, step), 0);
            at -= step;
            EXPECT_EQ(rewind_frames(&history), at);
            EXPECT_EQ(first_difference(state_now(m), saved[at]), "") << step << " back to frame " << at;
        }
    }
    rewind_release(&history);
}

// Stepped back in play and played on with the same keys, the table reaches the machine it reached
// the first time, picture and sound included: nothing the history leaves out steers the machine.
TEST(DemoRewind, PlaysOnAsIfNeverRewound) {
    Machine *m = title_at_150();
    ASSERT_TRUE(m) << log_text();
    press(m, KEY_F1);
    ASSERT_TRUE(until_printed(m, "bolt: table COPPER MINE from Bolt2")) << log_text();
    run_to(m, 400);
    ASSERT_EQ(rewind_init(&history, 60), 0);
    rewind_capture(&history, m);
    auto play = [&](uint32_t frames) {
        for (uint32_t i = 0; i < frames; i++) play_frame(m, table_keys(m));
    };
    play(300);
    const std::vector<uint8_t> straight = state_now(m);
    for (uint32_t back : {1u, 75u, 300u}) {
        ASSERT_EQ(rewind_back(&history, m, back), 0);
        play(back);
        EXPECT_EQ(first_difference(state_now(m), straight), "") << back << " back and played on";
    }
    rewind_release(&history);
}

// A minute of play on a table fits the history with every frame kept, within 32 MB; played on,
// the oldest frames go and the oldest kept is still exact. A history of one second over a table's
// load from disk, whose frames differ by more than its ring holds, keeps what fits and stays exact.
TEST(DemoRewind, KeepsWithinItsMemory) {
    Machine *m = title_at_150();
    ASSERT_TRUE(m) << log_text();
    ASSERT_EQ(rewind_init(&history, 1), 0);
    rewind_capture(&history, m);
    auto crc = [](const std::vector<uint8_t> &state) { return amiga_crc32(state.data(), state.size()); };
    std::vector<uint32_t> states; // CRC-32s: a state each is too much to keep
    for (uint32_t frame = 0; frame < 120; frame++) {
        play_frame(m, frame == 0 ? KEY_F1 : 0);
        states.push_back(crc(state_now(m)));
        EXPECT_LE(rewind_frames(&history), 50u);
        EXPECT_LE(rewind_bytes(&history), state_size() + REWIND_BYTES_PER_SECOND);
    }
    EXPECT_TRUE(printed("bolt: table COPPER MINE from Bolt2")) << log_text();
    const uint32_t held = rewind_frames(&history);
    ASSERT_GT(held, 0u);
    ASSERT_EQ(rewind_back(&history, m, held), 0);
    EXPECT_EQ(crc(state_now(m)), states[states.size() - 1 - held]) << held << " back";

    constexpr uint32_t MINUTE = 60 * REWIND_FRAMES_PER_SECOND;
    constexpr size_t BUDGET = 32u << 20;
    ASSERT_EQ(rewind_init(&history, 60), 0);
    run_to(m, 400);
    rewind_capture(&history, m);
    constexpr uint32_t MORE = 500;
    std::vector<uint8_t> oldest; // the oldest frame kept in the end
    for (uint32_t frame = 0; frame < MINUTE; frame++) {
        if (frame == MORE) oldest = state_now(m);
        play_frame(m, table_keys(m));
    }
    EXPECT_EQ(rewind_frames(&history), MINUTE);
    EXPECT_LE(rewind_bytes(&history), BUDGET);
    for (uint32_t frame = 0; frame < MORE; frame++) play_frame(m, table_keys(m));
    EXPECT_EQ(rewind_frames(&history), MINUTE);
    EXPECT_LE(rewind_bytes(&history), BUDGET);
    ASSERT_EQ(rewind_back(&history, m, MINUTE), 0);
    EXPECT_EQ(first_difference(state_now(m), oldest), "") << "the oldest frame kept";
    rewind_release(&history);
}

// ---- A state carried into another process.

// What the machine gives from a moment on: every sound sample, each frame's picture, and the
// machine at the end (the per-LVO call counts, the process's own, cleared).
struct PlayedOn {
    std::vector<int16_t> sound;
    std::vector<uint32_t> pictures;
    std::vector<uint8_t> machine;
};

// `frames` frames on the table with the keys table_keys gives by frame number.
PlayedOn play_on(Machine *m, uint32_t frames) {
    PlayedOn p;
    uint32_t read = m->paula.frames_written;
    for (uint32_t f = 0; f < frames && !m->fatal; f++) {
        const int key = table_keys(m);
        if (key) amiga_key(m, key, 0);
        amiga_run_frame(m);
        if (key) amiga_key(m, key, 1);
        for (; read != m->paula.frames_written; read++)
            for (int16_t side : m->paula.ring[read % PAULA_RING_FRAMES]) p.sound.push_back(side);
        p.pictures.push_back(amiga_crc32(m->frame, sizeof m->frame));
    }
    std::memset(m->hle.lvo_calls, 0, sizeof m->hle.lvo_calls);
    p.machine.resize(state_copy_size());
    state_copy_out(m, p.machine.data());
    return p;
}

constexpr uint32_t PLAYED_ON = 150;
constexpr const char *CHILD = "BOLTRUSH_STATE_CHILD"; // the folder the two processes share

template <typename T> void put_vector(std::ofstream &out, const std::vector<T> &v) {
    const uint64_t n = v.size();
    out.write(reinterpret_cast<const char *>(&n), sizeof n);
    out.write(reinterpret_cast<const char *>(v.data()), std::streamsize(n * sizeof(T)));
}

template <typename T> std::vector<T> get_vector(std::ifstream &in) {
    uint64_t n = 0;
    in.read(reinterpret_cast<char *>(&n), sizeof n);
    std::vector<T> v(in ? n : 0);
    in.read(reinterpret_cast<char *>(v.data()), std::streamsize(v.size() * sizeof(T)));
    return v;
}

// The other process: boots the set as the front end does, loads the state and plays on.
TEST(DemoStateChild, PlaysOnFromTheStateGiven) {
    const char *folder = std::getenv(CHILD);
    if (!folder) GTEST_SKIP() << "run by DemoState.SavedInOneProcessItPlaysOnInAnother";
    Machine *m = boot_demo();
    ASSERT_TRUE(m);
    const Bytes state = read_file(std::string(folder) + "state.sav");
    ASSERT_STREQ(state_load(m, state.data(), state.size()), nullptr);
    const PlayedOn p = play_on(m, PLAYED_ON);
    std::ofstream out(std::string(folder) + "played", std::ios::binary);
    put_vector(out, p.sound);
    put_vector(out, p.pictures);
    put_vector(out, p.machine);
    EXPECT_TRUE(out.good());
}

// A state saved in play, at a moment with an odd CPU cycle carried and the launch still sounding,
// and loaded in a new process plays on as this one does: every sample, every picture, the machine.
TEST(DemoState, SavedInOneProcessItPlaysOnInAnother) {
    Machine *m = boot_to_first_table();
    ASSERT_TRUE(m) << log_text();
    run_to(m, 200);
    press(m, KEY_RETURN);
    run_frames(m, 2);
    for (int f = 0; f < 20 && m->cycle_carry != 1; f++) run_frames(m, 1);
    ASSERT_EQ(m->cycle_carry, 1);
    ASSERT_NE(m->audio_out.stage2[0], 0) << "the launch sounds";
    const TempFolder folder;
    Bytes state(state_size());
    ASSERT_EQ(state_save(m, state.data()), state.size());
    write_file(folder / "state.sav", state);
    const PlayedOn here = play_on(m, PLAYED_ON);

    const std::string command = "env " + std::string(CHILD) + "=" + folder.path + " '" +
                                std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' --gtest_filter=DemoStateChild.* --gtest_brief=1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(folder / "played", std::ios::binary);
    const auto sound = get_vector<int16_t>(in);
    const auto pictures = get_vector<uint32_t>(in);
    const auto machine = get_vector<uint8_t>(in);
    ASSERT_EQ(here.pictures.size(), PLAYED_ON);
    EXPECT_TRUE(sound == here.sound) << "the sound (" << sound.size() << " samples there, " << here.sound.size()
                                     << " here)";
    EXPECT_TRUE(pictures == here.pictures) << "the pictures";
    EXPECT_TRUE(machine == here.machine) << "the machine";
}
