// pace.h - the window loop's clock: how many machine frames are due before the next picture, so
// that the game keeps real time when drawing is slower than a frame, and the watch that tells
// when drawing keeps falling behind.
#pragma once

#include <cstdint>

inline constexpr uint64_t SDL_FRAME_NS = 20031887;  // one PAL frame, 49.92 Hz
inline constexpr uint64_t SDL_STALL_NS = 200318871; // ten frames behind: start again from now

// The frames to run before the next picture, for a loop whose next frame should end at
// `*deadline`: one, plus one for each whole frame the clock has passed it by. Ten frames or more
// behind (a stall: the host slept, a dialog blocked) the deadline moves to `now` and one frame
// runs, so that nothing is fast-forwarded.
int sdl_pace_frames_due(uint64_t now, uint64_t *deadline);

// Frames run and pictures drawn over the last second or so; 1 once (and only once per run) when
// most frames were not drawn, which tells the player that drawing cannot keep up.
struct SdlPaceWatch {
    uint32_t frames, pictures;
    bool told;
};
int sdl_pace_watch(SdlPaceWatch *w, int frames_run);
