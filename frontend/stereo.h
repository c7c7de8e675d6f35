// stereo.h - the machine's stereo frames on their way to the host's audio device: as they are, or
// through a crossfeed that lets each ear hear a softened, slightly later copy of the other side.
#pragma once

#include <cstdint>

inline constexpr uint32_t SDL_STEREO_MAX_FRAMES = 4096;

// frames: count interleaved left/right pairs at 48 kHz. With modern 0 the input itself comes back
// and the filter will start from silence the next time; with modern 1 the frames (at most
// SDL_STEREO_MAX_FRAMES; more are cut) are filtered into a static buffer, which comes back.
const int16_t *sdl_stereo_mix(const int16_t *frames, uint32_t count, int modern);
