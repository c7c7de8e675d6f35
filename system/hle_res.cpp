// hle_res.cpp - the resources: ciaa.resource and ciab.resource (which Interrupt holds each CIA
// interrupt bit, and which handler the CIA servers run next), potgo.resource and disk.resource,
// and utility.library.
#include "hle.h"

namespace {

// The CIA bits the system holds from build time. The allocator is not ready while the system is
// built, so their Interrupt structures live in the CIA resources' bases, behind the Library node.
struct IcrClaim {
    int cia;
    uint8_t bit;
    uint32_t owner; // whose name the Interrupt carries
    uint32_t data;
    uint32_t code;
};
constexpr IcrClaim res_icr_claims[] = {
    {CIA_A, 0, HLE_TIMER_BASE, HLE_TIMER_BASE, HLE_EMPTY_HANDLER},  // timer A
    {CIA_A, 1, HLE_TIMER_BASE, HLE_TIMER_BASE, HLE_EMPTY_HANDLER},  // timer B
    {CIA_A, 2, HLE_TIMER_BASE, HLE_TIMER_BASE, HLE_EMPTY_HANDLER},  // TOD alarm
    {CIA_A, 3, HLE_KEYBOARD_BASE, HLE_KEYBOARD_BASE, HLE_KEYBOARD_INTERRUPT}, // serial port
    {CIA_B, 2, HLE_GFX_BASE, HLE_GFX_BASE, HLE_EMPTY_HANDLER},      // TOD alarm
    {CIA_B, 4, HLE_DISK_BASE, 0, HLE_EMPTY_HANDLER},                // FLAG: the disk index
};
constexpr uint32_t RES_INTERRUPTS = 34, INTERRUPT_SIZE = 22; // behind the Library node
constexpr uint32_t CIA_ICR = 13, CIA_ICR_SET = 0x80;
constexpr uint32_t CIAA_SDR = 0xBFEC01;

} // namespace

int hle_res_call(Machine *, uint32_t, uint32_t) { return -1; }

void hle_res_build(Machine *m) {
    uint32_t next[2] = {HLE_CIAA_BASE + RES_INTERRUPTS, HLE_CIAB_BASE + RES_INTERRUPTS};
    uint8_t taken[2] = {};
    for (const IcrClaim &c : res_icr_claims) {
        uint32_t node = next[c.cia];
        next[c.cia] += INTERRUPT_SIZE;
        hle_w8(m, node + LN_TYPE, NT_INTERRUPT);
        hle_w32(m, node + LN_NAME, hle_r32(m, c.owner + LN_NAME));
        hle_w32(m, node + IS_DATA, c.data);
        hle_w32(m, node + IS_CODE, c.code);
        m->hle.cia_vectors[c.cia][c.bit] = node;
        taken[c.cia] |= uint8_t(1u << c.bit);
    }
    for (int cia = CIA_A; cia <= CIA_B; cia++) cia_write(m, cia, CIA_ICR, uint8_t(CIA_ICR_SET | taken[cia]));
}

// The keyboard is received here and now and the system's empty handlers are skipped, so that a
// key or a system timer costs no call into 68000 code; only the game's own handlers are returned.
uint32_t hle_res_icr_next(Machine *m, int which, uint32_t *bits) {
    while (*bits & 0x1F) {
        int bit = __builtin_ctz(*bits & 0x1F);
        *bits &= ~(1u << bit);
        uint32_t node = m->hle.cia_vectors[which][bit];
        if (!node) continue;
        uint32_t code = hle_r32(m, node + IS_CODE);
        if (code == HLE_KEYBOARD_INTERRUPT) {
            hle_input_key(m, hle_r8(m, CIAA_SDR));
            continue;
        }
        if (code != HLE_EMPTY_HANDLER) return node;
    }
    return 0;
}
