// copper.cpp - the copper: MOVE, WAIT and SKIP lists in chip RAM, executed slot by slot along the
// raster. Its register writes go through the custom-register dispatcher at the copper's own
// horizontal position, so display changes show at the exact colour clock of the MOVE.
#include "amiga.h"

namespace {

constexpr uint16_t COPPER_DMA = 0x0200 | 0x0080; // DMACON: DMAEN and COPEN
constexpr int32_t COPPER_NEVER_FREE = 0xE0;      // the chip never grants the copper this slot
constexpr uint32_t COPPER_WAIT_LIMIT = 0xE1;     // a WAIT sees later positions as 0
constexpr int32_t COPPER_LINE_SLOTS = 227;       // slots 0-226 come in a line

// Colour clocks only come in even slots for the copper: skipping ahead lands on the next one.
inline int32_t slot_at_or_after(int32_t hpos) { return (hpos + 1) & ~1; }

// How the beam at `hpos` stands against the position of the WAIT or SKIP in ir1/ir2: 1 reached,
// -1 on an earlier line (masked), 0 on the waited-for line but short of the position. Bit 8 of the
// line never takes part; bit 7 always does.
int copper_compare(const Copper &c, uint32_t line, int32_t hpos, bool wait) {
    uint32_t vm = (uint32_t(c.ir2) >> 8 & 0x7F) | 0x80;
    uint32_t hm = c.ir2 & 0xFE;
    uint32_t vb = line & vm, vw = uint32_t(c.ir1) >> 8 & vm;
    if (vb != vw) return vb > vw ? 1 : -1;
    uint32_t hb = wait && uint32_t(hpos) > COPPER_WAIT_LIMIT ? 0 : uint32_t(hpos) & hm;
    return hb >= (c.ir1 & hm) ? 1 : 0;
}

// Executes the instruction in ir1/ir2; false when a forbidden MOVE stopped the copper.
bool copper_execute(Machine *m, uint32_t line) {
    Copper &c = m->copper;
    if (!(c.ir1 & 1)) {
        uint32_t r = c.ir1 & 0x1FE;
        if (r < 0x040 || (r < 0x080 && !c.danger)) {
            amiga_log_once(m, 0x70000000 | r, "copper stopped on a MOVE to 0x%03X", r);
            c.state = COPPER_STOPPED;
            return false;
        }
        custom_write(m, r, c.ir2, 1); // COPJMP1/2 restart the copper from here
    } else if (!(c.ir2 & 1)) {
        c.state = COPPER_WAKE;
    } else if (copper_compare(c, line, c.hpos, false) > 0) {
        c.pc = (c.pc + 4) & 0x1FFFFE; // SKIP: the next instruction is passed over
    }
    return true;
}

} // namespace

void copper_restart(Machine *m, int which) {
    m->copper.state = COPPER_FETCH1;
    m->copper.pc = which == 1 ? m->copper.cop1lc : m->copper.cop2lc;
}

void copper_run(Machine *m, uint32_t line, uint32_t until) {
    Copper &c = m->copper;
    const int32_t end = int32_t(until);
    while (c.hpos < end) {
        if (m->fatal) return;
        // DMA is looked at every slot: a MOVE that clears COPEN stops the copper at once. While
        // it is off the copper follows the beam and keeps its state and pc.
        if ((m->paula.dmacon & COPPER_DMA) != COPPER_DMA || c.state == COPPER_STOPPED) {
            c.hpos = slot_at_or_after(end);
            return;
        }
        if (c.state == COPPER_WAIT) {
            int reached = copper_compare(c, line, c.hpos, true);
            if (reached < 0) { // nothing can change before the next line
                c.hpos = slot_at_or_after(end);
                return;
            }
            if (reached) c.state = COPPER_FETCH1;
            c.hpos += 2;
            continue;
        }
        if (c.hpos == COPPER_NEVER_FREE || denise_copper_blocked(m, c.hpos)) {
            c.hpos += 2;
            continue;
        }
        switch (c.state) {
        case COPPER_WAKE: c.state = COPPER_WAIT; break;
        case COPPER_FETCH1:
            c.ir1 = mem_chip16(m, c.pc);
            c.state = COPPER_FETCH2;
            break;
        default: // COPPER_FETCH2
            c.ir2 = mem_chip16(m, c.pc + 2);
            c.pc = (c.pc + 4) & 0x1FFFFE;
            c.state = COPPER_FETCH1;
            if (!copper_execute(m, line)) continue; // the stopping slot is not counted
            break;
        }
        c.hpos += 2;
    }
}

int32_t copper_next_slot(const Machine *m, uint32_t line) {
    const Copper &c = m->copper;
    if ((m->paula.dmacon & COPPER_DMA) != COPPER_DMA || c.state == COPPER_STOPPED) return -1;
    if (c.state == COPPER_FETCH1 || c.state == COPPER_FETCH2) return c.hpos < COPPER_LINE_SLOTS ? c.hpos : -1;
    // A waiting copper reads again from the slot after the one where its WAIT is reached; a woken
    // one compares from the slot after its next free one.
    if (copper_compare(c, line, c.hpos, true) < 0) return -1;
    for (int32_t h = c.state == COPPER_WAKE ? c.hpos + 2 : c.hpos; h + 2 < COPPER_LINE_SLOTS; h += 2)
        if (copper_compare(c, line, h, true) > 0) return h + 2;
    return -1;
}
