// mem.cpp - the 24-bit address map: chip and slow RAM, the CIAs, the custom registers, the HLE
// window, and the chip-RAM accessors used by DMA.
//
// RAM is decided by two bit tests and an offset with no call; only CIA and custom accesses catch
// the chipset up first, and only unmapped ones reach the log-once table. Every write to RAM marks
// its page in written_pages, one byte store, so that the rewind history compares only those.
#include "amiga.h"

namespace {

// Offset of a 24-bit RAM address inside chip[] + slow[], or -1 when A is not RAM.
inline long ram_offset(uint32_t a) {
    if (!(a & 0xE00000)) return long(a);
    if (a - AMIGA_SLOW_BASE < AMIGA_SLOW_SIZE) return long(a - AMIGA_SLOW_BASE + AMIGA_CHIP_SIZE);
    return -1;
}

// chip[] and slow[] are one block: a RAM offset indexes from the record's first byte.
inline uint8_t *ram(Machine *m) { return reinterpret_cast<uint8_t *>(m); }
static_assert(offsetof(Machine, chip) == 0 && offsetof(Machine, slow) == AMIGA_CHIP_SIZE);

inline void mark(Machine *m, long o) { m->written_pages[o >> AMIGA_PAGE_SHIFT] = 1; }

inline bool in_custom_window(uint32_t a) { return (a & 0xFFF000) == 0xDFF000; }

inline void catch_up(Machine *m) { sched_catch_up(m, amiga_now(m)); }

void log_odd(Machine *m, uint32_t a) {
    amiga_log_once(m, 0x40000000, "word access at odd address 0x%06X", a);
}

// Word access at an even address outside RAM.
uint16_t io_read16(Machine *m, uint32_t a) {
    if (in_custom_window(a)) {
        catch_up(m);
        return custom_read(m, a & 0x1FE);
    }
    uint16_t hi = mem_io_read8(m, a);
    return uint16_t(hi << 8 | mem_io_read8(m, (a + 1) & 0xFFFFFF));
}

void io_write16(Machine *m, uint32_t a, uint32_t v) {
    if (in_custom_window(a)) {
        catch_up(m);
        custom_write(m, a & 0x1FE, uint16_t(v), 0);
        return;
    }
    mem_io_write8(m, a, v >> 8);
    mem_io_write8(m, (a + 1) & 0xFFFFFF, v);
}

// Any word but an even one in chip RAM. Kept out of line, so that the chip RAM path of
// mem_read16 (every instruction fetch) is small enough to inline into the interpreter.
[[gnu::noinline]] uint16_t read16_elsewhere(Machine *m, uint32_t a) {
    if (!(a & 1)) {
        long o = ram_offset(a); // an even word never straddles a RAM end
        if (o >= 0) return uint16_t(ram(m)[o] << 8 | ram(m)[o + 1]);
        return io_read16(m, a);
    }
    log_odd(m, a);
    return uint16_t(mem_read8(m, a) << 8 | mem_read8(m, a + 1));
}

} // namespace

uint8_t mem_io_read8(Machine *m, uint32_t a) {
    a &= 0xFFFFFF;
    if ((a >> 16) == 0xBF) {
        catch_up(m);
        if (a & 1) return (a & 0x1000) ? 0xFF : cia_read(m, CIA_A, (a >> 8) & 15);
        return (a & 0x2000) ? 0xFF : cia_read(m, CIA_B, (a >> 8) & 15);
    }
    if (in_custom_window(a)) {
        catch_up(m);
        uint16_t v = custom_read(m, a & 0x1FE);
        return uint8_t((a & 1) ? v : v >> 8);
    }
    if (a >= AMIGA_HLE_BASE && a < AMIGA_HLE_END) return 0;
    amiga_log_once(m, 0x20000000 | a >> 12, "read from unmapped 0x%06X", a);
    return 0;
}

void mem_io_write8(Machine *m, uint32_t a, uint32_t v) {
    a &= 0xFFFFFF;
    if ((a >> 16) == 0xBF) {
        catch_up(m);
        if (a & 1) {
            if (!(a & 0x1000)) cia_write(m, CIA_A, (a >> 8) & 15, uint8_t(v));
        } else if (!(a & 0x2000)) {
            cia_write(m, CIA_B, (a >> 8) & 15, uint8_t(v));
        }
        return;
    }
    if (in_custom_window(a)) {
        catch_up(m);
        custom_write(m, a & 0x1FE, uint16_t((v & 0xFF) * 0x0101), 0);
        return;
    }
    amiga_log_once(m, 0x30000000 | a >> 12, "write to unmapped 0x%06X", a);
}

uint8_t mem_read8(Machine *m, uint32_t address) {
    uint32_t a = address & 0xFFFFFF;
    long o = ram_offset(a);
    return o >= 0 ? ram(m)[o] : mem_io_read8(m, a);
}

void mem_write8(Machine *m, uint32_t address, uint32_t value) {
    uint32_t a = address & 0xFFFFFF;
    long o = ram_offset(a);
    if (o >= 0) {
        ram(m)[o] = uint8_t(value);
        mark(m, o);
    } else
        mem_io_write8(m, a, value);
}

uint16_t mem_read16(Machine *m, uint32_t address) {
    uint32_t a = address & 0xFFFFFF;
    if (!(a & 0xE00001)) return uint16_t(m->chip[a] << 8 | m->chip[a + 1]);
    return read16_elsewhere(m, a);
}

void mem_write16(Machine *m, uint32_t address, uint32_t value) {
    uint32_t a = address & 0xFFFFFF;
    if (!(a & 1)) {
        long o = ram_offset(a);
        if (o >= 0) {
            ram(m)[o] = uint8_t(value >> 8);
            ram(m)[o + 1] = uint8_t(value);
            mark(m, o); // an even word never straddles a page
        } else {
            io_write16(m, a, value);
        }
        return;
    }
    log_odd(m, a);
    mem_write8(m, a, value >> 8);
    mem_write8(m, a + 1, value);
}

uint32_t mem_read32(Machine *m, uint32_t address) {
    uint32_t a = address & 0xFFFFFF;
    long o = ram_offset(a);
    if (o >= 0 && !(a & 1) && ram_offset(a + 2) == o + 2) {
        const uint8_t *p = ram(m) + o;
        return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }
    uint32_t hi = mem_read16(m, a);
    return hi << 16 | mem_read16(m, a + 2);
}

void mem_write32(Machine *m, uint32_t address, uint32_t value) {
    uint32_t a = address & 0xFFFFFF;
    long o = ram_offset(a);
    if (o >= 0 && !(a & 1) && ram_offset(a + 2) == o + 2) {
        uint8_t *p = ram(m) + o;
        p[0] = uint8_t(value >> 24);
        p[1] = uint8_t(value >> 16);
        p[2] = uint8_t(value >> 8);
        p[3] = uint8_t(value);
        mark(m, o);
        mark(m, o + 3);
        return;
    }
    mem_write16(m, a, value >> 16);
    mem_write16(m, a + 2, value);
}

const uint8_t *mem_ram(const Machine *m, uint32_t address) {
    long o = ram_offset(address & 0xFFFFFF);
    return o >= 0 ? reinterpret_cast<const uint8_t *>(m) + o : nullptr;
}

uint8_t *mem_ram_span(Machine *m, uint32_t address, uint32_t length) {
    long first = ram_offset(address & 0xFFFFFF);
    long last = length ? ram_offset((address + length - 1) & 0xFFFFFF) : first;
    if (first < 0 || last - first != long(length ? length - 1 : 0)) return nullptr;
    for (long page = first >> AMIGA_PAGE_SHIFT; page <= last >> AMIGA_PAGE_SHIFT; page++) m->written_pages[page] = 1;
    return ram(m) + first;
}

uint32_t mem_ram_run(uint32_t address) {
    const uint32_t a = address & 0xFFFFFF;
    if (a < AMIGA_CHIP_SIZE) return AMIGA_CHIP_SIZE - a;
    return a - AMIGA_SLOW_BASE < AMIGA_SLOW_SIZE ? AMIGA_SLOW_BASE + AMIGA_SLOW_SIZE - a : 0;
}

bool mem_in_ram(uint32_t address, uint64_t length) { return !length || length <= mem_ram_run(address); }

uint16_t mem_chip16(const Machine *m, uint32_t address) {
    uint32_t a = address & 0x1FFFFE;
    return uint16_t(m->chip[a] << 8 | m->chip[a + 1]);
}

void mem_chip_write16(Machine *m, uint32_t address, uint16_t value) {
    uint32_t a = address & 0x1FFFFE;
    m->chip[a] = uint8_t(value >> 8);
    m->chip[a + 1] = uint8_t(value);
    mark(m, long(a));
}

void mem_dma_load(Machine *m, uint32_t address, const uint8_t *source, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        uint32_t a = (address + i) & 0xFFFFFF;
        uint8_t *p = mem_ram_span(m, a, 1);
        if (!p) {
            amiga_fatal(m, "disk transfer to non-RAM address 0x%06X", a);
            return;
        }
        *p = source[i];
    }
}
