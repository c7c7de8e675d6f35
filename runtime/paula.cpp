// paula.cpp - Paula's four audio DMA channels, stepped colour clock by colour clock, and the
// output: both stereo sides resampled to 48 kHz, smoothed by two fixed-point one-pole low-pass
// stages and written as signed 16-bit frames into the ring the host plays from.
#include "amiga.h"

namespace {

constexpr uint16_t DMACON_DMAEN = 0x0200;
constexpr uint32_t PERIOD_MIN = 113;
constexpr uint32_t FULL_VOLUME = 64;
// A colour clock without an output frame moves the resampler by the output rate; the clock that
// would pass this limit makes a frame instead.
constexpr uint32_t RESAMPLE_LIMIT = PAULA_COLOUR_CLOCKS - 1;
constexpr int64_t LOWPASS_1 = 30288, LOWPASS_2 = 57793; // per 65536

inline uint32_t effective_period(const PaulaChannel &ch) {
    if (ch.per == 0) return 65536;
    return ch.per < PERIOD_MIN ? PERIOD_MIN : ch.per;
}

inline int32_t volume(const PaulaChannel &ch) {
    return int32_t(ch.vol < FULL_VOLUME ? ch.vol : FULL_VOLUME);
}

// The next DMA word of a channel. A finished block restarts at AUDxLC with AUDxLEN words and
// requests the channel's interrupt, so the program can set up the block after it.
void paula_fetch(Machine *m, int c) {
    PaulaChannel &ch = m->paula.aud[c];
    if (ch.left == 0) {
        ch.ptr = ch.lc;
        ch.left = ch.len ? ch.len : 65536;
        custom_set_intreq(m, uint16_t(INT_AUD0 << c));
    }
    ch.word = mem_chip16(m, ch.ptr);
    ch.left--;
    ch.phase = 0;
    ch.ptr = (ch.ptr + 2) & 0x1FFFFE;
}

// A start is a block restart that also rearms the period.
void channel_start(Machine *m, int c) {
    PaulaChannel &ch = m->paula.aud[c];
    ch.left = 0;
    paula_fetch(m, c);
    ch.countdown = effective_period(ch);
    ch.on = 1;
}

void channel_stop(PaulaChannel &ch) {
    ch.on = 0;
    ch.sample = 0;
}

// The period has run out: the next byte plays for a full period, high byte first.
void channel_advance(Machine *m, int c) {
    PaulaChannel &ch = m->paula.aud[c];
    ch.countdown = effective_period(ch);
    if (ch.phase == 0) {
        ch.sample = int8_t(ch.word >> 8);
        ch.phase = 1;
    } else {
        ch.sample = int8_t(ch.word & 0xFF);
        paula_fetch(m, c);
    }
}

// One side of an output frame from the sum S over c clocks: 256 x (2S / c) through both stages.
int16_t output_value(AudioOut &o, int side) {
    int32_t x = 256 * (2 * o.sum[side] / o.clocks);
    o.stage1[side] += int32_t(int64_t(x - o.stage1[side]) * LOWPASS_1 >> 16);
    o.stage2[side] += int32_t(int64_t(o.stage1[side] - o.stage2[side]) * LOWPASS_2 >> 16);
    int32_t s2 = o.stage2[side];
    if (s2 > 0x7FFFFF) return 0x7FFF;
    if (s2 < -0x8000FF) return -32768;
    return int16_t(s2 / 256);
}

// Left is channels 0 and 3, right channels 1 and 2.
constexpr int paula_sides[2][2] = {{0, 3}, {2, 1}};

// Adds `clocks` colour clocks of the channels' present output to the frame's sums.
void sum_clocks(AudioOut &o, const PaulaChannel *aud, uint32_t clocks) {
    for (int side = 0; side < 2; side++) {
        const PaulaChannel &first = aud[paula_sides[side][0]], &second = aud[paula_sides[side][1]];
        int32_t level = volume(first) * first.sample + volume(second) * second.sample;
        o.sum[side] += int32_t(clocks) * level;
    }
    o.clocks += int32_t(clocks);
}

void output_frame(Paula &p, AudioOut &o) {
    int16_t *frame = p.ring[p.frames_written % PAULA_RING_FRAMES];
    frame[0] = output_value(o, 0);
    frame[1] = output_value(o, 1);
    p.frames_written++;
    o.sum[0] = o.sum[1] = 0;
    o.clocks = 0;
}

} // namespace

void paula_audio_run(Machine *m, uint32_t n) {
    Paula &p = m->paula;
    PaulaChannel *aud = p.aud;
    AudioOut &o = m->audio_out;
    while (n) {
        // Clocks in which no channel reaches its next byte and no frame falls due add the same
        // values to the sums: they are taken together.
        uint32_t quiet = (RESAMPLE_LIMIT - p.rate_phase) / PAULA_OUTPUT_RATE;
        for (int c = 0; c < 4; c++)
            if (aud[c].on && aud[c].countdown - 1 < quiet) quiet = aud[c].countdown - 1;
        if (quiet > n) quiet = n;
        for (int c = 0; c < 4; c++)
            if (aud[c].on) aud[c].countdown -= quiet;
        sum_clocks(o, aud, quiet);
        p.rate_phase += quiet * PAULA_OUTPUT_RATE;
        n -= quiet;
        if (!n) break;

        // The clock with an event, step by step.
        for (int c = 0; c < 4; c++) {
            if (!aud[c].on) continue;
            if (aud[c].countdown > 1)
                aud[c].countdown--;
            else
                channel_advance(m, c);
        }
        sum_clocks(o, aud, 1);
        if (p.rate_phase + PAULA_OUTPUT_RATE <= RESAMPLE_LIMIT) {
            p.rate_phase += PAULA_OUTPUT_RATE;
        } else {
            p.rate_phase -= PAULA_COLOUR_CLOCKS - PAULA_OUTPUT_RATE;
            output_frame(p, o);
        }
        n--;
    }
}

uint32_t paula_next_fetch(const Machine *m) {
    uint32_t next = 0;
    for (const PaulaChannel &ch : m->paula.aud) {
        if (!ch.on) continue;
        // The low byte's period ends with the fetch of the next word.
        uint32_t clocks = ch.phase ? ch.countdown : ch.countdown + effective_period(ch);
        if (!next || clocks < next) next = clocks;
    }
    return next;
}

void paula_dmacon_changed(Machine *m, uint16_t old_dmacon) {
    uint16_t dmacon = m->paula.dmacon;
    auto running = [](uint16_t value, int c) { return (value & DMACON_DMAEN) && (value >> c & 1); };
    for (int c = 0; c < 4; c++) {
        bool was = running(old_dmacon, c), is = running(dmacon, c);
        if (is && !was) channel_start(m, c);
        if (was && !is) channel_stop(m->paula.aud[c]);
    }
}

void paula_audio_write(Machine *m, int channel, uint32_t reg, uint16_t value) {
    PaulaChannel &ch = m->paula.aud[channel];
    switch (reg) {
    case 0x0: ch.lc = (ch.lc & 0xFFFF) | uint32_t(value & 0x1F) << 16; return;
    case 0x2: ch.lc = (ch.lc & 0x1F0000) | (value & 0xFFFE); return;
    case 0x4: ch.len = value; return;
    case 0x6: ch.per = value; return;
    case 0x8: ch.vol = value & 0x7F; return;
    case 0xA:
        ch.dat = value;
        if (!ch.on) amiga_log_once(m, 0xB0000000, "audio written by the CPU (AUDxDAT), not emulated");
        return;
    default: return; // offsets 0xC and 0xE have no register
    }
}
