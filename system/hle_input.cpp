// hle_input.cpp - input.device: keys and mouse turned into InputEvents and handed to the chain of
// input handlers.
//
// Keys arrive through CIA-A's keyboard interrupt, the mouse is sampled at every vertical blank.
// Events queue at 0xC02F00 (16 at most) and the end of every interrupt passes them down the
// handler list at 0xC02E70 (the framework's kind-3 continuation); the pass's events are then
// taken off the queue.
#include "hle.h"

namespace {

constexpr uint32_t IE_NEXTEVENT = 0, IE_CLASS = 4, IE_SUBCLASS = 5, IE_CODE = 6, IE_QUALIFIER = 8,
                   IE_X = 10, IE_Y = 12, IE_TIMESTAMP = 14, IE_SIZE = 22;
constexpr uint32_t EVENTS_MAX = 16;

constexpr uint8_t IECLASS_RAWKEY = 1, IECLASS_RAWMOUSE = 2;
constexpr uint16_t IECODE_LBUTTON = 0x68, IECODE_RBUTTON = 0x69, IECODE_UP_PREFIX = 0x80,
                   IECODE_NOBUTTON = 0xFF;
constexpr uint16_t IEQUALIFIER_RELATIVEMOUSE = 0x8000, IEQUALIFIER_LEFTBUTTON = 0x4000,
                   IEQUALIFIER_RBUTTON = 0x2000;
// Raw keys 0x60-0x67 (shifts, caps lock, control, alts, Amigas) are qualifier bits 0-7.
constexpr uint8_t QUALIFIER_KEYS = 0x60;

constexpr uint16_t CMD_RESET = 1, IND_ADDHANDLER = 9, IND_REMHANDLER = 10, IND_SETTHRESH = 12,
                   IND_SETMTRIG = 16;
constexpr uint32_t LOG_QUEUE_FULL = 0xE0000000, LOG_IGNORED_COMMAND = 0xE1000000;

uint32_t event_address(uint32_t n) { return HLE_INPUT_EVENTS + IE_SIZE * n; }

// A button's raw code: its down code, or the up code when released.
uint16_t button_code(uint16_t down, uint8_t pressed) {
    return pressed ? down : uint16_t(down | IECODE_UP_PREFIX);
}

} // namespace

int hle_in_call(Machine *m, uint32_t offset) {
    Cpu &c = m->cpu;
    if (offset == 36) { // AbortIO: every request completes at once
        c.d[0] = 0;
        return 0;
    }
    if (offset != 30) return -1;
    uint32_t request = c.a[1];
    if (hle_input_io(m, request) < 0) return 0;
    if (hle_r8(m, request + IO_FLAGS) & IOF_QUICK) return 0;
    hle_w8(m, request + LN_TYPE, NT_REPLYMSG);
    if (uint32_t port = hle_r32(m, request + MN_REPLYPORT)) hle_put_msg(m, port, request);
    return 0;
}

int hle_input_io(Machine *m, uint32_t request) {
    hle_w8(m, request + IO_ERROR, 0);
    uint16_t command = hle_r16(m, request + IO_COMMAND);
    uint32_t handler = hle_r32(m, request + IO_DATA);
    if (command == IND_ADDHANDLER) {
        hle_enqueue(m, HLE_INPUT_HANDLERS, handler);
    } else if (command == IND_REMHANDLER) {
        hle_remove(m, handler);
    } else if (command == CMD_RESET || (command >= IND_SETTHRESH && command <= IND_SETMTRIG)) {
        amiga_log_once(m, LOG_IGNORED_COMMAND | command, "input.device command %u accepted and ignored",
                       unsigned(command));
    } else {
        amiga_fatal(m, "input.device command %u is not implemented", unsigned(command));
        return -1;
    }
    return 1;
}

// A second opener (intuition and the game both open the device) must not move the starting point:
// a button change since the last vertical blank would be lost.
void hle_input_open(Machine *m) {
    Hle &h = m->hle;
    if (h.input_open) return;
    const Paula &p = m->paula;
    h.input_open = 1;
    h.last_mouse_x = uint8_t(p.mouse_x);
    h.last_mouse_y = uint8_t(p.mouse_y);
    h.last_left = p.mouse_left;
    h.last_right = p.mouse_right;
}

void hle_input_vblank(Machine *m) {
    Hle &h = m->hle;
    if (!h.input_open) return;
    const Paula &p = m->paula;
    // The counters are 8 bits wide and wrap: the delta is the signed byte of their difference.
    auto dx = int16_t(int8_t(uint8_t(p.mouse_x - h.last_mouse_x)));
    auto dy = int16_t(int8_t(uint8_t(p.mouse_y - h.last_mouse_y)));
    h.last_mouse_x = uint8_t(p.mouse_x);
    h.last_mouse_y = uint8_t(p.mouse_y);
    bool left = p.mouse_left != h.last_left, right = p.mouse_right != h.last_right;
    h.last_left = p.mouse_left;
    h.last_right = p.mouse_right;
    if (left) {
        hle_input_event(m, IECLASS_RAWMOUSE, button_code(IECODE_LBUTTON, p.mouse_left), dx, dy);
        if (right) hle_input_event(m, IECLASS_RAWMOUSE, button_code(IECODE_RBUTTON, p.mouse_right), 0, 0);
    } else if (right) {
        hle_input_event(m, IECLASS_RAWMOUSE, button_code(IECODE_RBUTTON, p.mouse_right), dx, dy);
    } else if (dx || dy) {
        hle_input_event(m, IECLASS_RAWMOUSE, IECODE_NOBUTTON, dx, dy);
    }
}

void hle_input_key(Machine *m, uint8_t serial) {
    // The keyboard sends the key byte rotated left by one and inverted: undo both.
    uint8_t bits = uint8_t(~serial);
    uint8_t raw = uint8_t(bits >> 1 | bits << 7);
    hle_kbd_key(m, raw);
    Hle &h = m->hle;
    if (!h.input_open) return;
    uint8_t code = raw & 0x7F;
    if (code >= QUALIFIER_KEYS && code < QUALIFIER_KEYS + 8) {
        uint16_t bit = uint16_t(1u << (code - QUALIFIER_KEYS));
        h.qualifiers = raw & 0x80 ? uint16_t(h.qualifiers & ~bit) : uint16_t(h.qualifiers | bit);
    }
    hle_input_event(m, IECLASS_RAWKEY, raw, 0, 0);
}

void hle_input_event(Machine *m, uint8_t ie_class, uint16_t code, int16_t x, int16_t y) {
    Hle &h = m->hle;
    if (h.event_count == EVENTS_MAX) {
        amiga_log_once(m, LOG_QUEUE_FULL, "input.device event queue full; event dropped");
        return;
    }
    const Paula &p = m->paula;
    uint16_t qualifier = h.qualifiers;
    if (p.mouse_left) qualifier |= IEQUALIFIER_LEFTBUTTON;
    if (p.mouse_right) qualifier |= IEQUALIFIER_RBUTTON;
    if (ie_class == IECLASS_RAWMOUSE) qualifier |= IEQUALIFIER_RELATIVEMOUSE;
    uint32_t e = event_address(h.event_count);
    hle_w32(m, e + IE_NEXTEVENT, 0);
    hle_w8(m, e + IE_CLASS, ie_class);
    hle_w8(m, e + IE_SUBCLASS, 0);
    hle_w16(m, e + IE_CODE, code);
    hle_w16(m, e + IE_QUALIFIER, qualifier);
    hle_w16(m, e + IE_X, uint16_t(x));
    hle_w16(m, e + IE_Y, uint16_t(y));
    hle_w32(m, e + IE_TIMESTAMP, 0);
    hle_w32(m, e + IE_TIMESTAMP + 4, 0);
    // An event that arrives while a pass runs (an interrupt nested in a handler) starts a list of
    // its own: linked to the pass's last event, a handler still walking the list would see it,
    // and see it again in the next pass.
    if (h.event_count && h.event_count != h.event_passing)
        hle_w32(m, event_address(h.event_count - 1) + IE_NEXTEVENT, e);
    h.event_count++;
}

bool hle_input_pending(Machine *m) {
    uint32_t first = hle_r32(m, HLE_INPUT_HANDLERS + LH_HEAD);
    return m->hle.event_count && hle_r32(m, first + LN_SUCC);
}

void hle_input_take(Machine *m) {
    Hle &h = m->hle;
    uint32_t passed = h.event_passing < h.event_count ? h.event_passing : h.event_count;
    uint32_t left = h.event_count - passed;
    h.event_count = left;
    h.event_passing = 0;
    if (!left || !passed) return;
    // Forwards: the events move to lower addresses.
    for (uint32_t a = 0; a < IE_SIZE * left; a += 2)
        hle_w16(m, HLE_INPUT_EVENTS + a, hle_r16(m, event_address(passed) + a));
    for (uint32_t i = 0; i < left; i++)
        hle_w32(m, event_address(i) + IE_NEXTEVENT, i + 1 < left ? event_address(i + 1) : 0);
}
