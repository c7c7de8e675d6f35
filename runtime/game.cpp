// game.cpp (runtime) - the hack runtime: hack values, PC hooks armed in a bitmap over RAM, anchors
// that prove the code around a hook is the code it was written for, and per-frame hack functions.
#include "game.h"

#include <cstring>

#include "amiga.h"

namespace {

// Hook PCs must be even because the bitmap holds one bit per 16-bit word, so an odd PC would share
// its neighbour's bit.
bool ram_pc(uint32_t pc) {
    return !(pc & 1) && (pc < AMIGA_CHIP_SIZE || (pc >= AMIGA_SLOW_BASE && pc < AMIGA_SLOW_BASE + AMIGA_SLOW_SIZE));
}

const GameHack *hack(uint32_t index) { return game_def.hacks[index]; }

// The hacks the machine holds values for: a definition may not declare more than 16.
uint32_t hack_total() { return game_def.hack_count < 16 ? game_def.hack_count : 16; }

// Counts up to the terminating null; a null list counts as 0, so game_hack_set then refuses every
// value for such a setting.
uint32_t choice_count(const GameSetting &s) {
    uint32_t n = 0;
    while (s.choices && s.choices[n]) n++;
    return n;
}

} // namespace

int game_anchor_ok(const Machine *m, const GameAnchor *anchor) {
    if (!anchor || anchor->length == 0) return 0;
    // 64-bit sums keep address + length from wrapping; the range must lie wholly inside chip or
    // slow RAM.
    uint64_t start = anchor->address, end = start + anchor->length;
    const uint8_t *bytes;
    if (end <= AMIGA_CHIP_SIZE)
        bytes = m->chip + start;
    else if (start >= AMIGA_SLOW_BASE && end <= AMIGA_SLOW_BASE + AMIGA_SLOW_SIZE)
        bytes = m->slow + (start - AMIGA_SLOW_BASE);
    else
        return 0;
    return amiga_crc32(bytes, anchor->length) == anchor->crc;
}

int game_hack_set(Machine *m, uint32_t index, int32_t value) {
    if (index >= hack_total()) return -1;
    const GameSetting &s = hack(index)->setting;
    // Kind 0 is a switch taking 0 or 1; any other kind takes an index into its choices. A refused
    // value changes nothing.
    if (s.kind == 0 ? (value < 0 || value > 1) : (value < 0 || uint32_t(value) >= choice_count(s)))
        return -1;
    m->hacks[index] = value;
    // The bitmap is rebuilt from all enabled hacks, since two may hook the same PC and clearing
    // one's bits would disarm the other.
    std::memset(m->hook_bitmap, 0, sizeof m->hook_bitmap);
    m->hooks_armed = 0;
    for (uint32_t i = 0; i < hack_total(); i++) {
        if (!m->hacks[i]) continue;
        for (uint32_t k = 0; k < hack(i)->hook_count; k++) {
            uint32_t pc = hack(i)->hooks[k].pc;
            if (!ram_pc(pc)) {
                amiga_fatal(m, "hack %s: hook pc 0x%06X is not an even RAM address", hack(i)->setting.key, pc);
                return 0;
            }
            // Must match interp_hooked's mapping: PC 0x1234 gives bit 0x91A, which is bit 2 of
            // byte 0x123.
            uint32_t bit = pc < AMIGA_CHIP_SIZE ? pc >> 1 : (pc >> 1) - 0x500000;
            m->hook_bitmap[bit >> 3] |= uint8_t(1 << (bit & 7));
            m->hooks_armed++;
        }
    }
    return 0;
}

// Returns 1 when a hook replaced the instruction, 0 when it must still execute. A hook that
// declines lets later ones at the same PC try.
int game_hook_run(Machine *m, uint32_t pc) {
    for (uint32_t i = 0; i < hack_total(); i++) {
        if (!m->hacks[i]) continue;
        for (uint32_t k = 0; k < hack(i)->hook_count; k++) {
            const GameHook &h = hack(i)->hooks[k];
            if (h.pc != (pc & 0xFFFFFF)) continue;
            // Checked at every hit, because the program can overwrite the code in RAM.
            if (game_anchor_ok(m, h.anchor)) {
                m->hack_state[i] = 1;
                if (h.run(m, m->hacks[i])) {
                    m->insns++; // the hook stands for the instruction
                    return 1;
                }
            } else if (m->hack_state[i] != 1) {
                m->hack_state[i] = 2;
            }
        }
    }
    return 0;
}

void game_hacks_frame(Machine *m) {
    for (uint32_t i = 0; i < hack_total(); i++)
        if (m->hacks[i] && hack(i)->frame) hack(i)->frame(m);
}

int game_system_cursor(const Machine *m) {
    for (uint32_t i = 0; i < hack_total() && game_def.cursor_hack; i++)
        if (hack(i) == game_def.cursor_hack) return m->hacks[i] != 0;
    return 0;
}
