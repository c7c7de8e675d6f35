// pace.cpp - the window loop's clock: frames due before the next picture, and the watch on
// pictures that fall behind.
#include "pace.h"

namespace {

constexpr uint32_t WATCH_FRAMES = 50; // about a second of frames per verdict

} // namespace

int sdl_pace_frames_due(uint64_t now, uint64_t *deadline) {
    if (now <= *deadline) return 1;
    const uint64_t behind = now - *deadline;
    if (behind >= SDL_STALL_NS) {
        *deadline = now;
        return 1;
    }
    return 1 + int(behind / SDL_FRAME_NS);
}

int sdl_pace_watch(SdlPaceWatch *w, int frames_run) {
    w->frames += uint32_t(frames_run);
    w->pictures++;
    if (w->frames < WATCH_FRAMES) return 0;
    // Fewer than half the frames drawn: the picture is what holds the loop back.
    const bool behind = w->pictures * 2 < w->frames;
    w->frames = w->pictures = 0;
    if (!behind || w->told) return 0;
    w->told = true;
    return 1;
}
