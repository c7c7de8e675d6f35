// stereo.h - the machine's stereo frames on their way to the host's audio device: as they are, or
// through a crossfeed that lets each ear hear a softened, slightly later copy of the other side.
#pragma once

#include <cstdint>

struct Machine;

inline constexpr uint32_t SDL_STEREO_MAX_FRAMES = 4096;

// frames: count interleaved left/right pairs at 48 kHz. With modern 0 the input itself comes back
// and the filter will start from silence the next time; with modern 1 the frames (at most
// SDL_STEREO_MAX_FRAMES; more are cut) are filtered into a static buffer, which comes back.
const int16_t *sdl_stereo_mix(const int16_t *frames, uint32_t count, int modern);

// Hands the machine's frames written since `read` (a running count, as the machine's) through the
// mix to `put`, one piece per stretch of the ring; a backlog larger than the ring is dropped, not
// played late. Returns the new read count.
typedef void (*SdlStereoSink)(void *to, const int16_t *frames, uint32_t count);
uint32_t sdl_stereo_hand_over(const Machine *m, uint32_t read, int modern, SdlStereoSink put, void *to);
