// audio_feed_test.cpp - the way from the machine's audio ring to the sound device, without SDL and
// without time: the ring taken in order and a backlog dropped; an hour of play against devices
// whose clocks run off the host's by up to 0.5 % (the queue, the ratio and the smoothness of a
// slow sine measured); a stall of the host, a hiccup the loop catches up, a device that stops
// taking, and the ceiling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "amiga.h"
#include "stereo.h"

namespace {

constexpr uint64_t FRAME_NS = 20031887;               // the window loop's frame
constexpr uint64_t STALL_NS = 200318871;              // ten frames behind: no catching up
constexpr uint64_t FRAME_CLOCKS = 142102 / 2;         // colour clocks in a machine frame
constexpr uint32_t BAND_LOW = 1920, BAND_HIGH = 3840; // 40-80 ms
constexpr uint64_t SECOND = 50;                       // frames, near enough
constexpr int AMPLITUDE = 20000;

Machine *record() {
    static const std::unique_ptr<Machine> m = std::make_unique<Machine>();
    return m.get();
}

// A slow sine on each side, 100 Hz on the left and 75 Hz on the right: a period of each.
struct Sines {
    int16_t left[480], right[640];
};

const Sines &sines() {
    static const Sines s = [] {
        Sines t;
        for (int i = 0; i < 480; i++) t.left[i] = int16_t(std::lround(AMPLITUDE * std::sin(2 * M_PI * i / 480)));
        for (int i = 0; i < 640; i++) t.right[i] = int16_t(std::lround(AMPLITUDE * std::sin(2 * M_PI * i / 640)));
        return t;
    }();
    return s;
}

// The machine's side: 48,000 frames a second of emulated time, written into the ring frame by frame.
struct Producer {
    Machine *m;
    uint64_t frames;       // machine frames run
    uint64_t written;      // audio frames written, in 64 bits
    uint32_t left, right;  // where in their periods the sines are
};

void produce(Producer &p) {
    const uint64_t due = ++p.frames * FRAME_CLOCKS * PAULA_OUTPUT_RATE / PAULA_COLOUR_CLOCKS;
    for (; p.written < due; p.written++) {
        p.m->paula.ring[p.written % PAULA_RING_FRAMES][0] = sines().left[p.left];
        p.m->paula.ring[p.written % PAULA_RING_FRAMES][1] = sines().right[p.right];
        p.left = p.left == 479 ? 0 : p.left + 1;
        p.right = p.right == 639 ? 0 : p.right + 1;
    }
    p.m->paula.frames_written = uint32_t(p.written);
}

// The device: its clock asks for frames at 48 kHz times (1 + skew) of host time, `chunk` at a time,
// from the queue of frames put. The frames put are checked for smoothness while `watch` is set:
// the largest second difference per side (a slow sine's is a few units; a frame lost, repeated or
// misplaced makes it hundreds).
struct Device {
    double frames_per_ns;
    uint32_t chunk;
    double due;       // frames asked for and not yet taken
    uint64_t queued;  // frames put and not yet taken
    uint64_t starved; // frames asked for and not found
    bool watch;
    uint64_t seen; // frames put
    int16_t last[2][2];
    int bend[2];
};

void device_put(void *to, const int16_t *frames, uint32_t count) {
    Device &d = *static_cast<Device *>(to);
    for (uint32_t i = 0; i < count; i++, d.seen++) {
        for (int side = 0; side < 2; side++) {
            const int v = frames[2 * i + side];
            if (d.watch && d.seen >= 2)
                d.bend[side] = std::max(d.bend[side], std::abs(v - 2 * d.last[1][side] + d.last[0][side]));
            d.last[0][side] = d.last[1][side];
            d.last[1][side] = int16_t(v);
        }
    }
    d.queued += count;
}

void device_run(Device &d, uint64_t ns) {
    d.due += d.frames_per_ns * double(ns);
    const uint64_t take = uint64_t(d.due / d.chunk) * d.chunk;
    d.due -= double(take);
    d.starved += take - std::min(take, d.queued);
    d.queued -= std::min(take, d.queued);
}

// The window loop: a machine frame with the hand-over of the device's queue, then the pacing to
// the next deadline, waking up to `late_ns` after it; a stall of ten frames or more starts the
// deadlines again from then, a shorter one is caught up with frames back to back.
struct Session {
    Producer producer;
    Device device;
    uint32_t read;
    uint64_t now, deadline, late_ns;
    std::mt19937 random;
    uint32_t level; // the queue the last hand-over saw
    int modern;
};

Session start(double skew, uint32_t chunk = 1, uint64_t late_ns = 0, int modern = 0) {
    Session s = {};
    s.producer = {record(), 0, 0, 0, 0};
    s.producer.m->paula.frames_written = 0;
    s.device.frames_per_ns = PAULA_OUTPUT_RATE * (1 + skew) * 1e-9;
    s.device.chunk = chunk;
    s.late_ns = late_ns;
    s.random.seed(1);
    s.modern = modern;
    sdl_stereo_mix(nullptr, 0, 0); // the crossfeed starts from silence
    return s;
}

// One iteration, after the host stood still for `stall_ns` at the end of the one before.
void step(Session &s, uint64_t stall_ns = 0) {
    const uint64_t before = s.now;
    s.deadline += FRAME_NS;
    s.now += stall_ns;
    if (s.now < s.deadline)
        s.now = s.deadline + (s.late_ns ? s.random() % s.late_ns : 0);
    else if (s.now - s.deadline >= STALL_NS)
        s.deadline = s.now;
    device_run(s.device, s.now - before);
    produce(s.producer);
    s.level = uint32_t(s.device.queued);
    s.read = sdl_stereo_hand_over(s.producer.m, s.read, s.level, s.modern, device_put, &s.device);
}

// What a stretch of frames showed.
struct Seen {
    uint32_t level_min = UINT32_MAX, level_max = 0;
    double ratio_min = 2, ratio_max = 0;
};

Seen run(Session &s, uint64_t frames) {
    Seen seen;
    for (uint64_t i = 0; i < frames; i++) {
        step(s);
        const double ratio = sdl_stereo_rate()->ratio;
        seen.level_min = std::min(seen.level_min, s.level);
        seen.level_max = std::max(seen.level_max, s.level);
        seen.ratio_min = std::min(seen.ratio_min, ratio);
        seen.ratio_max = std::max(seen.ratio_max, ratio);
    }
    return seen;
}

double ms(uint32_t frames) { return frames / 48.0; }

} // namespace

// The ring's frames come out in order, across the ring's end and the count's wrap, in one piece:
// at the ratio of a queue on target (1.0) the resampler gives its input back two frames late,
// unchanged. An empty device gets silence in place of the frames and up to the target. A producer
// more than a ring ahead loses its backlog instead of playing it late.
TEST(AudioFeed, TheRingInOrderAndABacklogDropped) {
    Machine &m = *record();
    for (uint32_t i = 0; i < PAULA_RING_FRAMES; i++) m.paula.ring[i][0] = int16_t(i), m.paula.ring[i][1] = int16_t(-i);
    std::vector<std::vector<int16_t>> pieces;
    auto put = [](void *to, const int16_t *frames, uint32_t count) {
        static_cast<std::vector<std::vector<int16_t>> *>(to)->emplace_back(frames, frames + 2 * count);
    };
    const struct {
        uint32_t read, written;
        uint32_t count; // frames expected, from two before `read` on
    } cases[] = {
        {100, 150, 50},
        {4000, 4200, 200},                                  // across the ring's end
        {0xFFFFFF00, 0x40, 320},                            // across the count's wrap
        {1000, 1000 + PAULA_RING_FRAMES, PAULA_RING_FRAMES}, // a whole ring
        {1000, 1001 + PAULA_RING_FRAMES, 0},                // a backlog: dropped
    };
    for (const auto &c : cases) {
        pieces.clear();
        m.paula.frames_written = c.read;
        EXPECT_EQ(sdl_stereo_hand_over(&m, c.read - 10, 0, 0, put, &pieces), c.read);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0], std::vector<int16_t>(2 * (SDL_STEREO_TARGET + 10), 0));

        m.paula.frames_written = c.written;
        EXPECT_EQ(sdl_stereo_hand_over(&m, c.read, SDL_STEREO_TARGET, 0, put, &pieces), c.written) << c.read;
        EXPECT_EQ(sdl_stereo_rate()->ratio, 1.0);
        std::vector<int16_t> expected;
        for (uint32_t i = 0; i < c.count; i++) {
            const uint32_t at = (c.read - 2 + i) % PAULA_RING_FRAMES;
            expected.push_back(int16_t(at));
            expected.push_back(int16_t(-at));
        }
        EXPECT_EQ(pieces.size(), c.count ? 2u : 1u) << c.read;
        if (c.count) {
            EXPECT_EQ(pieces[1], expected) << c.read;
        }
    }
}

// An hour of play from an empty device, against device clocks off the host's. From the start's
// silence on, the queue stays in the band (a fast device's 15 ms under the target, a slow one's
// above), the ratio within the skew it may take, the sine as smooth as the sine itself, with no
// second silence and no trim. A device that takes 1024 frames at a time, from a loop that wakes up
// to 2 ms late, as real ones do, leaves its saw of a chunk on the queue; the smoothing keeps it
// from the pitch (ten minutes of that).
TEST(AudioFeed, AnHourAgainstAnOffClockStaysInTheBand) {
    const struct {
        double skew;
        uint32_t chunk;
        uint64_t late_ns;
        int modern;
        uint64_t frames;
    } cases[] = {
        {-0.005, 1, 0, 0, 180000},        {-0.003, 1, 0, 0, 180000},       {0, 1, 0, 0, 180000},
        {0.003, 1, 0, 0, 180000},         {0.005, 1, 0, 0, 180000},        {-0.003, 1024, 2000000, 1, 30000},
        {0.003, 1024, 2000000, 1, 30000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "skew " << c.skew << ", chunk " << c.chunk);
        Session s = start(c.skew, c.chunk, c.late_ns, c.modern);
        const SdlStereoRate before = *sdl_stereo_rate();
        step(s);
        EXPECT_EQ(sdl_stereo_rate()->primes, before.primes + 1) << "the start fills the device";
        const uint64_t starved = s.device.starved; // the device's first frame, before anything was put
        const Seen settling = run(s, 30 * SECOND);
        s.device.watch = true;
        const Seen seen = run(s, c.frames - 1 - 30 * SECOND);
        std::printf("skew %+.3f chunk %4u: queue %.1f-%.1f ms (settling %.1f-%.1f), ratio %.6f-%.6f "
                    "(settling %.6f-%.6f), largest bend %d/%d\n",
                    c.skew, c.chunk, ms(seen.level_min), ms(seen.level_max), ms(settling.level_min),
                    ms(settling.level_max), seen.ratio_min, seen.ratio_max, settling.ratio_min, settling.ratio_max,
                    s.device.bend[0], s.device.bend[1]);
        EXPECT_EQ(sdl_stereo_rate()->primes, before.primes + 1);
        EXPECT_EQ(sdl_stereo_rate()->trims, before.trims);
        EXPECT_EQ(s.device.starved, starved);
        EXPECT_GE(std::min(settling.ratio_min, seen.ratio_min), 1 - SDL_STEREO_MAX_SKEW - 1e-12);
        EXPECT_LE(std::max(settling.ratio_max, seen.ratio_max), 1 + SDL_STEREO_MAX_SKEW + 1e-12);
        EXPECT_GE(std::min(settling.level_min, seen.level_min) + c.chunk / 2, BAND_LOW);
        EXPECT_LE(std::max(settling.level_max, seen.level_max), BAND_HIGH + c.chunk / 2);
        // The pitch holds still: within a tenth of a per cent (under two cents) once settled.
        EXPECT_LT(seen.ratio_max - seen.ratio_min, 0.0012);
        // 100 Hz at 20,000 bends by 2.7 a frame; rounding adds up to 2.
        EXPECT_LE(s.device.bend[0], 6);
        EXPECT_LE(s.device.bend[1], 6);
    }
}

// The host stands still while the device plays on: for a second (the loop starts again from then)
// and for 150 ms (the loop catches up with seven frames back to back). The device runs dry once;
// the next hand-over fills it with silence up to the target, once, in place of its frames, and
// so do the hand-overs of the catching up, whose frames are as late: the queue is in the band as
// soon as the device takes again, not stacked 130 ms higher. Nothing is trimmed, and the queue
// stays in the band.
TEST(AudioFeed, AStallFillsTheDeviceOnceAndTheQueueComesBack) {
    const struct {
        double skew;
        uint64_t stall_ns;
    } cases[] = {
        {-0.005, 1000000000}, {0, 1000000000}, {0.005, 1000000000},
        {-0.005, 150000000},  {0, 150000000},  {0.005, 150000000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "skew " << c.skew << ", stall " << c.stall_ns / 1000000 << " ms");
        Session s = start(c.skew);
        run(s, 30 * SECOND);
        const SdlStereoRate before = *sdl_stereo_rate();
        const uint64_t starved = s.device.starved;
        step(s, c.stall_ns);
        EXPECT_GT(s.device.starved, starved) << "the device ran dry";
        EXPECT_EQ(sdl_stereo_rate()->primes, before.primes + 1);
        uint32_t highest = 0;
        uint64_t back = 0;
        do {
            step(s);
            highest = std::max(highest, s.level);
        } while (++back < 120 * SECOND && (s.level < BAND_LOW || s.level > BAND_HIGH));
        const Seen seen = run(s, 60 * SECOND);
        std::printf("skew %+.3f stall %4u ms: queue up to %.1f ms, in the band after %.1f s, then %.1f-%.1f ms\n",
                    c.skew, unsigned(c.stall_ns / 1000000), ms(highest), back / 49.92, ms(seen.level_min),
                    ms(seen.level_max));
        EXPECT_LE(back, c.stall_ns / FRAME_NS) << "in the band when the device has taken from the silence";
        EXPECT_LT(back, 120 * SECOND);
        EXPECT_LT(highest, SDL_STEREO_CEILING);
        EXPECT_EQ(sdl_stereo_rate()->primes, before.primes + 1);
        EXPECT_EQ(sdl_stereo_rate()->trims, before.trims);
        EXPECT_GE(seen.level_min, BAND_LOW);
        EXPECT_LE(seen.level_max, BAND_HIGH);
    }
}

// A device that stops taking for ten seconds: the queue grows to the ceiling and stays under it
// by dropping whole hand-overs; when the device takes again the queue comes down into the band,
// by the rate alone. At the ceiling itself the frames still go in.
TEST(AudioFeed, ABlockedDeviceIsHeldAtTheCeiling) {
    Session s = start(0.003);
    run(s, 30 * SECOND);
    const SdlStereoRate before = *sdl_stereo_rate();
    const double frames_per_ns = s.device.frames_per_ns;
    s.device.frames_per_ns = 0;
    const Seen blocked = run(s, 10 * SECOND);
    s.device.frames_per_ns = frames_per_ns;
    const uint32_t trims = sdl_stereo_rate()->trims;
    const Seen coming = run(s, 40 * SECOND);
    const Seen seen = run(s, 60 * SECOND);
    std::printf("blocked: queue up to %.1f ms with %u trims, then %.1f-%.1f ms\n", ms(blocked.level_max),
                trims - before.trims, ms(seen.level_min), ms(seen.level_max));
    EXPECT_GT(blocked.level_max, SDL_STEREO_CEILING);
    EXPECT_LE(blocked.level_max, SDL_STEREO_CEILING + 962 * 1.005 + 1);
    EXPECT_GT(trims, before.trims);
    EXPECT_LE(coming.level_max, SDL_STEREO_CEILING + 962 * 1.005 + 1);
    EXPECT_EQ(sdl_stereo_rate()->trims, trims) << "no trims once the device takes again";
    EXPECT_EQ(sdl_stereo_rate()->primes, before.primes);
    EXPECT_GE(seen.level_min, BAND_LOW);
    EXPECT_LE(seen.level_max, BAND_HIGH);

    Machine &m = *record();
    const uint32_t read = m.paula.frames_written;
    m.paula.frames_written = read + 100;
    uint64_t seen_frames = s.device.seen;
    sdl_stereo_hand_over(&m, read, SDL_STEREO_CEILING, 0, device_put, &s.device);
    EXPECT_GT(s.device.seen, seen_frames) << "at the ceiling";
    seen_frames = s.device.seen;
    sdl_stereo_hand_over(&m, read, SDL_STEREO_CEILING + 1, 0, device_put, &s.device);
    EXPECT_EQ(s.device.seen, seen_frames) << "above it";
    EXPECT_EQ(sdl_stereo_rate()->trims, trims + 1);
}
