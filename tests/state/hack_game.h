// hack_game.h - what the hack test shares with its test game: where the program sits, the
// anchors the test fills in once the program is in memory, and what the hooks counted.
#pragma once

#include "amiga.h"
#include "game.h"

inline constexpr uint32_t HACK_PROGRAM = 0x1000;
extern GameAnchor hack_anchor, hack_stale_anchor;
extern int hack_declined, hack_frames;
