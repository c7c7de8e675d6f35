// stereo.h - the machine's stereo frames on their way to the host's audio device: as they are, or
// through a crossfeed that lets each ear hear a softened, slightly later copy of the other side;
// then resampled by a hair so that the device's queue stays near a target however far the
// device's clock lies from the host's.
#pragma once

#include <cstdint>

struct Machine;

inline constexpr uint32_t SDL_STEREO_MAX_FRAMES = 4096;

// The device's queue, in frames at 48 kHz: the rate control steers it to the target, an empty
// device is filled with silence up to the target, and above the ceiling frames are dropped.
inline constexpr uint32_t SDL_STEREO_TARGET = 2880;  // 60 ms
inline constexpr uint32_t SDL_STEREO_CEILING = 9600; // 200 ms
inline constexpr double SDL_STEREO_MAX_SKEW = 0.005; // the ratio stays within 1 +- this

// frames: count interleaved left/right pairs at 48 kHz. With modern 0 the input itself comes back
// and the filter will start from silence the next time; with modern 1 the frames (at most
// SDL_STEREO_MAX_FRAMES; more are cut) are filtered into a static buffer, which comes back.
const int16_t *sdl_stereo_mix(const int16_t *frames, uint32_t count, int modern);

// Hands the machine's frames written since `read` (a running count, as the machine's) through the
// mix and the resampler to `put`, in one piece; a backlog larger than the ring is dropped, not
// played late. `queued` is the number of frames the device still holds, the rate control's input:
// at 0 (the start, or the device ran dry) silence up to the target takes the place of the frames,
// and of those of later hand-overs until the device takes from it; above the ceiling the frames
// are dropped. Returns the new read count.
typedef void (*SdlStereoSink)(void *to, const int16_t *frames, uint32_t count);
uint32_t sdl_stereo_hand_over(const Machine *m, uint32_t read, uint32_t queued, int modern, SdlStereoSink put,
                              void *to);

// What the rate control did in the last hand-over, and how often it had to step in.
struct SdlStereoRate {
    double ratio;    // device frames made per machine frame, within 1 +- SDL_STEREO_MAX_SKEW
    double level;    // the device's queue as the control sees it: smoothed, in frames
    uint32_t primes; // hand-overs that found the device empty and filled it with silence
    uint32_t trims;  // hand-overs whose frames were dropped above the ceiling
};
const SdlStereoRate *sdl_stereo_rate();
