// audio_test.cpp - audio.device on a booted test disk (programs/audio.c): allocation by maps and
// keys, queued writes that Paula plays back to back (checked in its output ring) and that are
// replied at the right audio interrupts, endless writes ended by command or AbortIO, the channel
// commands as the channel registers show them, and the requests that stop the machine.
#include "devices_test.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t INTVECT_SIZE = 12;
constexpr uint16_t DMAEN = 0x0200;

// A 128-byte write at period 150: 19,200 colour clocks, in E-clock ticks and in output frames.
constexpr uint32_t BLOCK_ECLOCKS = 3840;
constexpr double BLOCK_FRAMES = 19200.0 * PAULA_OUTPUT_RATE / PAULA_COLOUR_CLOCKS;
// A channel's interrupt comes as Paula takes the block after, when the last byte of a block
// begins: one period (30 E-clock ticks) before the block's end.
constexpr uint32_t LAST_BYTE_ECLOCKS = 30;

// The steady output of channel 0 alone at full volume playing a constant sample level.
int32_t steady(int level) { return 64 * level * 2; }

// The left side of the output ring, oldest first.
std::vector<int32_t> left_side(const Machine *m) {
    const Paula &p = m->paula;
    uint32_t n = p.frames_written < PAULA_RING_FRAMES ? p.frames_written : PAULA_RING_FRAMES;
    std::vector<int32_t> out;
    for (uint32_t i = p.frames_written - n; i != p.frames_written; i++) out.push_back(p.ring[i % PAULA_RING_FRAMES][0]);
    return out;
}

struct Segment {
    int level;
    double blocks;
};

// The ring shows the segments one after the other from the first sound on, each at its level,
// with no dip between them below the lowest, and silence after them.
void expect_played(const Machine *m, const std::vector<Segment> &segments) {
    std::vector<int32_t> left = left_side(m);
    size_t first = 0;
    while (first < left.size() && left[first] < 1000) first++;
    ASSERT_GT(first, 0u) << "the sound began inside the ring";
    double at = double(first);
    int32_t lowest = INT32_MAX;
    for (const Segment &s : segments) {
        double length = s.blocks * BLOCK_FRAMES;
        size_t middle = size_t(at + length / 2);
        ASSERT_LT(middle, left.size());
        EXPECT_NEAR(left[middle], steady(s.level), steady(s.level) / 100) << "level " << s.level;
        lowest = std::min(lowest, steady(s.level));
        at += length;
    }
    size_t end = size_t(at);
    ASSERT_LT(end + 60, left.size()) << "the sound ended inside the ring";
    for (size_t i = first + 20; i < end - 20; i++)
        ASSERT_GE(left[i], lowest * 9 / 10) << "a gap " << i - first << " frames after the start";
    EXPECT_LT(std::abs(left[end + 60]), 300) << "silence after the last write";
    int right = 0;
    for (const auto &frame : m->paula.ring) right += frame[1] != 0;
    EXPECT_EQ(right, 0) << "nothing on the right side";
}

// "write <n>: error <e>, after <E ticks>"
void expect_replies(const std::vector<std::string> &lines, const std::vector<std::pair<int, uint32_t>> &replies) {
    ASSERT_EQ(lines.size(), replies.size()) << log_text();
    for (size_t i = 0; i < lines.size(); i++) {
        SCOPED_TRACE(lines[i]);
        int n = -1, error = 0;
        unsigned long after = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "write %d: error %d, after %lu", &n, &error, &after), 3);
        EXPECT_EQ(n, int(i));
        EXPECT_EQ(error, replies[i].first);
        // The program sees a reply a few scan lines after the interrupt: one for the interrupt to be
        // taken while it waits, one for the wait to notice the signal.
        EXPECT_GE(after, replies[i].second);
        EXPECT_LE(after, replies[i].second + 200);
    }
}

// The k-th interrupt after the start: when the program sees a write replied there.
uint32_t interrupt_time(int k) { return uint32_t(k - 1) * BLOCK_ECLOCKS - LAST_BYTE_ECLOCKS; }

bool channel_0_playing(const Machine *m) { return (m->paula.dmacon & (DMAEN | 1)) == (DMAEN | 1); }

} // namespace

TEST(AudioDevice, AllocationByMapsAndKeys) {
    std::vector<std::string> expected = {
        "open a: error 0, unit 1, key 1",
        "open b: error 0, unit a, key 2",       // 3 and 5 hold channel 0: 10 is the first free
        "allocate c: error -11, unit 0, key 3", // nothing free, and no waiting
        "allocate d: error 0, unit 4, key 4",
        "open e: error 0, unit 0, key 5",       // no map: a key and no channel
        "open f: error -11, unit 0, key 6",
        "open f: device ffffffff",
        "free a: error 0, unit 1, key 1",
        "stale write: error -10, done 1",
        "finish stale: error -10, unit 0, key 1",
        "finish mixed: error -10, unit a, key 2", // only b's channels are acted on
        "allocate g: error 0, unit 1, key 7",
    };
    EXPECT_EQ(run_script("audio alloc\n"), expected) << log_text();
    const Machine *m = &system_machine;
    EXPECT_EQ(mem_read16(&system_machine, HLE_AUDIO_BASE + LIB_OPENCNT), 3u) << "a, b and e opened";
    const struct {
        uint16_t key;
        int8_t priority;
    } owners[4] = {{7, 0}, {2, 20}, {4, 0}, {2, 20}};
    for (int c = 0; c < 4; c++) {
        SCOPED_TRACE(c);
        const Hle::AudioChannel &ch = m->hle.audio_channels[c];
        EXPECT_TRUE(ch.allocated);
        EXPECT_EQ(ch.key, owners[c].key);
        EXPECT_EQ(ch.priority, owners[c].priority);
        EXPECT_EQ(ch.count, 0) << "the stale write was not queued";
        uint32_t vector = HLE_EXEC_BASE + EB_INTVECTS + INTVECT_SIZE * uint32_t(7 + c);
        EXPECT_EQ(mem_read32(&system_machine, vector + IV_CODE), HLE_AUDIO_INTERRUPT);
        EXPECT_EQ(mem_read32(&system_machine, vector + IV_DATA), uint32_t(c));
    }
}

TEST(AudioDevice, QueuedWritesPlayBackToBack) {
    // 1, 1 and 2 cycles: replied at the 2nd, 3rd and 5th interrupts of the channel.
    expect_replies(run_script("audio play\n"), {{0, interrupt_time(2)}, {0, interrupt_time(3)}, {0, interrupt_time(5)}});
    expect_played(&system_machine, {{100, 1}, {80, 1}, {120, 2}});
    EXPECT_FALSE(channel_0_playing(&system_machine));
}

TEST(AudioDevice, WritesSentAsTheOnesBeforeAreRepliedFollowWithoutAGap) {
    expect_replies(run_script("audio stream\n"),
                   {{0, interrupt_time(2)}, {0, interrupt_time(3)}, {0, interrupt_time(4)}, {0, interrupt_time(5)}});
    expect_played(&system_machine, {{100, 1}, {80, 1}, {120, 1}, {90, 1}});
}

TEST(AudioDevice, AbortingTheNextWriteTakesItOutOfPaula) {
    // The second write was already in Paula's registers for the end of the first one's cycle.
    expect_replies(run_script("audio preabort\n"),
                   {{0, interrupt_time(2)}, {-2, interrupt_time(2)}, {0, interrupt_time(3)}});
    expect_played(&system_machine, {{100, 1}, {120, 1}});
}

TEST(AudioDevice, EndlessWritesEndByCommandOrAbort) {
    std::vector<std::string> expected = {
        "finish: playing 1, write -2, at once 1, command 0, unit 1",
        "sync finish: playing after the command 1, write 0, within a cycle 1",
        "flush: write -2",
        "abort: playing 1, write -2",
    };
    EXPECT_EQ(run_script("audio forever\n"), expected) << log_text();
    EXPECT_FALSE(channel_0_playing(&system_machine));
    EXPECT_EQ(system_machine.hle.audio_channels[0].count, 0);
}

TEST(AudioDevice, ChannelCommands) {
    Machine *m = boot_disk(DEVICES_DISK, "audio commands\n");
    const PaulaChannel &aud0 = m->paula.aud[0];
    const Hle::AudioChannel &ch = m->hle.audio_channels[0];
    uint32_t go = until_pause(m, "playing");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    EXPECT_TRUE(channel_0_playing(m));
    EXPECT_TRUE(m->paula.intena & INT_AUD0);
    EXPECT_EQ(aud0.per, 300);
    EXPECT_EQ(aud0.vol, 40);

    resume(m, go);
    go = until_pause(m, "pervol");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    EXPECT_EQ(aud0.per, 200);
    EXPECT_EQ(aud0.vol, 20);
    EXPECT_TRUE(channel_0_playing(m));

    resume(m, go);
    go = until_pause(m, "flushed");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    EXPECT_FALSE(channel_0_playing(m));
    EXPECT_FALSE(m->paula.intena & INT_AUD0);
    EXPECT_EQ(aud0.per, 200) << "CMD_FLUSH keeps the period and volume";
    EXPECT_EQ(aud0.vol, 20);
    EXPECT_EQ(ch.count, 0);

    resume(m, go);
    go = until_pause(m, "reset");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    EXPECT_FALSE(channel_0_playing(m));
    EXPECT_EQ(aud0.per, 0);
    EXPECT_EQ(aud0.vol, 0);

    resume(m, go);
    go = until_pause(m, "third");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    EXPECT_TRUE(channel_0_playing(m));
    EXPECT_EQ(ch.count, 1);

    resume(m, go);
    run_until(m, [] { return false; });
    EXPECT_STREQ(m->fatal_text, SCRIPT_END) << log_text();
    std::vector<std::string> expected = {
        "pervol: error 0, unit 1, key 1",
        "flush: error 0, unit 1, key 1",
        "replied 0: error -2", // in queue order
        "replied 1: error -2",
        "replied 2: error -2",
        "reset: write -2",
        "abort queued: error -2, first playing 1, third waiting 1",
        "abort playing: error -2, third playing 1",
        "free: third -2",
    };
    EXPECT_EQ(results(), expected);
    EXPECT_FALSE(ch.allocated);
    EXPECT_EQ(ch.key, 0);
    EXPECT_FALSE(channel_0_playing(m));
}

TEST(AudioDevice, RefusedRequestsStopTheMachine) {
    struct Case {
        const char *script, *stop;
    } cases[] = {
        {"audio wait\n", "audio.device: ADCMD_ALLOCATE would wait or steal a channel; not implemented"},
        {"audio ninth\n", "audio.device: more than 8 writes queued on channel 0"},
        {"audio pervolsync\n", "audio.device: ADCMD_PERVOL with ADIOF_SYNCCYCLE is not implemented"},
        {"audio read\n", "audio.device command 2 is not implemented"},
        {"audio hugemap\n",
         "audio.device ADCMD_ALLOCATE: the allocation map at 0x001000, 2147483647 bytes, runs outside memory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(stop_of(c.script), c.stop) << log_text();
    }
}
