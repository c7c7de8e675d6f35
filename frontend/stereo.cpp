// stereo.cpp - the crossfeed of the "modern" stereo choice: a Bauer stereophonic-to-binaural
// filter for 48 kHz, cut-off 700 Hz and feed level 4.5 dB. Each side keeps its direct signal with
// its lows lowered a little (a high boost) and adds the other side through a low-pass, which
// arrives softer and about 0.2 ms later, as from two speakers in a room.
#include "stereo.h"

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

int16_t clamp16(double v) {
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return int16_t(v); // toward zero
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

uint32_t sdl_stereo_hand_over(const Machine *m, uint32_t read, int modern, SdlStereoSink put, void *to) {
    const uint32_t written = m->paula.frames_written;
    if (written - read > PAULA_RING_FRAMES) read = written;
    while (read != written) {
        const uint32_t at = read % PAULA_RING_FRAMES;
        uint32_t n = PAULA_RING_FRAMES - at;
        if (written - read < n) n = written - read;
        put(to, sdl_stereo_mix(&m->paula.ring[at][0], n, modern), n);
        read += n;
    }
    return read;
}
