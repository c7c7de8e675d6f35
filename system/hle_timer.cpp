// hle_timer.cpp - timer.device: time requests queued against the machine's clock and replied at
// the first vertical blank at or after their due time, so the device's resolution is one frame;
// and its library functions (AddTime, SubTime, CmpTime, ReadEClock, GetSysTime), answered at once.
//
// Machine time is in ticks of the 7.09379 MHz clock, the E-clock is a tenth of it, and the system
// time is dos's clock, which advances a frame (20,000 microseconds) at a time.
#include "hle.h"

namespace {

constexpr uint16_t TR_ADDREQUEST = 9, TR_GETSYSTIME = 10;
constexpr uint32_t UNIT_MICROHZ = 0, UNIT_VBLANK = 1, UNIT_ECLOCK = 2, UNIT_WAITUNTIL = 3,
                   UNIT_WAITECLOCK = 4, UNITS = 5;
// The timeval of a timerequest; for the E-clock units the same bytes are an EClockVal.
constexpr uint32_t TR_TIME = 32, TIMEVAL_SECS = 0, TIMEVAL_MICRO = 4, EV_HI = 0, EV_LO = 4;
constexpr uint64_t ECLOCK_HZ = 709379, MICROS = 1000000, TICKS_PER_ECLOCK = 10;
constexpr int8_t IOERR_ABORTED = -2;

// Machine ticks in `micros` microseconds (7.09379 each), rounded down; split so that no product
// overflows for any timeval.
uint64_t micros_to_ticks(uint64_t micros) {
    return micros / 100000 * ECLOCK_HZ + micros % 100000 * ECLOCK_HZ / 100000;
}

uint64_t timeval_micros(Machine *m, uint32_t tv) {
    return uint64_t(hle_r32(m, tv + TIMEVAL_SECS)) * MICROS + hle_r32(m, tv + TIMEVAL_MICRO);
}

// Seconds and microseconds as the signed quotient and remainder, not normalised.
void set_timeval(Machine *m, uint32_t tv, int64_t micros) {
    hle_w32(m, tv + TIMEVAL_SECS, uint32_t(micros / int64_t(MICROS)));
    hle_w32(m, tv + TIMEVAL_MICRO, uint32_t(micros % int64_t(MICROS)));
}

void set_system_time(Machine *m, uint32_t tv) {
    uint32_t seconds, micros;
    hle_dos_time(m, &seconds, &micros);
    hle_w32(m, tv + TIMEVAL_SECS, seconds);
    hle_w32(m, tv + TIMEVAL_MICRO, micros);
}

uint64_t system_micros(Machine *m) {
    uint32_t seconds, micros;
    hle_dos_time(m, &seconds, &micros);
    return uint64_t(seconds) * MICROS + micros;
}

// An EClockVal in machine ticks; one too large for the clock ever to reach stays out of reach.
uint64_t eclock_ticks(Machine *m, uint32_t request) {
    uint64_t value = uint64_t(hle_r32(m, request + TR_TIME + EV_HI)) << 32 | hle_r32(m, request + TR_TIME + EV_LO);
    return value > UINT64_MAX / TICKS_PER_ECLOCK ? UINT64_MAX : value * TICKS_PER_ECLOCK;
}

uint64_t due_time(Machine *m, uint32_t request, uint64_t now) {
    uint32_t unit = hle_r32(m, request + IO_UNIT);
    switch (unit) {
    case UNIT_MICROHZ:
    case UNIT_VBLANK: {
        return now + micros_to_ticks(timeval_micros(m, request + TR_TIME));
    }
    case UNIT_ECLOCK: {
        uint64_t ticks = eclock_ticks(m, request);
        return ticks > UINT64_MAX - now ? UINT64_MAX : now + ticks;
    }
    case UNIT_WAITECLOCK: {
        uint64_t at = eclock_ticks(m, request);
        return at > now ? at : now;
    }
    case UNIT_WAITUNTIL:
    default: { // and any larger unit number
        uint64_t target = timeval_micros(m, request + TR_TIME), present = system_micros(m);
        return target > present ? now + micros_to_ticks(target - present) : now;
    }
    }
}

// The last entry takes the freed place.
void unqueue(Hle &h, uint32_t i) {
    h.timer_count--;
    h.timer_requests[i] = h.timer_requests[h.timer_count];
    h.timer_due[i] = h.timer_due[h.timer_count];
}

void reply(Machine *m, uint32_t request, int8_t error) {
    hle_w8(m, request + IO_ERROR, uint8_t(error));
    hle_reply_msg(m, request);
}

// A timeval result from A0's and A1's timevals in signed 64-bit microseconds.
void combine_timevals(Machine *m, int sign) {
    uint32_t dest = m->cpu.a[0], src = m->cpu.a[1];
    set_timeval(m, dest, int64_t(timeval_micros(m, dest)) + sign * int64_t(timeval_micros(m, src)));
}

// Seconds first, then microseconds, both unsigned: -1 when a is the later time.
int32_t compare_timevals(Machine *m, uint32_t a, uint32_t b) {
    for (uint32_t field = TIMEVAL_SECS; field <= TIMEVAL_MICRO; field += 4) {
        uint32_t x = hle_r32(m, a + field), y = hle_r32(m, b + field);
        if (x != y) return x > y ? -1 : 1;
    }
    return 0;
}

} // namespace

bool hle_timer_open(Machine *, uint32_t unit) { return unit < UNITS; }

int hle_timer_io(Machine *m, uint32_t request) {
    hle_w8(m, request + IO_ERROR, 0);
    uint16_t command = hle_r16(m, request + IO_COMMAND);
    if (command == TR_GETSYSTIME) {
        set_system_time(m, request + TR_TIME);
        return 1;
    }
    if (command != TR_ADDREQUEST) {
        amiga_fatal(m, "timer.device command %u is not implemented", unsigned(command));
        return -1;
    }
    Hle &h = m->hle;
    if (h.timer_count == Hle::TIMER_QUEUE) {
        amiga_fatal(m, "timer.device: more than %d requests are queued", int(Hle::TIMER_QUEUE));
        return -1;
    }
    h.timer_due[h.timer_count] = due_time(m, request, amiga_now(m));
    h.timer_requests[h.timer_count++] = request;
    hle_w8(m, request + IO_FLAGS, hle_r8(m, request + IO_FLAGS) & ~IOF_QUICK);
    hle_w8(m, request + LN_TYPE, NT_MESSAGE);
    return 0;
}

void hle_timer_abort(Machine *m, uint32_t request) {
    Hle &h = m->hle;
    for (uint32_t i = 0; i < h.timer_count; i++) {
        if (h.timer_requests[i] != request) continue;
        unqueue(h, i);
        reply(m, request, IOERR_ABORTED);
        return;
    }
}

void hle_timer_vblank(Machine *m) {
    Hle &h = m->hle;
    uint64_t now = amiga_now(m);
    for (uint32_t i = 0; i < h.timer_count;) {
        if (h.timer_due[i] > now) {
            i++;
            continue;
        }
        uint32_t request = h.timer_requests[i];
        unqueue(h, i);
        reply(m, request, 0);
    }
}

int hle_timer_call(Machine *m, uint32_t offset) {
    Cpu &c = m->cpu;
    switch (offset) {
    case 30: // BeginIO
        hle_begin_io(m, c.a[1]);
        return 0;
    case 36: // AbortIO
        hle_timer_abort(m, c.a[1]);
        c.d[0] = 0;
        return 0;
    case 42: combine_timevals(m, 1); return 0;   // AddTime
    case 48: combine_timevals(m, -1); return 0;  // SubTime
    case 54: c.d[0] = uint32_t(compare_timevals(m, c.a[0], c.a[1])); return 0; // CmpTime
    case 60: { // ReadEClock
        uint64_t eclock = amiga_now(m) / TICKS_PER_ECLOCK;
        hle_w32(m, c.a[0] + EV_HI, uint32_t(eclock >> 32));
        hle_w32(m, c.a[0] + EV_LO, uint32_t(eclock));
        c.d[0] = uint32_t(ECLOCK_HZ);
        return 0;
    }
    case 66: set_system_time(m, c.a[0]); return 0; // GetSysTime
    }
    return -1;
}
