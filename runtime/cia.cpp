// cia.cpp - the two 8520 CIAs. CIA-A interrupts at level 2 (PORTS), CIA-B at level 6 (EXTER).
//
// The timers count E-clock ticks, one per ten ticks of the 7.09 MHz clock, handed over by the
// scheduler for every stretch it runs; register accesses arrive with the chipset already caught up,
// so the counters the CPU reads are exact. CIA-A's TOD counts frames, CIA-B's counts lines.
#include "amiga.h"

namespace {

inline Cia &cia_of(Machine *m, int cia) { return cia == CIA_A ? m->cia_a : m->cia_b; }

// The interrupt rule: a CIA holds its interrupt line while an enabled status bit is set.
void cia_irq(Machine *m, int cia) {
    const Cia &c = cia_of(m, cia);
    if (c.icr_status & c.icr_mask & 0x1F) custom_set_intreq(m, cia == CIA_A ? INT_PORTS : INT_EXTER);
}

// Counts n ticks down on a timer; returns its underflows. A counter of 0 stands for 65536.
// One-shot mode reloads and stops at the first underflow; continuous mode reloads and goes on.
uint32_t timer_count(uint16_t &counter, uint16_t latch, uint8_t &control, uint32_t n) {
    uint32_t period = counter ? counter : 0x10000;
    if (n < period) {
        counter = uint16_t(counter - n);
        return 0;
    }
    counter = latch;
    if (control & 0x08) {
        control &= uint8_t(~0x01);
        return 1;
    }
    n -= period;
    uint32_t reload = latch ? latch : 0x10000;
    counter = uint16_t(reload - n % reload);
    return 1 + n / reload;
}

void timers_step(Machine *m, int cia, uint32_t n) {
    Cia &c = cia_of(m, cia);
    if (!((c.cra | c.crb) & 0x01)) return;
    uint32_t a_under = (c.cra & 0x01) ? timer_count(c.ta, c.ta_latch, c.cra, n) : 0;
    if (a_under) c.icr_status |= CIA_ICR_TA;
    uint32_t b_under = 0;
    if (c.crb & 0x01) {
        uint32_t inmode = c.crb >> 5 & 3;
        uint32_t b_ticks = inmode == 0 ? n : inmode == 2 ? a_under : 0;
        if (b_ticks) b_under = timer_count(c.tb, c.tb_latch, c.crb, b_ticks);
        if (b_under) c.icr_status |= CIA_ICR_TB;
    }
    if (a_under || b_under) cia_irq(m, cia);
}

// TAHI / TBHI: the latch's high byte; a stopped timer loads, and one-shot mode also starts.
void write_timer_high(uint16_t &latch, uint16_t &counter, uint8_t &control, uint8_t value) {
    latch = uint16_t(value << 8 | (latch & 0xFF));
    if (!(control & 0x01)) counter = latch;
    if (control & 0x08) {
        counter = latch;
        control |= 0x01;
    }
}

// Port A inputs on CIA-A: /FIR1, /FIR0 (also the left mouse button), the disk status lines;
// bits 1-0 (OVL, /LED) have no input and read high.
uint8_t port_a_inputs(Machine *m) {
    const Paula &p = m->paula;
    uint8_t v = uint8_t(0xC3 | disk_status(m));
    if (p.joy[1] & 0x10) v &= uint8_t(~0x80);
    if (p.mouse_left || (p.joy[0] & 0x10)) v &= uint8_t(~0x40);
    return v;
}

// A write to CIA-B's port B or its direction register may move the disk control lines.
void port_b_written(Machine *m, int cia, uint8_t old_levels) {
    if (cia != CIA_B) return;
    uint8_t levels = cia_port_b_levels(m->cia_b);
    if (levels != old_levels) disk_prb_changed(m, old_levels, levels);
}

} // namespace

uint8_t cia_read(Machine *m, int cia, uint32_t reg) {
    Cia &c = cia_of(m, cia);
    switch (reg & 15) {
    case 0: {
        uint8_t inputs = cia == CIA_A ? port_a_inputs(m) : 0xFF;
        return uint8_t((inputs & ~c.ddra) | (c.pra & c.ddra));
    }
    case 1: return uint8_t(~c.ddrb | (c.prb & c.ddrb));
    case 2: return c.ddra;
    case 3: return c.ddrb;
    case 4: return uint8_t(c.ta);
    case 5: return uint8_t(c.ta >> 8);
    case 6: return uint8_t(c.tb);
    case 7: return uint8_t(c.tb >> 8);
    case 8: {
        uint32_t t = c.tod_latched ? c.tod_latch : c.tod;
        c.tod_latched = 0;
        return uint8_t(t);
    }
    case 9: return uint8_t((c.tod_latched ? c.tod_latch : c.tod) >> 8);
    case 10:
        c.tod_latch = c.tod;
        c.tod_latched = 1;
        return uint8_t(c.tod >> 16);
    case 11: return 0xFF;
    case 12: return c.sdr;
    case 13: {
        uint8_t v = uint8_t(c.icr_status | ((c.icr_status & c.icr_mask & 0x1F) ? 0x80 : 0));
        c.icr_status = 0;
        return v;
    }
    case 14: return c.cra;
    default: return c.crb;
    }
}

void cia_write(Machine *m, int cia, uint32_t reg, uint8_t value) {
    Cia &c = cia_of(m, cia);
    uint8_t old_b = cia_port_b_levels(c);
    switch (reg & 15) {
    case 0: c.pra = value; return;
    case 1: c.prb = value; port_b_written(m, cia, old_b); return;
    case 2: c.ddra = value; return;
    case 3: c.ddrb = value; port_b_written(m, cia, old_b); return;
    case 4: c.ta_latch = uint16_t((c.ta_latch & 0xFF00) | value); return;
    case 5: write_timer_high(c.ta_latch, c.ta, c.cra, value); return;
    case 6: c.tb_latch = uint16_t((c.tb_latch & 0xFF00) | value); return;
    case 7: write_timer_high(c.tb_latch, c.tb, c.crb, value); return;
    case 8: case 9: case 10: {
        uint32_t shift = ((reg & 15) - 8) * 8;
        uint32_t &target = (c.crb & 0x80) ? c.tod_alarm : c.tod;
        target = (target & ~(0xFFu << shift)) | uint32_t(value) << shift;
        if (!(c.crb & 0x80)) {
            if (shift == 0) c.tod_stopped = 0;
            if (shift == 16) c.tod_stopped = 1;
        }
        return;
    }
    case 11: return;
    case 12: c.sdr = value; return;
    case 13:
        if (value & 0x80)
            c.icr_mask |= value & 0x1F;
        else
            c.icr_mask &= uint8_t(~(value & 0x1F));
        cia_irq(m, cia);
        return;
    case 14:
        if (value & 0x10) c.ta = c.ta_latch;
        c.cra = value & 0xEF;
        return;
    default:
        if (value & 0x10) c.tb = c.tb_latch;
        c.crb = value & 0xEF;
        return;
    }
}

void cia_run(Machine *m, uint32_t ticks) {
    uint32_t total = m->cia_a.eclock_rest + ticks;
    uint32_t e_ticks = total / 10;
    m->cia_a.eclock_rest = total - e_ticks * 10;
    if (!e_ticks) return;
    timers_step(m, CIA_A, e_ticks);
    timers_step(m, CIA_B, e_ticks);
}

uint32_t cia_next_underflow(const Machine *m) {
    uint32_t next = 0;
    auto sooner = [&next](uint16_t counter) {
        uint32_t period = counter ? counter : 0x10000;
        if (!next || period < next) next = period;
    };
    const Cia *const cias[2] = {&m->cia_a, &m->cia_b};
    for (const Cia *c : cias) {
        if (c->cra & 0x01) sooner(c->ta);
        // Timer B counting timer A's underflows underflows only together with one of them.
        if ((c->crb & 0x01) && (c->crb >> 5 & 3) == 0) sooner(c->tb);
    }
    return next;
}

void cia_tod_tick(Machine *m, int cia) {
    Cia &c = cia_of(m, cia);
    if (c.tod_stopped) return;
    c.tod = (c.tod + 1) & 0xFFFFFF;
    if (c.tod == c.tod_alarm) {
        c.icr_status |= CIA_ICR_ALARM;
        cia_irq(m, cia);
    }
}

void cia_frame(Machine *m) {
    if (m->key_head == m->key_tail) return;
    uint32_t k = m->keys[m->key_head % 64];
    m->key_head = (m->key_head + 1) % 64;
    // The keyboard sends the code rotated left by one (release bit last) and inverted.
    m->cia_a.sdr = uint8_t(~(k << 1 | k >> 7));
    m->cia_a.icr_status |= CIA_ICR_SP;
    cia_irq(m, CIA_A);
}

void cia_flag(Machine *m) {
    m->cia_b.icr_status |= CIA_ICR_FLAG;
    cia_irq(m, CIA_B);
}

void cia_reassert(Machine *m) {
    cia_irq(m, CIA_A);
    cia_irq(m, CIA_B);
}
