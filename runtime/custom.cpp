// custom.cpp - the custom-register dispatcher behind 0xDFF000 and the registers that tie the chips
// together: INTENA, INTREQ, DMACON, ADKCON and the interrupt priority encoder.
#include "amiga.h"
#include "game.h"
#include "hle.h"

namespace {

// Bit 15 of the written value picks the operation and is not stored, since callers leave it out of
// `storable`. With reg 0x0200, writing 0x8020 gives 0x0220, and writing 0x0020 then gives 0x0200
// again.
inline uint16_t set_clear(uint16_t reg, uint16_t value, uint16_t storable) {
    return (value & INT_SETCLR) ? uint16_t(reg | (value & storable)) : uint16_t(reg & ~value);
}

// Joystick counters as a port presents them: bit 1 right, bit 9 left, bit 0 right ^ down,
// bit 8 left ^ up.
uint16_t joy_encoding(uint8_t b) {
    // Input bits 0-3 are up, down, left, right. Right alone (0x08) encodes as 0x0003 and down
    // alone (0x02) as 0x0001, because the low bit of each pair is an exclusive or.
    unsigned up = b & 1, down = b >> 1 & 1, left = b >> 2 & 1, right = b >> 3 & 1;
    return uint16_t(right << 1 | left << 9 | (right ^ down) | (left ^ up) << 8);
}

// Interrupt level by INTREQ bit: 1 for TBE, DSKBLK and SOFT up to 6 for EXTER.
constexpr uint8_t custom_levels[14] = {1, 1, 1, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 6};

void ignored_write(Machine *m, uint32_t r, const char *what) {
    amiga_log_once(m, 0x60000000 | r, "%s 0x%03X ignored", what, r);
}

// custom_write tests this before its switch, so these registers always take the denise path and a
// case for one of them there would not be reached.
bool display_register(uint32_t r) {
    return (r >= 0x08E && r <= 0x094) || (r >= 0x0E0 && r <= 0x1BE) || r == 0x1E4 || r == 0x1FC;
}

} // namespace

int custom_ipl(const Machine *m) {
    // INTEN is bit 14; masking it out keeps the index below within the 14 table entries.
    uint16_t enabled = m->paula.intena & m->paula.intreq & 0x3FFF;
    if (!enabled || !(m->paula.intena & INT_INTEN)) return 0;
    // Levels never fall as the bit number rises, so the highest pending bit gives the level:
    // 0x2008 selects bit 13, level 6. The zero test above matters because __builtin_clz(0) is
    // undefined.
    return custom_levels[31 - __builtin_clz(enabled)];
}

void custom_set_intreq(Machine *m, uint16_t bits) { m->paula.intreq |= bits & 0x7FFF; }

uint16_t custom_read(Machine *m, uint32_t r) {
    Paula &p = m->paula;
    uint64_t now = amiga_now(m);
    switch (r) {
    // The blitter-busy bit, 14, is never reported: a blit has already finished when its BLTSIZE
    // write returns.
    case 0x002: return uint16_t((m->blit.bzero ? 0x2000 : 0) | (p.dmacon & 0x07FF));
    case 0x004:
        return uint16_t(0x2300 | (m->denise.short_frame ? 0 : 0x8000) | (sched_line(m, now) >> 8 & 1));
    case 0x006: return uint16_t(sched_line(m, now) << 8 | sched_hpos(m, now));
    case 0x00A:
        return game_def.joysticks <= 1 ? uint16_t(p.mouse_y << 8 | p.mouse_x) : joy_encoding(p.joy[0]);
    case 0x00C: return joy_encoding(p.joy[1]);
    case 0x00E:
        amiga_log_once(m, 0x5000000E, "collision detection is not emulated (CLXDAT read)");
        return 0x8000;
    case 0x010: return p.adkcon;
    case 0x012: case 0x014: return 0;
    case 0x016: {
        // Button lines are active low: a pressed right mouse button turns 0x5500 into 0x5100.
        uint16_t v = 0x5500;
        if (p.mouse_right || (p.joy[0] & 0x20)) v &= ~0x0400;
        if (p.joy[1] & 0x20) v &= ~0x4000;
        return v;
    }
    case 0x018: return 0x3000;
    case 0x01A: return 0;
    case 0x01C: return p.intena;
    case 0x01E: return p.intreq;
    case 0x07C: return 0x00F8;
    // The restart strobes act on any access, so even a read moves the copper to its list.
    case 0x088: copper_restart(m, 1); return 0;
    case 0x08A: copper_restart(m, 2); return 0;
    default:
        amiga_log_once(m, 0x50000000 | r, "read of write-only custom register 0x%03X", r);
        return 0;
    }
}

void custom_write(Machine *m, uint32_t r, uint16_t v, int from_copper) {
    Paula &p = m->paula;
    Blit &b = m->blit;
    if (display_register(r)) {
        // Rendering must catch up to the beam before the register changes, or pixels already
        // passed would be drawn with the new value.
        denise_render_to(m, from_copper ? m->copper.hpos : sched_hpos(m, amiga_now(m)));
        denise_write(m, r, v);
        if (r == 0x1FC) hle_gfx_fmode_written(m, from_copper);
        return;
    }
    if (r >= 0x0A0 && r <= 0x0DA) {
        // Channels lie 16 bytes apart: 0x0B4 becomes channel 1, offset 4.
        paula_audio_write(m, int((r - 0xA0) >> 4), r & 0xF, v);
        return;
    }
    switch (r) {
    case 0x020: case 0x022: case 0x024: case 0x07E: disk_write_reg(m, r, v, from_copper); return;
    case 0x02A: case 0x02C: ignored_write(m, r, "beam position write"); return;
    case 0x02E: m->copper.danger = v >> 1 & 1; return;
    case 0x030: case 0x032: ignored_write(m, r, "serial port write"); return;
    case 0x034: p.potgo = v; return;
    case 0x036: amiga_log_once(m, 0x60000036, "JOYTEST write ignored"); return;
    case 0x040: b.bltcon0 = v; return;
    case 0x042: b.bltcon1 = v; return;
    case 0x044: b.bltafwm = v; return;
    case 0x046: b.bltalwm = v; return;
    // Each pointer half is replaced on its own, so either may be written first. High word 0x0012
    // and low word 0x3457 give 0x123456, 21 bits and even.
    case 0x048: b.bltcpt = (b.bltcpt & 0xFFFF) | uint32_t(v & 0x1F) << 16; return;
    case 0x04A: b.bltcpt = (b.bltcpt & 0x1F0000) | (v & 0xFFFE); return;
    case 0x04C: b.bltbpt = (b.bltbpt & 0xFFFF) | uint32_t(v & 0x1F) << 16; return;
    case 0x04E: b.bltbpt = (b.bltbpt & 0x1F0000) | (v & 0xFFFE); return;
    case 0x050: b.bltapt = (b.bltapt & 0xFFFF) | uint32_t(v & 0x1F) << 16; return;
    case 0x052: b.bltapt = (b.bltapt & 0x1F0000) | (v & 0xFFFE); return;
    case 0x054: b.bltdpt = (b.bltdpt & 0xFFFF) | uint32_t(v & 0x1F) << 16; return;
    case 0x056: b.bltdpt = (b.bltdpt & 0x1F0000) | (v & 0xFFFE); return;
    // The whole blit runs inside this call, so every other blitter register must be set up
    // beforehand.
    case 0x058: blit_start(m, v, 0, from_copper); return;
    case 0x060: b.bltcmod = int16_t(v & 0xFFFE); return;
    case 0x062: b.bltbmod = int16_t(v & 0xFFFE); return;
    case 0x064: b.bltamod = int16_t(v & 0xFFFE); return;
    case 0x066: b.bltdmod = int16_t(v & 0xFFFE); return;
    case 0x070: b.bltcdat = v; return;
    case 0x072: b.bltbdat = v; return;
    case 0x074: b.bltadat = v; return;
    case 0x080: m->copper.cop1lc = (m->copper.cop1lc & 0xFFFF) | uint32_t(v & 0x1F) << 16; return;
    case 0x082: m->copper.cop1lc = (m->copper.cop1lc & 0x1F0000) | (v & 0xFFFE); return;
    case 0x084: m->copper.cop2lc = (m->copper.cop2lc & 0xFFFF) | uint32_t(v & 0x1F) << 16; return;
    case 0x086: m->copper.cop2lc = (m->copper.cop2lc & 0x1F0000) | (v & 0xFFFE); return;
    // For a MOVE by the copper itself, pc has already advanced, so the restart's new pc is the one
    // that stands.
    case 0x088: copper_restart(m, 1); return;
    case 0x08A: copper_restart(m, 2); return;
    case 0x08C: case 0x098: return; // COPINS, CLXCON
    case 0x096: {
        uint16_t old = p.dmacon;
        p.dmacon = set_clear(p.dmacon, v, 0x07FF) & 0x07FF;
        // Paula gets the old value after the new one is stored, so it can compare the two.
        paula_dmacon_changed(m, old);
        return;
    }
    case 0x09A: p.intena = set_clear(p.intena, v, 0x7FFF); return;
    case 0x09C:
        if (v & INT_SETCLR) {
            p.intreq |= v & 0x7FFF;
        } else {
            p.intreq &= uint16_t(~v);
            // A CIA whose enabled status bits are still set raises its request again at once; a
            // handler has to read that CIA's ICR, which zeroes the status, before clearing INTREQ.
            cia_reassert(m);
        }
        return;
    case 0x09E: p.adkcon = set_clear(p.adkcon, v, 0x7FFF); return;
    default: ignored_write(m, r, "write to custom register"); return;
    }
}
