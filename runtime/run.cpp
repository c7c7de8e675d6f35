// run.cpp - the frame loop: CPU slices bounded by scan lines, interrupt entry, HLE calls and
// hooks, until the next video frame has begun.
#include "amiga.h"

namespace {

inline bool in_hle_window(uint32_t pc) {
    pc &= 0xFFFFFF;
    return pc >= AMIGA_HLE_BASE && pc < AMIGA_HLE_END;
}

// A 68020 autovectored interrupt at level ipl, performed on the cpu block and memory.
void enter_interrupt(Machine *m, int ipl) {
    Cpu &c = m->cpu;
    uint16_t old_sr = cpu_full_sr(c);
    if (!(old_sr & 0x2000)) {
        uint32_t sp = c.a[7];
        c.a[7] = c.sp_other;
        c.sp_other = sp;
    }
    cpu_split_sr(c, uint16_t(ipl << 8 | (old_sr & 0x78FF) | 0x2000));
    uint32_t vector = uint32_t(24 + ipl) * 4;
    c.a[7] -= 2;
    mem_write16(m, c.a[7], vector & 0xFFC); // format 0
    c.a[7] -= 4;
    mem_write32(m, c.a[7], c.pc);
    c.a[7] -= 2;
    mem_write16(m, c.a[7], old_sr);
    c.pc = mem_read32(m, m->cpu_control.vbr + vector);
    c.stopped = 0;
    c.ipl_seen = uint8_t(ipl);
    m->cycles += 15; // 30 CPU cycles
}

} // namespace

int amiga_run_frame(Machine *m) {
    uint32_t next_frame = m->frame_count + 1;
    uint64_t now = m->cycles;
    Cpu &c = m->cpu;
    while (m->frame_count < next_frame && !m->fatal) {
        uint64_t line_end = (now / SCHED_LINE_TICKS + 1) * SCHED_LINE_TICKS;
        // The system libraries and hooks below read and change the chips' state directly: they
        // always find the chipset caught up.
        sched_catch_up(m, now);
        int ipl = custom_ipl(m);
        int mask = (c.sr >> 8) & 7;
        bool hle = in_hle_window(c.pc);
        bool interrupt = ipl > mask && (hle || c.stopped || c.ipl_seen > mask);
        if (interrupt) {
            enter_interrupt(m, ipl);
            hle = in_hle_window(c.pc);
        } else if (c.stopped) {
            m->cycles = now = line_end;
            continue;
        }
        if (hle) {
            c.ipl_seen = uint8_t(ipl);
            // A waiting call idles to the line's end; an interrupt entry may already have passed it.
            if (hle_dispatch(m))
                m->cycles = now = m->cycles > line_end ? m->cycles : line_end;
            else
                now = m->cycles;
            continue;
        }
        if (m->hooks_armed && interp_hooked(m, c.pc) && game_hook_run(m, c.pc)) {
            c.ipl_seen = uint8_t(ipl);
            now = m->cycles;
            continue;
        }
        interp_run(m, 1000, line_end);
        now = m->cycles;
    }
    sched_catch_up(m, now);
    if (m->fatal) return 1;
    game_hacks_frame(m);
    return m->fatal ? 1 : 0;
}
