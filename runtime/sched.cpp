// sched.cpp - the beam scheduler: one clock in ticks along a 313-line PAL raster, and the
// catch-up that runs the chipset segment by segment up to the CPU's time.
#include "amiga.h"
#include "m68k.h"

uint64_t amiga_now(const Machine *m) {
    // An access made by an instruction is timed at about the instruction's end.
    return m->cycles + (m->in_execute ? uint64_t(m68k_cycles_base()) / 2 : 0);
}

void sched_catch_up(Machine *m, uint64_t until) {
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
        copper_run(m, line, hpos);
        denise_render_to(m, hpos);
        uint32_t ticks = uint32_t(end - m->done);
        cia_run(m, ticks);
        uint32_t audio = m->paula.audio_tick_carry + ticks;
        paula_audio_run(m, audio / 2);
        m->paula.audio_tick_carry = audio & 1;
        m->done = end;
        if (end == line_end) {
            denise_end_line(m);
            cia_tod_tick(m, CIA_B);
            disk_line(m);
        }
    }
}
