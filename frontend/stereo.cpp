// stereo.cpp - the crossfeed of the "modern" stereo choice: a Bauer stereophonic-to-binaural
// filter for 48 kHz, cut-off 700 Hz and feed level 4.5 dB. Each side keeps its direct signal with
// its lows lowered a little (a high boost) and adds the other side through a low-pass, which
// arrives softer and about 0.2 ms later, as from two speakers in a room.
// Then the rate control: the machine makes 48,000 frames a second of its own time, paced by the
// host's clock, and the device plays 48,000 a second of its clock; the two differ by a fraction of
// a per cent, so the frames are resampled by a ratio that keeps the device's queue near its target.
#include "stereo.h"

#include <algorithm>
#include <cstring>

#include "amiga.h"

namespace {

constexpr double a0_lo = 0.040252368159273924; // low-pass gain: the crossed copy
constexpr double b1_lo = 0.9124428864011084;   // exp(-2 pi 700 / 48000)
constexpr double a0_hi = 0.9721383503893737;   // high boost on the direct signal
constexpr double a1_hi = -0.8779114208568993;
constexpr double b1_hi = 0.8779114208568993; // corner about 994.7 Hz
constexpr double gain = 0.812005663461717;

// Per channel (left, right): the previous input and both filters' last outputs.
struct Crossfeed {
    double previous[2];
    double lo[2];
    double hi[2];
    bool reset; // "original" was played: start again from silence
};

Crossfeed stereo;
int16_t stereo_out[SDL_STEREO_MAX_FRAMES * 2];

// The control is proportional on the queue level, smoothed over about 32 hand-overs (0.64 s): the
// level is read once a frame, just after the device may have taken a period's worth, and the
// smoothing keeps that saw from reaching the pitch. The full skew is reached 15 ms off the target,
// so a device clock 0.5 % off settles 15 ms from it, and a frame moves the ratio by a hundredth
// of a per cent or so at most.
constexpr double rate_smoothing = 1.0 / 32;
constexpr double rate_gain = SDL_STEREO_MAX_SKEW / 720; // per frame off the target: 720 is 15 ms

// The resampler interpolates between the machine's frames with a 4-point cubic (Catmull-Rom), so
// it needs the two frames before the one it starts from and the one after the one it ends at: the
// frames of a hand-over follow the last three of the one before, and the phase carries over.
struct Feed {
    double phase;          // where the next device frame falls after history[1], in machine frames
    int16_t history[3][2]; // the last three machine frames taken
    uint32_t refill;       // the queue just after the device was filled with silence; 0 once it took
};

Feed feed;
SdlStereoRate rate = {1.0, SDL_STEREO_TARGET, 0, 0};
int16_t feed_in[3 + PAULA_RING_FRAMES][2];
// A hand-over makes at most (1 + skew) device frames per machine frame, plus one.
static_assert(SDL_STEREO_MAX_SKEW < 1.0 / 128);
int16_t feed_out[PAULA_RING_FRAMES + PAULA_RING_FRAMES / 128 + 1][2];
const int16_t silence[SDL_STEREO_TARGET + PAULA_RING_FRAMES][2] = {};

int16_t clamp16(double v) {
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return int16_t(v); // toward zero
}

// The device frames that fall among feed_in[1] to feed_in[n + 1] (not included), `step` machine
// frames apart from the phase on, into feed_out; the phase moves on to the next hand-over's
// frames. Returns their count.
uint32_t resample(uint32_t n, double step) {
    const double end = n + 1;
    double t = 1 + feed.phase;
    uint32_t count = 0;
    for (; t < end; t += step, count++) {
        const uint32_t i = uint32_t(t);
        const double f = t - i, ff = f * f, fff = ff * f;
        const double w0 = 0.5 * (2 * ff - fff - f), w1 = 0.5 * (3 * fff - 5 * ff) + 1;
        const double w2 = 0.5 * (4 * ff - 3 * fff + f), w3 = 0.5 * (fff - ff);
        const int16_t(*p)[2] = &feed_in[i - 1];
        for (int c = 0; c < 2; c++) {
            const double y = w0 * p[0][c] + w1 * p[1][c] + w2 * p[2][c] + w3 * p[3][c];
            feed_out[count][c] = clamp16(y < 0 ? y - 0.5 : y + 0.5); // to the nearest
        }
    }
    feed.phase = t - end;
    return count;
}

} // namespace

const int16_t *sdl_stereo_mix(const int16_t *frames, uint32_t count, int modern) {
    if (!modern) {
        stereo.reset = true;
        return frames;
    }
    if (stereo.reset) stereo = {};
    if (count > SDL_STEREO_MAX_FRAMES) count = SDL_STEREO_MAX_FRAMES;
    Crossfeed s = stereo;
    for (uint32_t i = 0; i < count; i++) {
        double in[2], out[2];
        for (int c = 0; c < 2; c++) {
            in[c] = frames[2 * i + c];
            s.lo[c] = a0_lo * in[c] + b1_lo * s.lo[c];
            s.hi[c] = a0_hi * in[c] + a1_hi * s.previous[c] + b1_hi * s.hi[c];
            s.previous[c] = in[c];
        }
        out[0] = (s.hi[0] + s.lo[1]) * gain;
        out[1] = (s.hi[1] + s.lo[0]) * gain;
        stereo_out[2 * i] = clamp16(out[0]);
        stereo_out[2 * i + 1] = clamp16(out[1]);
    }
    stereo = s;
    return stereo_out;
}

uint32_t sdl_stereo_hand_over(const Machine *m, uint32_t read, uint32_t queued, int modern, SdlStereoSink put,
                              void *to) {
    const uint32_t written = m->paula.frames_written;
    if (written - read > PAULA_RING_FRAMES) read = written;

    // The crossfeed takes the machine's frames before the resampler: its coefficients are for the
    // machine's 48 kHz, and what it makes does not depend on the rate control.
    const uint32_t n = written - read;
    std::memcpy(feed_in, feed.history, sizeof feed.history);
    for (uint32_t k = 0; k < n;) {
        const uint32_t at = (read + k) % PAULA_RING_FRAMES;
        const uint32_t piece = std::min(PAULA_RING_FRAMES - at, n - k);
        std::memcpy(feed_in[3 + k], sdl_stereo_mix(&m->paula.ring[at][0], piece, modern), piece * sizeof feed_in[0]);
        k += piece;
    }

    if (queued == 0) {
        // The start, or the device ran dry: the frames are late, so silence takes their place and
        // fills the queue up to the target; the control starts again from there.
        feed.refill = SDL_STEREO_TARGET + n;
        put(to, &silence[0][0], feed.refill);
        feed.phase = 0;
        rate.level = SDL_STEREO_TARGET;
        rate.ratio = 1;
        rate.primes++;
    } else if (feed.refill && queued >= feed.refill) {
        // The device has not taken from that silence yet, so these frames come from a loop that
        // catches up after a stall: as late, they go the same way, and the queue is not stacked.
    } else {
        feed.refill = 0;
        rate.level += rate_smoothing * (queued - rate.level);
        rate.ratio =
            1 + std::clamp(rate_gain * (SDL_STEREO_TARGET - rate.level), -SDL_STEREO_MAX_SKEW, SDL_STEREO_MAX_SKEW);
        if (queued > SDL_STEREO_CEILING)
            rate.trims++;
        else if (const uint32_t count = resample(n, 1 / rate.ratio))
            put(to, &feed_out[0][0], count);
    }
    // Frames left out are followed by their successors all the same, so the history is theirs.
    std::memcpy(feed.history, feed_in[n], sizeof feed.history);
    return written;
}

const SdlStereoRate *sdl_stereo_rate() { return &rate; }
