// script_game.h - what the script tests share with their test game: the frames its turbo hack
// has seen.
#pragma once

extern int script_turbo_frames;
