// hle_kbd.cpp - keyboard.device: the key matrix, and every key passed on to the console.
//
// The matrix follows the keyboard from boot on, whether or not anything opened a device. Every
// command completes at once, so BeginIO replies at once and AbortIO has nothing to abort.
#include "hle.h"

namespace {

constexpr uint16_t KBD_READMATRIX = 10, KBD_ADDRESETHANDLER = 11, KBD_RESETHANDLERDONE = 13;
constexpr uint32_t MATRIX_BYTES = sizeof(Hle::key_matrix);

} // namespace

void hle_kbd_key(Machine *m, uint8_t raw_key) {
    uint8_t code = raw_key & 0x7F, bit = uint8_t(1u << (code & 7));
    uint8_t &row = m->hle.key_matrix[code >> 3];
    row = raw_key & 0x80 ? uint8_t(row & ~bit) : uint8_t(row | bit);
    hle_con_key(m, raw_key);
}

int hle_kbd_io(Machine *m, uint32_t request) {
    hle_w8(m, request + IO_ERROR, 0);
    uint16_t command = hle_r16(m, request + IO_COMMAND);
    if (command == KBD_READMATRIX) {
        uint32_t length = hle_r32(m, request + IO_LENGTH), data = hle_r32(m, request + IO_DATA);
        uint32_t n = length < MATRIX_BYTES ? length : MATRIX_BYTES;
        for (uint32_t i = 0; i < n; i++) hle_w8(m, data + i, m->hle.key_matrix[i]);
        hle_w32(m, request + IO_ACTUAL, n);
        return 1;
    }
    // The reset handler commands are accepted and do nothing: no keyboard reset ever comes.
    if (command < KBD_ADDRESETHANDLER || command > KBD_RESETHANDLERDONE) {
        amiga_fatal(m, "keyboard.device command %u is not implemented", unsigned(command));
        return -1;
    }
    return 1;
}

int hle_kbd_call(Machine *m, uint32_t offset) {
    switch (offset) {
    case 30: hle_begin_io(m, m->cpu.a[1]); return 0; // BeginIO: replied unless IOF_QUICK
    case 36: m->cpu.d[0] = 0; return 0;              // AbortIO
    }
    return -1;
}
