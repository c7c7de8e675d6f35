// paula_test.cpp - the audio channels and the output ring: block restarts and their interrupts,
// period and volume clamps, starting and stopping through DMACON, the 48 kHz frame count and
// the ring's contents for known waveforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "machine_fixture.h"

namespace {

// Custom registers, and the AUDx registers' offsets inside a channel's 16 bytes.
enum : uint32_t { DMACON = 0x096, INTREQ = 0x09C, AUD0 = 0x0A0, LCH = 0x0, LEN = 0x4, PER = 0x6, VOL = 0x8, DAT = 0xA };

constexpr uint32_t SECOND = 3546895; // colour clocks per emulated second

void channel(Machine *m, int c, uint32_t lc, uint16_t len, uint16_t per, uint16_t vol) {
    uint32_t base = AUD0 + 16 * uint32_t(c);
    reg_ptr(m, base + LCH, lc);
    reg(m, base + LEN, len);
    reg(m, base + PER, per);
    reg(m, base + VOL, vol);
}

// Sample played at colour clock t (1 = the first clock after the start) by a channel looping
// over `bytes` at period `per`: silence until the first period has run out.
int sample_at(uint64_t t, uint32_t per, const std::vector<int8_t> &bytes) {
    return t < per ? 0 : bytes[(t - per) / per % bytes.size()];
}

using Frame = std::array<int16_t, 2>;

// The output stage as its description reads, one colour clock at a time: the sums, the
// resampler's accumulator, and the two low-pass stages per side.
std::vector<Frame> expected_frames(uint64_t clocks, const std::function<std::array<int32_t, 2>(uint64_t)> &levels) {
    std::vector<Frame> frames;
    int32_t sum[2] = {}, count = 0, s1[2] = {}, s2[2] = {};
    uint32_t phase = 0;
    for (uint64_t t = 1; t <= clocks; t++) {
        std::array<int32_t, 2> level = levels(t);
        sum[0] += level[0];
        sum[1] += level[1];
        count++;
        if (phase + 48000 <= 3546894) {
            phase += 48000;
            continue;
        }
        phase -= 3498895;
        Frame f;
        for (int side = 0; side < 2; side++) {
            int32_t x = 256 * (2 * sum[side] / count);
            s1[side] += int32_t((int64_t(x) - s1[side]) * 30288 >> 16);
            s2[side] += int32_t((int64_t(s1[side]) - s2[side]) * 57793 >> 16);
            f[side] = s2[side] > 0x7FFFFF ? 0x7FFF : s2[side] < -0x8000FF ? -32768 : int16_t(s2[side] / 256);
            sum[side] = 0;
        }
        count = 0;
        frames.push_back(f);
    }
    return frames;
}

void expect_ring(const Machine *m, const std::vector<Frame> &frames) {
    ASSERT_EQ(m->paula.frames_written, frames.size());
    for (size_t n = 0; n < frames.size(); n++) {
        const int16_t *f = m->paula.ring[n % PAULA_RING_FRAMES];
        ASSERT_EQ(f[0], frames[n][0]) << "frame " << n << " left";
        ASSERT_EQ(f[1], frames[n][1]) << "frame " << n << " right";
    }
}

// Runs `total` colour clocks in uneven pieces, as the scheduler's stretches come, calling
// `after` with the clocks run so far after each piece.
void run_clocks(Machine *m, uint64_t total, const std::function<void(uint64_t)> &after = nullptr) {
    static const uint32_t pieces[] = {1, 113, 227, 1000, 7919, 2, 74};
    for (uint64_t i = 0, t = 0; t < total; i++) {
        uint32_t n = uint32_t(std::min<uint64_t>(pieces[i % 7], total - t));
        paula_audio_run(m, n);
        t += n;
        if (after) after(t);
    }
}

TEST(PaulaChannels, BlockRestartInterrupts) {
    Machine *m = fresh();
    poke(m, 0x30000, 0x1122);
    poke(m, 0x30100, 0x3344);
    channel(m, 0, 0x30000, 1, 200, 64);
    reg(m, DMACON, 0x8201);
    EXPECT_EQ(m->paula.intreq, INT_AUD0); // the start begins a block
    reg_ptr(m, AUD0 + LCH, 0x30100);      // for the block after this one
    reg(m, INTREQ, 0x7FFF);
    paula_audio_run(m, 199);
    EXPECT_EQ(m->paula.aud[0].sample, 0);
    paula_audio_run(m, 1);
    EXPECT_EQ(m->paula.aud[0].sample, 0x11);
    paula_audio_run(m, 199);
    EXPECT_EQ(m->paula.intreq, 0);
    paula_audio_run(m, 1); // clock 400: the low byte, and the next block starts
    EXPECT_EQ(m->paula.aud[0].sample, 0x22);
    EXPECT_EQ(m->paula.intreq, INT_AUD0);
    reg(m, INTREQ, 0x7FFF);
    paula_audio_run(m, 200);
    EXPECT_EQ(m->paula.aud[0].sample, 0x33);
    paula_audio_run(m, 199);
    EXPECT_EQ(m->paula.intreq, 0);
    paula_audio_run(m, 1);
    EXPECT_EQ(m->paula.aud[0].sample, 0x44);
    EXPECT_EQ(m->paula.intreq, INT_AUD0);
}

TEST(PaulaChannels, PeriodClamp) {
    const struct {
        uint16_t per;
        uint32_t plays_at;
    } cases[] = {{50, 113}, {112, 113}, {113, 113}, {114, 114}, {0, 65536}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.per);
        Machine *m = fresh();
        poke(m, 0x30000, 0x7F00);
        channel(m, 2, 0x30000, 1, c.per, 64);
        reg(m, DMACON, 0x8204);
        paula_audio_run(m, c.plays_at - 1);
        EXPECT_EQ(m->paula.aud[2].sample, 0);
        paula_audio_run(m, 1);
        EXPECT_EQ(m->paula.aud[2].sample, 0x7F);
        paula_audio_run(m, c.plays_at - 1);
        EXPECT_EQ(m->paula.aud[2].sample, 0x7F);
        paula_audio_run(m, 1);
        EXPECT_EQ(m->paula.aud[2].sample, 0);
    }
}

// Left is channels 0 and 3, right 1 and 2. Steady levels: left 2 x 64 x 127, just short of full
// scale after the fixed-point stages settle below it; right 64 x -128 (volume 100 plays as 64)
// + 64 x 64, exactly -4096 per clock, giving 256 x -8192 / 256.
TEST(PaulaOutput, OneSecondOfSteadyLevels) {
    Machine *m = fresh();
    poke(m, 0x30000, 0x7F7F);
    poke(m, 0x30002, 0x8080);
    poke(m, 0x30004, 0x4040);
    channel(m, 0, 0x30000, 1, 113, 64);
    channel(m, 3, 0x30000, 1, 300, 64);
    channel(m, 1, 0x30002, 1, 200, 100);
    channel(m, 2, 0x30004, 1, 428, 0xFF);
    EXPECT_EQ(m->paula.aud[2].vol, 0x7F);
    reg(m, DMACON, 0x820F);
    run_clocks(m, SECOND, [m](uint64_t t) {
        ASSERT_EQ(m->paula.frames_written, t * 48000 / SECOND) << "after " << t << " clocks";
    });
    EXPECT_EQ(m->paula.frames_written, 48000u);
    EXPECT_EQ(m->paula.rate_phase, 0u);
    const int16_t *last = m->paula.ring[(48000 - 1) % PAULA_RING_FRAMES];
    EXPECT_GE(last[0], 32509);
    EXPECT_LE(last[0], 32512);
    EXPECT_EQ(last[1], -8192);
}

// Channel 0 alternates 127 and -128 at period 113 on the left; channel 1 plays 64 and 0 at
// period 300 and volume 32 on the right.
TEST(PaulaOutput, RingHoldsKnownWaveforms) {
    Machine *m = fresh();
    poke(m, 0x30000, 0x7F80);
    poke(m, 0x30002, 0x7F80);
    poke(m, 0x30010, 0x4000);
    channel(m, 0, 0x30000, 2, 113, 64);
    channel(m, 1, 0x30010, 1, 300, 32);
    reg(m, DMACON, 0x8203);
    constexpr uint64_t clocks = 20000;
    run_clocks(m, clocks);
    const std::vector<int8_t> left = {127, -128}, right = {64, 0};
    expect_ring(m, expected_frames(clocks, [&](uint64_t t) {
                    return std::array<int32_t, 2>{64 * sample_at(t, 113, left), 32 * sample_at(t, 300, right)};
                }));
}

// A stop silences the channel from the next clock; a restart begins the block again at AUDxLC.
TEST(PaulaOutput, StopAndRestart) {
    Machine *m = fresh();
    poke(m, 0x30000, 0x1020);
    poke(m, 0x30002, 0x3040);
    channel(m, 0, 0x30000, 2, 150, 64);
    reg(m, DMACON, 0x8201);
    run_clocks(m, 1000);
    reg(m, DMACON, 0x0001);
    EXPECT_EQ(m->paula.aud[0].on, 0u);
    EXPECT_EQ(m->paula.aud[0].sample, 0);
    run_clocks(m, 1000);
    reg(m, INTREQ, 0x7FFF);
    reg(m, DMACON, 0x8001);
    EXPECT_EQ(m->paula.intreq, INT_AUD0);
    EXPECT_EQ(m->paula.aud[0].word, 0x1020);
    EXPECT_EQ(m->paula.aud[0].ptr, 0x30002u);
    run_clocks(m, 1000);
    const std::vector<int8_t> bytes = {0x10, 0x20, 0x30, 0x40};
    expect_ring(m, expected_frames(3000, [&](uint64_t t) {
                    int s = t <= 1000 ? sample_at(t, 150, bytes) : t <= 2000 ? 0 : sample_at(t - 2000, 150, bytes);
                    return std::array<int32_t, 2>{64 * s, 0};
                }));
}

TEST(PaulaChannels, MasterDmaStopsAndRestarts) {
    Machine *m = fresh();
    for (int c = 0; c < 4; c++) channel(m, c, 0x30000, 4, 200, 64);
    reg(m, DMACON, 0x8205);
    run_clocks(m, 500);
    reg(m, DMACON, 0x0200); // DMAEN off: every channel stops, their bits stay
    EXPECT_EQ(m->paula.dmacon, 0x0005);
    for (int c = 0; c < 4; c++) EXPECT_EQ(m->paula.aud[c].on, 0u) << c;
    reg(m, DMACON, 0x8002); // a channel bit while DMAEN is off starts nothing
    EXPECT_EQ(m->paula.aud[1].on, 0u);
    reg(m, INTREQ, 0x7FFF);
    reg(m, DMACON, 0x8200);
    EXPECT_EQ(m->paula.intreq, INT_AUD0 | INT_AUD1 | INT_AUD2);
    const uint32_t expected_on[4] = {1, 1, 1, 0};
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(m->paula.aud[c].on, expected_on[c]) << c;
        EXPECT_EQ(m->paula.aud[c].left, expected_on[c] ? 3u : 0u) << c;
    }
}

TEST(PaulaChannels, CpuDataWritesAreLoggedWhileDmaIsOff) {
    Machine *m = fresh();
    channel(m, 3, 0x30000, 1, 200, 64);
    reg(m, DMACON, 0x8208);
    reg(m, AUD0 + 0x30 + DAT, 0x1234);
    EXPECT_TRUE(log_lines.empty());
    reg(m, DMACON, 0x0008);
    reg(m, AUD0 + 0x30 + DAT, 0x5678);
    reg(m, AUD0 + 0x30 + DAT, 0x9ABC);
    EXPECT_EQ(m->paula.aud[3].dat, 0x9ABC);
    EXPECT_EQ(log_count("audio written by the CPU (AUDxDAT), not emulated"), 1);
    EXPECT_EQ(log_lines.size(), 1u);
}

// A 68k program plays a one-word block and counts its interrupts; the frames follow the
// colour clocks the scheduler handed over.
TEST(PaulaProgram, ChannelPlayedFromThe68k) {
    Machine *m = boot_program("audio");
    run_frames(m, 3);
    uint64_t clocks = m->done / 2;
    EXPECT_EQ(m->paula.frames_written, clocks * 48000 / SECOND);
    uint32_t blocks = mem_read32(m, 0x104);
    EXPECT_GE(blocks, clocks / 400 - 1);
    EXPECT_LE(blocks, clocks / 400 + 1);
    EXPECT_EQ(m->paula.aud[0].on, 1u);
    int16_t peak = 0;
    for (const auto &f : m->paula.ring) peak = std::max<int16_t>(peak, f[0]);
    EXPECT_GT(peak, 0);
    EXPECT_TRUE(log_lines.empty());
}

} // namespace
