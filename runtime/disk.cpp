// disk.cpp - the floppy disk controller: the drives seen through CIA-B port B (select, motor,
// step, direction, side) and CIA-A port A (status), the index pulse on CIA-B's FLAG, and disk DMA
// reads.
//
// A DMA read is served within the DSKLEN write that starts it: the selected drive's current track
// is encoded as the standard AmigaDOS MFM track from the disk image, and the words passing the head
// from the disk's present rotational position on are copied to chip RAM. Writes are refused.
#include "amiga.h"
#include "game.h"

namespace {

constexpr uint16_t MFM_SYNC = 0x4489;
constexpr uint32_t SECTORS = 11;
constexpr uint32_t SECTOR_BYTES = 512;
constexpr uint32_t TRACK_GAP_WORDS = 266;
constexpr uint32_t DATA_BITS = 0x55555555;

constexpr uint8_t PIN_STEP = 0x01, PIN_DIR = 0x02, PIN_SIDE = 0x04, PIN_MTR = 0x80;
inline uint8_t pin_sel(int drive) { return uint8_t(0x08 << drive); }

// The image a drive reads, or null when it is empty.
const uint8_t *drive_disk(const Machine *m, int drive) {
    int role = m->drive_role[drive];
    return role >= 0 && role < 8 ? m->roles[role].data : nullptr;
}

bool write_protected(const Machine *m, int drive) { return !m->roles[m->drive_role[drive]].overlay; }

const char *role_name(int role) {
    return uint32_t(role) < game_def.disk_count ? game_def.disks[role].id : "?";
}

// MFM output: data bits sit in the even bit positions; each clock bit (the odd position left of a
// data bit) is 1 exactly when the data bits on both sides of it are 0.
struct MfmTrack {
    uint16_t *out;
    uint32_t last_bit; // the last data bit written
};

void put_data(MfmTrack &t, uint32_t data) {
    uint32_t d = data & 0x5555;
    uint32_t clock = ~((d >> 1) | (t.last_bit << 15) | (d << 1)) & 0xAAAA;
    *t.out++ = uint16_t(d | clock);
    t.last_bit = d & 1;
}

void put_raw(MfmTrack &t, uint16_t word) {
    *t.out++ = word;
    t.last_bit = word & 1;
}

void put_long(MfmTrack &t, uint32_t data) {
    put_data(t, data >> 16);
    put_data(t, data);
}

// A long as its odd bits, then its even bits.
void put_odd_even(MfmTrack &t, uint32_t v) {
    put_long(t, (v >> 1) & DATA_BITS);
    put_long(t, v & DATA_BITS);
}

uint32_t checksum_of(uint32_t v) { return ((v >> 1) ^ v) & DATA_BITS; }

uint32_t be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The 6,250 words of track `track` whose 11 sectors are `bytes`, from the first sector's gap on.
void build_track(uint16_t *words, const uint8_t *bytes, uint32_t track) {
    MfmTrack t{words, 0}; // the track ends in gap words, whose data bits are 0
    for (uint32_t s = 0; s < SECTORS; s++) {
        put_data(t, 0);
        put_data(t, 0);
        put_raw(t, MFM_SYNC);
        put_raw(t, MFM_SYNC);
        uint32_t header = 0xFF000000 | track << 16 | s << 8 | (SECTORS - s);
        put_odd_even(t, header);
        for (int i = 0; i < 16; i++) put_data(t, 0); // the label: 16 zero bytes
        put_odd_even(t, checksum_of(header));
        const uint8_t *data = bytes + s * SECTOR_BYTES;
        uint32_t sum = 0;
        for (uint32_t i = 0; i < SECTOR_BYTES; i += 4) sum ^= checksum_of(be32(data + i));
        put_odd_even(t, sum);
        for (uint32_t i = 0; i < SECTOR_BYTES; i += 4) put_long(t, (be32(data + i) >> 1) & DATA_BITS);
        for (uint32_t i = 0; i < SECTOR_BYTES; i += 4) put_long(t, be32(data + i) & DATA_BITS);
    }
    for (uint32_t i = 0; i < TRACK_GAP_WORDS; i++) put_data(t, 0);
}

void disk_dma(Machine *m, uint16_t dsklen) {
    Floppy &f = m->floppy;
    if (dsklen & 0x4000) {
        amiga_fatal(m, "hardware disk DMA write (DSKLEN 0x%04X) is not implemented", dsklen);
        return;
    }
    uint16_t dmacon = m->paula.dmacon;
    if ((dmacon & 0x0210) != 0x0210) {
        amiga_fatal(m, "disk DMA started with DMACON 0x%04X: DMAEN or DSKEN off", dmacon);
        return;
    }
    uint8_t pins = cia_port_b_levels(m->cia_b);
    int selected = 0, drive = 0;
    for (int n = 0; n < 4; n++) {
        if (pins & pin_sel(n)) continue;
        selected++;
        drive = n;
    }
    if (selected != 1) {
        amiga_fatal(m, "disk DMA with %d drives selected", selected);
        return;
    }
    const uint8_t *image = drive_disk(m, drive);
    if (!image) {
        amiga_fatal(m, "disk DMA from DF%d, which is empty", drive);
        return;
    }
    if (!f.motor[drive]) {
        amiga_fatal(m, "disk DMA from DF%d with its motor off", drive);
        return;
    }
    if (!(m->paula.adkcon & 0x0100))
        amiga_log_once(m, 0xD2000000, "disk DMA with ADKCON FAST clear; read as MFM");

    uint32_t head = (pins & PIN_SIDE) ? 0 : 1;
    uint32_t track = 2 * f.cylinder[drive] + head;
    uint16_t words[DISK_TRACK_WORDS];
    build_track(words, image + track * SECTORS * SECTOR_BYTES, track);

    uint32_t pos = uint32_t(amiga_now(m) / DISK_WORD_TICKS % DISK_TRACK_WORDS);
    if (m->paula.adkcon & 0x0400) { // WORDSYNC
        uint32_t i = 0;
        while (i < DISK_TRACK_WORDS && words[(pos + i) % DISK_TRACK_WORDS] != f.dsksync) i++;
        if (i == DISK_TRACK_WORDS) {
            amiga_fatal(m, "disk DMA: DF%d track %u holds no sync word 0x%04X", drive, track, f.dsksync);
            return;
        }
        custom_set_intreq(m, INT_DSKSYNC);
        pos = (pos + i + 1) % DISK_TRACK_WORDS;
    }

    uint32_t count = dsklen & 0x3FFF;
    m->disk_access++;
    amiga_logf(m, "disk DMA: DF%d=%s cylinder %d head %u +%u words -> RAM 0x%06X", drive,
               role_name(m->drive_role[drive]), f.cylinder[drive], head, count, f.dskpt);
    for (uint32_t i = 0; i < count; i++) {
        mem_chip_write16(m, f.dskpt, words[pos]);
        f.dskpt = (f.dskpt + 2) & 0x1FFFFE;
        pos = pos + 1 == DISK_TRACK_WORDS ? 0 : pos + 1;
    }
    custom_set_intreq(m, INT_DSKBLK);
}

} // namespace

void disk_write_reg(Machine *m, uint32_t offset, uint16_t value, int) {
    Floppy &f = m->floppy;
    switch (offset) {
    case 0x020: f.dskpt = (f.dskpt & 0xFFFF) | uint32_t(value & 0x1F) << 16; return;
    case 0x022: f.dskpt = (f.dskpt & 0x1F0000) | (value & 0xFFFE); return;
    case 0x024:
        // DMA starts on the second consecutive write with DMAEN (bit 15) set.
        if ((value & 0x8000) && (f.dsklen & 0x8000)) {
            disk_dma(m, value);
            f.dsklen = value & 0x7FFF;
        } else {
            f.dsklen = value;
        }
        return;
    case 0x07E: f.dsksync = value; return;
    default: return;
    }
}

void disk_prb_changed(Machine *m, uint8_t old_levels, uint8_t new_levels) {
    Floppy &f = m->floppy;
    bool step = !(old_levels & PIN_STEP) && (new_levels & PIN_STEP);
    for (int n = 0; n < 4; n++) {
        uint8_t sel = pin_sel(n);
        if ((old_levels & sel) && !(new_levels & sel)) f.motor[n] = !(new_levels & PIN_MTR);
        if (!step || (new_levels & sel)) continue;
        if (!(new_levels & PIN_DIR)) {
            if (f.cylinder[n] < 79) f.cylinder[n]++;
        } else if (f.cylinder[n] > 0) {
            f.cylinder[n]--;
        }
        if (drive_disk(m, n)) f.changed[n] = 0;
    }
}

uint8_t disk_status(const Machine *m) {
    const Floppy &f = m->floppy;
    uint8_t pins = cia_port_b_levels(m->cia_b);
    uint8_t status = 0x3C;
    for (int n = 0; n < 4; n++) {
        if (pins & pin_sel(n)) continue;
        bool disk = drive_disk(m, n) != nullptr;
        // A drive with its motor off answers the identification as a 3.5" double-density drive.
        if (!f.motor[n] || disk) status &= uint8_t(~0x20);
        if (f.cylinder[n] == 0) status &= uint8_t(~0x10);
        if (disk && write_protected(m, n)) status &= uint8_t(~0x08);
        if (f.changed[n]) status &= uint8_t(~0x04);
    }
    return status;
}

void disk_line(Machine *m) {
    uint64_t revolution = m->done / DISK_REVOLUTION_TICKS;
    if (revolution == m->floppy.revolution) return;
    m->floppy.revolution = revolution;
    uint8_t pins = cia_port_b_levels(m->cia_b);
    for (int n = 0; n < 4; n++) {
        if (!(pins & pin_sel(n)) && m->floppy.motor[n] && drive_disk(m, n)) {
            cia_flag(m);
            return;
        }
    }
}
