// paula.h - Paula: the interrupt and DMA words, the controller-port inputs, the four audio DMA
// channels and the 48 kHz stereo output ring.
#pragma once

#include <cstdint>

struct Machine;

inline constexpr uint32_t PAULA_RING_FRAMES = 4096;
inline constexpr uint32_t PAULA_OUTPUT_RATE = 48000;      // frames per emulated second
inline constexpr uint32_t PAULA_COLOUR_CLOCKS = 3546895;  // colour clocks per emulated second

// One audio DMA channel: the AUDx registers and the playback state.
struct PaulaChannel {
    uint32_t lc;        // AUDxLC, 21-bit and even
    uint16_t len;       // AUDxLEN in words, 0 means 65536
    uint16_t per;       // AUDxPER in colour clocks per sample
    uint16_t vol;       // AUDxVOL & 0x7F; above 64 plays as 64
    uint16_t dat;       // AUDxDAT as written by the CPU (not played)
    uint32_t ptr;       // next word to fetch
    uint32_t left;      // words left in the current block
    uint32_t on;        // the channel's DMA is running
    uint32_t phase;     // 0: the next sample is the high byte of `word`, 1: the low byte
    int8_t sample;      // the sample being output
    uint32_t countdown; // colour clocks until the next sample
    uint16_t word;      // the last fetched data word
};

// The output's running values, saved with the machine so that the sound goes on from a loaded
// state as it went from the saved moment.
struct AudioOut {
    int32_t sum[2];    // sums of the current output frame, left (channels 0 + 3) and right (1 + 2)
    int32_t clocks;    // colour clocks summed
    int32_t stage1[2]; // the two low-pass stages per side, 8 fractional bits
    int32_t stage2[2];
};

struct Paula {
    uint16_t intena, intreq, dmacon, adkcon, potgo;
    uint16_t mouse_x, mouse_y; // 8-bit counters
    uint8_t mouse_left, mouse_right;
    uint8_t joy[2];            // per port: bit 0 up, 1 down, 2 left, 3 right, 4 fire, 5 second fire
    uint8_t audio_tick_carry;  // the odd tick not yet turned into a colour clock

    PaulaChannel aud[4];
    int16_t ring[PAULA_RING_FRAMES][2]; // left, right
    uint32_t frames_written;            // frame n is at ring[n % PAULA_RING_FRAMES]
    uint32_t rate_phase;                // resampling accumulator
};

// Steps the channels by `colour_clocks` and writes the output frames due in that time.
void paula_audio_run(Machine *m, uint32_t colour_clocks);
// The colour clocks until the next audio DMA fetch (which may end a block and interrupt), counting
// the clock of the fetch; 0 when no channel plays.
uint32_t paula_next_fetch(const Machine *m);
// After a DMACON write: starts and stops channels by the change from `old_dmacon`.
void paula_dmacon_changed(Machine *m, uint16_t old_dmacon);
// AUDxLCH (0), AUDxLCL (2), AUDxLEN (4), AUDxPER (6), AUDxVOL (8), AUDxDAT (10) of a channel.
void paula_audio_write(Machine *m, int channel, uint32_t reg, uint16_t value);
