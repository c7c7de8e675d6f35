// hle_font.cpp - the built-in 8 x 8 font the console draws with.
#include "hle.h"

const uint8_t hle_font8[96 * 8] = {};
