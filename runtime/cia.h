// cia.h - the two 8520 CIAs: interval timers, time-of-day counters, the keyboard's serial input,
// the game-port and disk status inputs on CIA-A port A and the disk control lines on CIA-B port B.
#pragma once

#include <cstdint>

struct Machine;

struct Cia {
    uint8_t pra, prb;   // port output registers
    uint8_t ddra, ddrb; // data direction, 1 = output
    uint16_t ta_latch, ta;
    uint8_t cra;        // bit 0 START, bit 3 one-shot; the LOAD strobe (bit 4) is never stored
    uint16_t tb_latch, tb;
    uint8_t crb;        // bit 0 START, bit 3 one-shot, bits 6-5 INMODE, bit 7 TOD writes set the alarm
    uint32_t tod;       // 24 bits
    uint32_t tod_alarm;
    uint32_t tod_latch; // frozen by a TODHI read
    uint8_t tod_latched;
    uint8_t tod_stopped;
    uint8_t sdr;
    uint8_t icr_status; // bit 0 timer A, 1 timer B, 2 TOD alarm, 3 serial, 4 FLAG
    uint8_t icr_mask;
    uint32_t eclock_rest; // CIA-A only: CPU ticks not yet turned into E-clock ticks (0-9)
};

// ICR status bits.
inline constexpr uint8_t CIA_ICR_TA = 1u << 0;
inline constexpr uint8_t CIA_ICR_TB = 1u << 1;
inline constexpr uint8_t CIA_ICR_ALARM = 1u << 2;
inline constexpr uint8_t CIA_ICR_SP = 1u << 3;
inline constexpr uint8_t CIA_ICR_FLAG = 1u << 4;

// Levels on port B's pins: inputs float high.
inline uint8_t cia_port_b_levels(const Cia &c) { return uint8_t(~c.ddrb | c.prb); }

enum { CIA_A = 0, CIA_B = 1 };
uint8_t cia_read(Machine *m, int cia, uint32_t reg);
void cia_write(Machine *m, int cia, uint32_t reg, uint8_t value);
void cia_run(Machine *m, uint32_t ticks); // ticks of the 7.09 MHz clock
uint32_t cia_next_underflow(const Machine *m); // E-clock ticks to the next timer underflow; 0: none
void cia_tod_tick(Machine *m, int cia);
void cia_frame(Machine *m);  // hands CIA-A at most one queued key
void cia_flag(Machine *m);   // CIA-B's FLAG input: the disk index pulse
void cia_reassert(Machine *m); // after an INTREQ clear: the CIAs' interrupt lines are levels
