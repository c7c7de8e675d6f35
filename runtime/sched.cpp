// sched.cpp - the beam scheduler: one clock in ticks along a 313-line PAL raster, the catch-up that
// runs the chipset segment by segment up to the CPU's time, and the chipset's next event, before
// which the CPU need not catch it up.
#include "amiga.h"
#include "m68k.h"

uint64_t amiga_now(const Machine *m) {
    // An access made by an instruction is timed at about the instruction's end.
    return m->cycles + (m->in_execute ? uint64_t(m68k_cycles_base()) / 2 : 0);
}

void sched_catch_up(Machine *m, uint64_t until) {
    m->next_event = 0; // the caller runs the chipset or is about to change it
    while (m->done < until && !m->fatal) {
        uint64_t line_start = m->done - m->done % SCHED_LINE_TICKS;
        uint64_t line_end = line_start + SCHED_LINE_TICKS;
        uint64_t end = until < line_end ? until : line_end;
        uint32_t hpos = uint32_t(end - line_start) / 2;
        uint32_t line = uint32_t(line_start / SCHED_LINE_TICKS % SCHED_FRAME_LINES);
        if (m->done == line_start) {
            m->copper.hpos = 0;
            if (line == 0) {
                custom_set_intreq(m, INT_VERTB);
                copper_restart(m, 1);
                cia_tod_tick(m, CIA_A);
                cia_frame(m);
                denise_begin_frame(m);
                m->frame_count++;
            }
            denise_begin_line(m, line);
        }
        // Audio runs before the copper: a copper write to Paula takes effect at the end of the
        // segment holding it, so a stretch gives the same sound however it is cut into segments.
        uint32_t ticks = uint32_t(end - m->done);
        uint32_t audio = m->paula.audio_tick_carry + ticks;
        paula_audio_run(m, audio / 2);
        m->paula.audio_tick_carry = audio & 1;
        copper_run(m, line, hpos);
        denise_render_to(m, hpos);
        cia_run(m, ticks);
        m->done = end;
        if (end == line_end) {
            denise_end_line(m);
            cia_tod_tick(m, CIA_B);
            disk_line(m);
        }
    }
}

// Between events the chipset only counts and draws: its timers, audio sums and lazy drawing come
// out the same whether a stretch is run at once or in pieces. Everything that meets the CPU (DMA
// reading or writing chip RAM, an interrupt request, a log line) happens at an event, and so at
// the first instruction boundary at or after it, as with a catch-up before every instruction.
uint64_t sched_next_event(const Machine *m) {
    const uint64_t done = m->done;
    const uint64_t line_start = done - done % SCHED_LINE_TICKS;
    if (done == line_start) return done + 1; // the line begins with the first tick past its start
    uint64_t next = line_start + SCHED_LINE_TICKS;
    auto sooner = [&next](uint64_t t) { next = t < next ? t : next; };
    const uint32_t line = uint32_t(line_start / SCHED_LINE_TICKS % SCHED_FRAME_LINES);
    // A catch-up to T runs the colour clocks before (T - line_start) / 2.
    int32_t slot = copper_next_slot(m, line);
    if (slot >= 0) sooner(line_start + 2 * uint64_t(slot) + 2);
    int32_t fetch = denise_next_fetch(m);
    if (fetch >= 0) sooner(line_start + 2 * uint64_t(fetch));
    if (uint32_t clocks = paula_next_fetch(m)) sooner(done + 2 * uint64_t(clocks) - m->paula.audio_tick_carry);
    if (uint32_t e_ticks = cia_next_underflow(m))
        sooner(done + 10 * uint64_t(e_ticks) - m->cia_a.eclock_rest); // E ticks are 10 ticks
    return next;
}
