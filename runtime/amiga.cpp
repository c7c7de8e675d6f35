// amiga.cpp - machine life, logging and fatal errors (their texts made safe for a terminal), CRC-32,
// and the host's input entry points.
#include "amiga.h"

#include <cstdio>
#include <cstring>
#include <zlib.h>

Machine *amiga_init(Machine *m) {
    std::memset(static_cast<void *>(m), 0, sizeof *m);
    m->show_sprites = 1;
    for (int8_t &role : m->drive_role) role = -1;
    return m;
}

namespace {

constexpr size_t LOG_LINE = 512;

void log_text(Machine *m, const char *format, va_list args) {
    if (!m->log_fn) return;
    char raw[LOG_LINE], text[LOG_LINE];
    std::vsnprintf(raw, sizeof raw, format, args);
    amiga_escape(text, sizeof text, raw, std::strlen(raw));
    m->log_fn(text);
}

} // namespace

size_t amiga_escape(char *out, size_t size, const char *bytes, size_t length) {
    size_t n = 0;
    for (size_t i = 0; i < length; i++) {
        const uint8_t b = uint8_t(bytes[i]);
        char unit[5] = {char(b)};
        size_t k = 1;
        // Doubled only where it could be read as the start of an escape: "DOS\\0" stays as written.
        if (b == '\\' && i + 1 < length && (bytes[i + 1] == 'x' || bytes[i + 1] == '\\')) {
            unit[1] = '\\';
            k = 2;
        } else if (b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0)) {
            k = size_t(std::snprintf(unit, sizeof unit, "\\x%02x", b));
        } else if (b >= 0xA0) {
            unit[0] = char(0xC0 | b >> 6);
            unit[1] = char(0x80 | (b & 0x3F));
            k = 2;
        }
        if (n + k >= size) break;
        std::memcpy(out + n, unit, k);
        n += k;
    }
    out[n] = 0;
    return n;
}

void amiga_log_guest(Machine *m, const char *prefix, const char *bytes, size_t length) {
    if (!m->log_fn) return;
    char text[LOG_LINE];
    size_t n = size_t(std::snprintf(text, sizeof text, "%s", prefix));
    if (n < sizeof text) amiga_escape(text + n, sizeof text - n, bytes, length);
    m->log_fn(text);
}

void amiga_logf(Machine *m, const char *format, ...) {
    va_list args;
    va_start(args, format);
    log_text(m, format, args);
    va_end(args);
}

void amiga_log_once(Machine *m, uint32_t key, const char *format, ...) {
    if (m->log_once_full) return; // nothing new is shown any more: spare the search
    for (uint32_t i = 0; i < m->log_once_count; i++)
        if (m->log_once_keys[i] == key) return;
    // A full table stops new kinds of message after one notice: guest code sweeping
    // unmapped memory would otherwise print a line on every access.
    if (m->log_once_count == 128) {
        if (m->log_fn)
            m->log_fn("128 kinds of message logged; further new kinds are not shown");
        m->log_once_full = 1;
        return;
    }
    m->log_once_keys[m->log_once_count++] = key;
    va_list args;
    va_start(args, format);
    log_text(m, format, args);
    va_end(args);
}

void amiga_fatal(Machine *m, const char *format, ...) {
    if (m->fatal) return; // the first message wins
    char raw[sizeof m->fatal_text];
    va_list args;
    va_start(args, format);
    std::vsnprintf(raw, sizeof raw, format, args);
    va_end(args);
    amiga_escape(m->fatal_text, sizeof m->fatal_text, raw, std::strlen(raw));
    m->fatal = 1;
    m->next_event = 0; // the interpreter stops at its next look
}

uint32_t amiga_crc32(const void *data, size_t length) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto *p = static_cast<const Bytef *>(data);
    while (length > 0) { // zlib takes 32-bit lengths
        uInt chunk = length > 0x40000000 ? 0x40000000 : uInt(length);
        crc = crc32(crc, p, chunk);
        p += chunk;
        length -= chunk;
    }
    return uint32_t(crc);
}

void amiga_key(Machine *m, int code, int released) {
    uint32_t next = (m->key_tail + 1) % 64;
    if (next == m->key_head) return; // full: one slot stays free to tell full from empty
    m->keys[m->key_tail] = uint8_t((released ? 0x80 : 0) | (code & 0x7F));
    m->key_tail = next;
}

void amiga_mouse(Machine *m, int dx, int dy, int left, int right) {
    m->paula.mouse_x = uint16_t((m->paula.mouse_x + dx) & 0xFF);
    m->paula.mouse_y = uint16_t((m->paula.mouse_y + dy) & 0xFF);
    m->paula.mouse_left = left != 0;
    m->paula.mouse_right = right != 0;
}

void amiga_joystick(Machine *m, int port, int bits) {
    if ((bits & 3) == 3) bits &= ~3;   // up and down cancel
    if ((bits & 12) == 12) bits &= ~12; // so do left and right
    m->paula.joy[port & 1] = uint8_t(bits);
}
