// hle_res.cpp - the resources: ciaa.resource and ciab.resource (which Interrupt holds each CIA
// interrupt bit, and which handler the CIA servers run next), potgo.resource and disk.resource,
// and utility.library (tag lists, 32-bit arithmetic, case-insensitive strings). Their calls, and
// timer.device's, come through one entry by library index.
#include "hle.h"

namespace {

// The CIA bits the system holds from build time; which of them may interrupt is the boot's
// business. The allocator is not ready while the system is built, so their Interrupt structures
// live in the CIA resources' bases, behind the Library node.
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
constexpr uint32_t CIA_ICR_SET = 0x80;
constexpr uint32_t CIAA_SDR = 0xBFEC01;
constexpr uint32_t res_icr_registers[2] = {0xBFED01, 0xBFDD00};
constexpr const char *res_cia_names[2] = {"ciaa.resource", "ciab.resource"};
constexpr uint32_t ICR_BITS = 5;

enum : uint32_t { INDEX_POTGO = 16, INDEX_CIAA = 17, INDEX_CIAB = 18, INDEX_TIMER = 19, INDEX_KEYBOARD = 20,
                  INDEX_UTILITY = 21 };

constexpr uint32_t POTGO = 0xDFF034;

// disk.resource's DiscResource behind the Library node.
constexpr uint32_t DR_FLAGS = 38, DR_SYSLIB = 40, DR_CIARESOURCE = 44, DR_UNITID = 48, DR_WAITING = 64;
constexpr uint8_t DRF_ALLOC_ALL = 0x0F;

constexpr uint32_t TAG_DONE = 0, TAG_IGNORE = 1, TAG_MORE = 2, TAG_SKIP = 3, TI_DATA = 4, TAG_ITEM_SIZE = 8;
// NextTagItem gives up on a list of more steps than this: it must loop through TAG_MORE.
constexpr uint32_t TAG_STEPS_MAX = 1u << 20;
// No string runs further than the address space.
constexpr uint32_t STRING_MAX = 1u << 24;

// The CIA resources: D0 the ICR bit (AddICRVector, RemICRVector) or the bits with bit 7 choosing
// set or clear (AbleICR, SetICR); A1 the Interrupt.
int res_cia(Machine *m, int which, uint32_t offset) {
    Cpu &c = m->cpu;
    Cia &cia = which == CIA_A ? m->cia_a : m->cia_b;
    uint32_t icr = res_icr_registers[which];
    switch (offset) {
    case 6:    // AddICRVector
    case 12: { // RemICRVector
        uint32_t bit = c.d[0] & 7;
        if (bit >= ICR_BITS) {
            amiga_fatal(m, "%s: ICR bit %u does not exist", res_cia_names[which], bit);
            return 0;
        }
        uint32_t &holder = m->hle.cia_vectors[which][bit];
        if (offset == 12) {
            if (holder == c.a[1]) {
                hle_w8(m, icr, 1u << bit);
                holder = 0;
            }
            return 0;
        }
        if (holder) {
            c.d[0] = holder;
            return 0;
        }
        holder = c.a[1];
        hle_w8(m, icr, CIA_ICR_SET | 1u << bit);
        c.d[0] = 0;
        return 0;
    }
    case 18: { // AbleICR
        uint32_t mask = cia.icr_mask;
        if (c.d[0] & 0x7F) hle_w8(m, icr, c.d[0] & 0xFF);
        c.d[0] = mask;
        return 0;
    }
    case 24: { // SetICR
        sched_catch_up(m, amiga_now(m)); // the timers' underflows up to this moment are pending
        uint8_t pending = cia.icr_status & 0x1F, bits = uint8_t(c.d[0] & 0x1F);
        if (bits) {
            cia.icr_status = c.d[0] & CIA_ICR_SET ? uint8_t(cia.icr_status | bits) : uint8_t(cia.icr_status & ~bits);
            cia_reassert(m);
        }
        c.d[0] = pending;
        return 0;
    }
    }
    return -1;
}

// potgo.resource: D0 the bits (and the word for WritePotgo), D1 WritePotgo's mask.
int res_potgo(Machine *m, uint32_t offset) {
    Cpu &c = m->cpu;
    Hle &h = m->hle;
    uint16_t bits = uint16_t(c.d[0]);
    switch (offset) {
    case 6: // AllocPotBits
        c.d[0] = bits & ~h.potgo_allocated & 0xFFFF;
        h.potgo_allocated |= bits;
        return 0;
    case 12: // FreePotBits
        h.potgo_allocated &= uint16_t(~bits);
        return 0;
    case 18: { // WritePotgo: the allocation is not checked
        uint16_t mask = uint16_t(c.d[1]);
        h.potgo_value = uint16_t((h.potgo_value & ~mask) | (bits & mask));
        hle_w16(m, POTGO, h.potgo_value);
        return 0;
    }
    }
    return -1;
}

// NextTagItem: A0 points at the tag-list pointer, which is left at the item after the one
// returned, or null at the end.
int next_tag_item(Machine *m) {
    Cpu &c = m->cpu;
    uint32_t list = c.a[0], item = hle_r32(m, list);
    for (uint32_t step = 0; item; step++) {
        if (step == TAG_STEPS_MAX) {
            amiga_fatal(m, "utility.library NextTagItem: the tag list at 0x%06X has no end", hle_r32(m, list));
            return 0;
        }
        uint32_t tag = hle_r32(m, item);
        if (tag == TAG_DONE) break;
        if (tag == TAG_IGNORE) {
            item += TAG_ITEM_SIZE;
        } else if (tag == TAG_MORE) {
            item = hle_r32(m, item + TI_DATA);
        } else if (tag == TAG_SKIP) {
            item += TAG_ITEM_SIZE * (hle_r32(m, item + TI_DATA) + 1);
        } else {
            hle_w32(m, list, item + TAG_ITEM_SIZE);
            c.d[0] = item;
            return 0;
        }
    }
    hle_w32(m, list, 0);
    c.d[0] = 0;
    return 0;
}

uint8_t lower(uint8_t ch) { return ch >= 'A' && ch <= 'Z' ? uint8_t(ch + 32) : ch; }
uint8_t upper(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? uint8_t(ch - 32) : ch; }

// The strings at A0 and A1 compared for at most `limit` characters, ignoring ASCII case.
int32_t compare_nocase(Machine *m, uint32_t limit) {
    uint32_t a = m->cpu.a[0], b = m->cpu.a[1];
    for (uint32_t i = 0; i < limit && i < STRING_MAX; i++) {
        uint8_t x = lower(hle_r8(m, a + i)), y = lower(hle_r8(m, b + i));
        if (x != y) return int32_t(x) - int32_t(y);
        if (!x) break;
    }
    return 0;
}

int res_utility(Machine *m, uint32_t offset) {
    Cpu &c = m->cpu;
    switch (offset) {
    case 48: return next_tag_item(m);
    case 138: // SMult32
    case 144: // UMult32: the low 32 bits are the same
        c.d[0] *= c.d[1];
        return 0;
    case 150:   // SDivMod32
    case 156: { // UDivMod32
        if (!c.d[1]) {
            amiga_fatal(m, "utility.library: division by zero (LVO -%u)", offset);
            return 0;
        }
        if (offset == 156) {
            uint32_t q = c.d[0] / c.d[1], r = c.d[0] % c.d[1];
            c.d[0] = q, c.d[1] = r;
        } else { // in 64 bits, so that -2^31 / -1 wraps instead of overflowing
            int64_t a = int32_t(c.d[0]), b = int32_t(c.d[1]);
            c.d[0] = uint32_t(a / b), c.d[1] = uint32_t(a % b);
        }
        return 0;
    }
    case 162: c.d[0] = uint32_t(compare_nocase(m, STRING_MAX)); return 0; // Stricmp
    case 168: { // Strnicmp: a length of 0 or less compares nothing
        int32_t length = int32_t(c.d[0]);
        c.d[0] = uint32_t(compare_nocase(m, length > 0 ? uint32_t(length) : 0));
        return 0;
    }
    case 174: c.d[0] = upper(uint8_t(c.d[0])); return 0; // ToUpper
    case 180: c.d[0] = lower(uint8_t(c.d[0])); return 0; // ToLower
    }
    return -1;
}

} // namespace

int hle_res_call(Machine *m, uint32_t index, uint32_t offset) {
    switch (index) {
    case INDEX_POTGO: return res_potgo(m, offset);
    case INDEX_CIAA: return res_cia(m, CIA_A, offset);
    case INDEX_CIAB: return res_cia(m, CIA_B, offset);
    case INDEX_TIMER: return hle_timer_call(m, offset);
    case INDEX_KEYBOARD: return hle_kbd_call(m, offset);
    case INDEX_UTILITY: return res_utility(m, offset);
    }
    return -1; // every disk.resource call
}

void hle_res_build(Machine *m) {
    uint32_t next[2] = {HLE_CIAA_BASE + RES_INTERRUPTS, HLE_CIAB_BASE + RES_INTERRUPTS};
    for (const IcrClaim &c : res_icr_claims) {
        uint32_t node = next[c.cia];
        next[c.cia] += INTERRUPT_SIZE;
        hle_w8(m, node + LN_TYPE, NT_INTERRUPT);
        hle_w32(m, node + LN_NAME, hle_r32(m, c.owner + LN_NAME));
        hle_w32(m, node + IS_DATA, c.data);
        hle_w32(m, node + IS_CODE, c.code);
        m->hle.cia_vectors[c.cia][c.bit] = node;
    }

    // disk.resource is there to be found: all four units marked allocated, nobody waiting.
    const uint32_t dr = HLE_DISK_BASE;
    hle_w8(m, dr + DR_FLAGS, DRF_ALLOC_ALL);
    hle_w32(m, dr + DR_SYSLIB, HLE_EXEC_BASE);
    hle_w32(m, dr + DR_CIARESOURCE, HLE_CIAB_BASE);
    for (uint32_t unit = 0; unit < 4; unit++) hle_w32(m, dr + DR_UNITID + 4 * unit, 0);
    hle_new_list(m, dr + DR_WAITING, 0);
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
