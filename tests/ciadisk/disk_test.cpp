// disk_test.cpp - the disk controller: drive select, motor latch, stepping and the status lines
// through the CIAs, the index pulse, and DMA reads checked by decoding the MFM words the way a
// loader does (sync, odd/even longs, checksums as XORs of the raw MFM longs), including a raw
// track loader running as a 68k program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "machine_fixture.h"

namespace {

constexpr uint32_t BUFFER = 0x10000;
constexpr uint32_t M = 0x55555555;
constexpr uint32_t SECTOR_WORDS = 544;

// The disk every drive holds: pseudo-random bytes, so that misplaced bits show.
const uint8_t *disk_image() {
    static uint8_t image[AMIGA_DISK_SIZE];
    static bool made = false;
    if (!made) {
        uint32_t x = 0x12345678;
        for (uint8_t &b : image) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            b = uint8_t(x >> 24);
        }
        made = true;
    }
    return image;
}

uint8_t overlay_copy[AMIGA_DISK_SIZE];

void insert(Machine *m, int drive, int role, bool writable = false) {
    DiskRole &r = m->roles[role];
    r.image = disk_image();
    r.overlay = writable ? overlay_copy : nullptr;
    r.data = writable ? overlay_copy : const_cast<uint8_t *>(disk_image());
    if (writable) std::memcpy(overlay_copy, disk_image(), AMIGA_DISK_SIZE);
    m->drive_role[drive] = int8_t(role);
}

void port_b(Machine *m, uint8_t levels) { mem_write8(m, 0xBFD100, levels); }
void step_pulse(Machine *m, uint8_t levels) {
    port_b(m, levels & 0xFE);
    port_b(m, levels | 0x01);
}
uint8_t status_lines(Machine *m) { return mem_read8(m, 0xBFE001) & 0x3C; }

// Port B levels: /STEP high, DIR, /SIDE, the selects, /MTR.
constexpr uint8_t OUTWARD = 0x02, HEAD0 = 0x04, NONE = 0x78, MOTOR_OFF = 0x80;
constexpr uint8_t sel(int drive) { return uint8_t(0x78 & ~(0x08 << drive)); }

// DF0 holding role 0, selected with its motor on, DMA enabled, FAST set, DSKPT at BUFFER.
Machine *ready(int head = 0, int cylinder = 0) {
    Machine *m = fresh();
    insert(m, 0, 0);
    custom_write(m, 0x096, 0x8210, 0);
    custom_write(m, 0x09E, 0x8100, 0);
    port_b(m, 0xFF);
    mem_write8(m, 0xBFD300, 0xFF);
    port_b(m, uint8_t(0x01 | sel(0) | (head ? 0 : HEAD0))); // /MTR low as DF0 is selected
    EXPECT_EQ(m->floppy.motor[0], 1);
    m->floppy.cylinder[0] = uint8_t(cylinder);
    custom_write(m, 0x020, BUFFER >> 16, 0);
    custom_write(m, 0x022, BUFFER & 0xFFFF, 0);
    return m;
}

void start_read(Machine *m, uint16_t words) {
    custom_write(m, 0x024, uint16_t(0x8000 | words), 0);
    custom_write(m, 0x024, uint16_t(0x8000 | words), 0);
}

std::vector<uint16_t> chip_words(Machine *m, uint32_t address, uint32_t count) {
    std::vector<uint16_t> w(count);
    for (uint32_t i = 0; i < count; i++) w[i] = mem_chip16(m, address + 2 * i);
    return w;
}

// The whole track as it passes the head from word 0 on.
std::vector<uint16_t> read_track(Machine *m, uint32_t count = DISK_TRACK_WORDS) {
    m->cycles = 0;
    start_read(m, uint16_t(count));
    return chip_words(m, BUFFER, count);
}

uint32_t raw_long(const uint16_t *w) { return uint32_t(w[0]) << 16 | w[1]; }
uint32_t odd_even(uint32_t odd, uint32_t even) { return (odd & M) << 1 | (even & M); }

struct Sector {
    uint32_t header;
    bool header_sum_ok, data_sum_ok;
    uint8_t data[512];
};

// Decodes a sector from its first header word (the word after the sync words).
Sector decode_sector(const uint16_t *w) {
    Sector s{};
    s.header = odd_even(raw_long(w), raw_long(w + 2));
    uint32_t sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= raw_long(w + i) & M; // header and label
    s.header_sum_ok = sum == odd_even(raw_long(w + 20), raw_long(w + 22));
    const uint16_t *data = w + 28;
    sum = 0;
    for (int i = 0; i < 512; i += 2) sum ^= raw_long(data + i) & M;
    s.data_sum_ok = sum == odd_even(raw_long(w + 24), raw_long(w + 26));
    for (int i = 0; i < 128; i++) {
        uint32_t v = odd_even(raw_long(data + 2 * i), raw_long(data + 256 + 2 * i));
        s.data[4 * i] = uint8_t(v >> 24);
        s.data[4 * i + 1] = uint8_t(v >> 16);
        s.data[4 * i + 2] = uint8_t(v >> 8);
        s.data[4 * i + 3] = uint8_t(v);
    }
    return s;
}

uint32_t header_of(uint32_t track, uint32_t sector) { return 0xFF000000 | track << 16 | sector << 8 | (11 - sector); }
const uint8_t *sector_bytes(uint32_t track, uint32_t sector) { return disk_image() + (track * 11 + sector) * 512; }

// Every sector fully inside `words`, which begin behind a sync word, found as a loader finds them.
std::vector<Sector> sectors_in(const std::vector<uint16_t> &words) {
    std::vector<Sector> found;
    size_t i = 0;
    for (;;) {
        while (i < words.size() && words[i] == 0x4489) i++;
        if (i + 540 > words.size()) return found;
        found.push_back(decode_sector(&words[i]));
        i += 540;
        while (i < words.size() && words[i] != 0x4489) i++;
    }
}

void expect_sector(const Sector &s, uint32_t track, uint32_t sector) {
    EXPECT_EQ(s.header, header_of(track, sector));
    EXPECT_TRUE(s.header_sum_ok) << "sector " << sector;
    EXPECT_TRUE(s.data_sum_ok) << "sector " << sector;
    EXPECT_EQ(std::memcmp(s.data, sector_bytes(track, sector), 512), 0) << "sector " << sector;
}

bool sync_slot(uint32_t i) { return i < 11 * SECTOR_WORDS && (i % SECTOR_WORDS == 2 || i % SECTOR_WORDS == 3); }

TEST(DiskDrives, MotorLatchAndStepping) {
    Machine *m = fresh();
    insert(m, 0, 0);
    port_b(m, 0xFF);
    mem_write8(m, 0xBFD300, 0xFF);
    port_b(m, 0x7F); // /MTR low, nothing selected
    EXPECT_EQ(m->floppy.motor[0], 0);
    port_b(m, 0x7F & ~0x08);
    EXPECT_EQ(m->floppy.motor[0], 1) << "latched as /SEL0 falls";
    EXPECT_EQ(m->floppy.motor[1], 0);
    port_b(m, 0xF7);
    EXPECT_EQ(m->floppy.motor[0], 1) << "/MTR alone changes nothing";
    port_b(m, 0xFF);
    port_b(m, 0xF7);
    EXPECT_EQ(m->floppy.motor[0], 0) << "reselected with /MTR high";

    const uint8_t in0 = MOTOR_OFF | HEAD0 | sel(0) | 0x01, out0 = in0 | OUTWARD;
    step_pulse(m, out0);
    EXPECT_EQ(m->floppy.cylinder[0], 0) << "no step outwards from cylinder 0";
    for (int i = 0; i < 85; i++) step_pulse(m, in0);
    EXPECT_EQ(m->floppy.cylinder[0], 79) << "no step inwards from cylinder 79";
    step_pulse(m, out0);
    EXPECT_EQ(m->floppy.cylinder[0], 78);
    port_b(m, out0 & 0xFE);
    EXPECT_EQ(m->floppy.cylinder[0], 78) << "a falling /STEP does not step";
    EXPECT_EQ(m->floppy.cylinder[2], 0) << "an unselected drive stays";

    // Two drives selected step together; the step clears the change latch of the one with a disk.
    m->floppy.changed[0] = m->floppy.changed[2] = 1;
    const uint8_t both = uint8_t(MOTOR_OFF | HEAD0 | (sel(0) & sel(2)) | 0x01);
    step_pulse(m, both);
    EXPECT_EQ(m->floppy.cylinder[0], 79);
    EXPECT_EQ(m->floppy.cylinder[2], 1);
    EXPECT_EQ(m->floppy.changed[0], 0);
    EXPECT_EQ(m->floppy.changed[2], 1) << "DF2 is empty";

    // The lines are pin levels: turning port B into outputs that hold 0 selects every drive with
    // its motor on.
    m = fresh();
    mem_write8(m, 0xBFD100, 0x00);
    EXPECT_EQ(m->floppy.motor[3], 0) << "inputs float high";
    mem_write8(m, 0xBFD300, 0xFF);
    for (int n = 0; n < 4; n++) EXPECT_EQ(m->floppy.motor[n], 1) << n;
    // CIA-A's port B is the parallel port.
    m = fresh();
    mem_write8(m, 0xBFE301, 0xFF);
    mem_write8(m, 0xBFE101, 0x00);
    EXPECT_EQ(m->floppy.motor[0], 0);
}

TEST(DiskDrives, StatusLines) {
    struct StatusCase {
        const char *what;
        bool motor, disk, writable;
        uint8_t cylinder, changed, want;
    };
    const StatusCase cases[] = {
        {"motor off: identifies as ready; protected disk on cylinder 0", false, true, false, 0, 0, 0x04},
        {"motor on, empty", true, false, false, 5, 0, 0x3C},
        {"motor off, empty", false, false, false, 5, 0, 0x1C},
        {"motor on, writable disk changed, cylinder 0", true, true, true, 0, 1, 0x08},
        {"motor on, protected disk on cylinder 79", true, true, false, 79, 0, 0x14},
    };
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.what);
        Machine *m = fresh();
        if (c.disk) insert(m, 1, 3, c.writable);
        port_b(m, 0xFF);
        mem_write8(m, 0xBFD300, 0xFF);
        port_b(m, uint8_t((c.motor ? 0 : MOTOR_OFF) | sel(1) | 0x07));
        m->floppy.cylinder[1] = c.cylinder;
        m->floppy.changed[1] = c.changed;
        EXPECT_EQ(status_lines(m), c.want);
        port_b(m, MOTOR_OFF | NONE | 0x07);
        EXPECT_EQ(status_lines(m), 0x3C) << "nothing selected";
    }
    // Two drives selected pull the lines together.
    Machine *m = fresh();
    insert(m, 0, 0, true);
    port_b(m, 0xFF);
    mem_write8(m, 0xBFD300, 0xFF);
    port_b(m, uint8_t(sel(0) & sel(3)) | 0x07); // both motors on
    m->floppy.cylinder[0] = 4;
    m->floppy.changed[3] = 1;
    EXPECT_EQ(status_lines(m), 0x08) << "DF0 ready, DF3 at track 0 and changed";
}

TEST(DiskDrives, IndexPulseOncePerRevolution) {
    Machine *m = ready();
    mem_write8(m, 0xBFDD00, 0x90); // enable FLAG on CIA-B
    advance(m, DISK_REVOLUTION_TICKS - 1);
    EXPECT_EQ(mem_read8(m, 0xBFDD00), 0x00);
    advance(m, 1); // a revolution is exactly 3,125 lines
    EXPECT_EQ(m->paula.intreq & INT_EXTER, INT_EXTER);
    EXPECT_EQ(mem_read8(m, 0xBFDD00), 0x90);
    advance(m, DISK_REVOLUTION_TICKS);
    EXPECT_EQ(mem_read8(m, 0xBFDD00), 0x90);

    port_b(m, NONE | HEAD0 | 0x01); // deselected: the motor stays latched on, but no index reaches us
    advance(m, 2 * DISK_REVOLUTION_TICKS);
    EXPECT_EQ(mem_read8(m, 0xBFDD00), 0x00);
    port_b(m, MOTOR_OFF | NONE | HEAD0 | 0x01);
    port_b(m, MOTOR_OFF | sel(0) | HEAD0 | 0x01); // selected with the motor off
    advance(m, 2 * DISK_REVOLUTION_TICKS);
    EXPECT_EQ(mem_read8(m, 0xBFDD00), 0x00);
    port_b(m, MOTOR_OFF | NONE | HEAD0 | 0x01);
    port_b(m, sel(1) | HEAD0 | 0x01); // DF1: motor on, empty
    advance(m, 2 * DISK_REVOLUTION_TICKS);
    EXPECT_EQ(mem_read8(m, 0xBFDD00), 0x00);
}

TEST(DiskDma, TheMfmTrack) {
    Machine *m = ready(1, 1); // track 3
    std::vector<uint16_t> t = read_track(m);
    EXPECT_EQ(m->paula.intreq & INT_DSKBLK, INT_DSKBLK);
    EXPECT_EQ(m->paula.intreq & INT_DSKSYNC, 0) << "no WORDSYNC";
    EXPECT_EQ(m->floppy.dskpt, BUFFER + 2 * DISK_TRACK_WORDS);
    EXPECT_EQ(m->disk_access, 1u);
    EXPECT_EQ(m->floppy.dsklen, DISK_TRACK_WORDS);
    EXPECT_TRUE(logged("disk DMA: DF0=disk1 cylinder 1 head 1 +6250 words -> RAM 0x010000"));

    for (uint32_t s = 0; s < 11; s++) {
        SCOPED_TRACE(s);
        const uint16_t *w = &t[s * SECTOR_WORDS];
        EXPECT_EQ(w[1], 0xAAAA);
        EXPECT_EQ(w[2], 0x4489);
        EXPECT_EQ(w[3], 0x4489);
        expect_sector(decode_sector(w + 4), 3, s);
    }
    EXPECT_EQ(decode_sector(&t[10 * SECTOR_WORDS + 4]).header, 0xFF030A01u);
    for (uint32_t i = 11 * SECTOR_WORDS; i < DISK_TRACK_WORDS; i++) ASSERT_EQ(t[i] & 0x5555, 0) << i;

    // Every clock bit, across word boundaries and around the track, except in the sync words:
    // 1 exactly when the data bits on both sides are 0 (so a gap word after a 1 reads 0x2AAA).
    int gaps_after_one = 0;
    for (uint32_t i = 0; i < DISK_TRACK_WORDS; i++) {
        uint32_t prev = t[(i + DISK_TRACK_WORDS - 1) % DISK_TRACK_WORDS] & 1;
        if (t[i] == 0x2AAA) gaps_after_one++;
        if (sync_slot(i)) continue;
        for (int b = 7; b >= 0; b--) {
            uint32_t left = b == 7 ? prev : t[i] >> (2 * b + 2) & 1;
            uint32_t right = t[i] >> (2 * b) & 1;
            ASSERT_EQ(t[i] >> (2 * b + 1) & 1, !(left | right)) << "word " << i << " cell " << b;
        }
    }
    EXPECT_GT(gaps_after_one, 0);

    // A read longer than a revolution sees the track again.
    m->floppy.dskpt = BUFFER;
    std::vector<uint16_t> longer = read_track(m, DISK_TRACK_WORDS + 300);
    EXPECT_TRUE(std::equal(t.begin(), t.end(), longer.begin()));
    EXPECT_TRUE(std::equal(longer.begin() + DISK_TRACK_WORDS, longer.end(), t.begin()));
}

TEST(DiskDma, StartsAtTheRotationalPosition) {
    Machine *m = ready(0, 0);
    std::vector<uint16_t> t = read_track(m);
    struct At {
        uint64_t time;
        uint32_t first;
    };
    const At cases[] = {{227 * 1000 + 226, 1000}, {uint64_t(DISK_REVOLUTION_TICKS) * 7 + 227 * 6249, 6249}};
    for (const At &c : cases) {
        m->floppy.dskpt = BUFFER;
        m->cycles = c.time;
        start_read(m, 3);
        std::vector<uint16_t> w = chip_words(m, BUFFER, 3);
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(w[i], t[(c.first + i) % DISK_TRACK_WORDS]) << c.first;
    }
}

TEST(DiskDma, WordSyncStartsAfterTheFirstSyncWordMet) {
    Machine *m = ready(1, 40);
    std::vector<uint16_t> t = read_track(m);
    custom_write(m, 0x07E, 0x4489, 0);
    custom_write(m, 0x09E, 0x8400, 0);
    struct SyncCase {
        uint32_t position, start;
    };
    // From position 0 the first sync met is the first of the pair; from 3 the second; after it
    // the next sector's; near the end the search wraps to sector 0.
    const SyncCase cases[] = {{0, 3}, {3, 4}, {4, 547}, {6000, 3}};
    for (const SyncCase &c : cases) {
        SCOPED_TRACE(c.position);
        m->floppy.dskpt = BUFFER;
        m->paula.intreq = 0;
        m->cycles = uint64_t(c.position) * DISK_WORD_TICKS;
        start_read(m, 8);
        std::vector<uint16_t> w = chip_words(m, BUFFER, 8);
        EXPECT_TRUE(std::equal(w.begin(), w.end(), t.begin() + c.start));
        EXPECT_EQ(m->paula.intreq, INT_DSKSYNC | INT_DSKBLK);
    }

    // Two reads three sectors' time apart start three sectors apart (the first inside sector 1,
    // behind its sync words, so that the reads start with sectors 2 and 5).
    uint32_t firsts[2];
    for (int r = 0; r < 2; r++) {
        m->floppy.dskpt = BUFFER;
        m->cycles = 3ull * DISK_REVOLUTION_TICKS + (600 + uint64_t(r) * 3 * SECTOR_WORDS) * DISK_WORD_TICKS;
        start_read(m, 6000);
        std::vector<Sector> s = sectors_in(chip_words(m, BUFFER, 6000));
        ASSERT_GE(s.size(), 10u);
        firsts[r] = s[0].header >> 8 & 0xFF;
        for (size_t i = 0; i < s.size(); i++) expect_sector(s[i], 81, (firsts[r] + i) % 11);
    }
    EXPECT_EQ(firsts[0], 2u);
    EXPECT_EQ(firsts[1], 5u);
}

TEST(DiskDma, DsklenWritesAndPointers) {
    Machine *m = ready();
    m->cycles = 0;
    custom_write(m, 0x024, 0x800A, 0);
    EXPECT_EQ(m->floppy.dsklen, 0x800A);
    EXPECT_EQ(m->disk_access, 0u) << "one write with bit 15 starts nothing";
    custom_write(m, 0x024, 0x4000, 0);
    custom_write(m, 0x024, 0x800A, 0);
    EXPECT_EQ(m->disk_access, 0u) << "a write in between breaks the pair";
    custom_write(m, 0x024, 0x800A, 0);
    EXPECT_EQ(m->disk_access, 1u);
    EXPECT_EQ(m->floppy.dsklen, 0x000A);
    EXPECT_EQ(m->floppy.dskpt, BUFFER + 20);
    EXPECT_EQ(mem_chip16(m, BUFFER + 4), 0x4489);
    EXPECT_EQ(mem_chip16(m, BUFFER + 6), 0x4489);
    custom_write(m, 0x024, 0x800A, 0);
    EXPECT_EQ(m->disk_access, 1u) << "the stored DSKLEN lost bit 15";

    // A count of 0 moves nothing and still ends the block.
    m->paula.intreq = 0;
    start_read(m, 0);
    EXPECT_EQ(m->disk_access, 2u);
    EXPECT_EQ(m->paula.intreq, INT_DSKBLK);
    EXPECT_EQ(m->floppy.dskpt, BUFFER + 20);
    EXPECT_EQ(mem_chip16(m, BUFFER + 20), 0);

    // DSKPT is 21 bits and even, and the transfer wraps inside chip RAM.
    custom_write(m, 0x020, 0xFFFF, 0);
    custom_write(m, 0x022, 0xFFFF, 0);
    EXPECT_EQ(m->floppy.dskpt, 0x1FFFFEu);
    start_read(m, 2);
    EXPECT_EQ(mem_chip16(m, 0x1FFFFE), 0xAAAA);
    EXPECT_EQ(mem_chip16(m, 0x000000), 0xAAAA);
    EXPECT_EQ(m->floppy.dskpt, 0x000002u);
}

TEST(DiskDma, FastClearIsLoggedOnceAndReadAsMfm) {
    Machine *m = ready();
    custom_write(m, 0x09E, 0x0100, 0);
    start_read(m, 4);
    start_read(m, 4);
    EXPECT_EQ(m->disk_access, 2u);
    int count = 0;
    for (const std::string &line : log_lines) count += line == "disk DMA with ADKCON FAST clear; read as MFM";
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(m->fatal);
}

TEST(DiskDma, Refusals) {
    struct Refusal {
        const char *message;
        void (*setup)(Machine *m);
        uint16_t dsklen;
    };
    const Refusal cases[] = {
        {"hardware disk DMA write (DSKLEN 0xC00A) is not implemented", [](Machine *) {}, 0xC00A},
        {"disk DMA started with DMACON 0x0010: DMAEN or DSKEN off", [](Machine *m) { custom_write(m, 0x096, 0x0200, 0); }, 0x800A},
        {"disk DMA started with DMACON 0x0200: DMAEN or DSKEN off", [](Machine *m) { custom_write(m, 0x096, 0x0010, 0); }, 0x800A},
        {"disk DMA with 0 drives selected", [](Machine *m) { port_b(m, NONE | 0x07); }, 0x800A},
        {"disk DMA with 2 drives selected",
         [](Machine *m) {
             insert(m, 1, 1);
             port_b(m, uint8_t(sel(0) & sel(1)) | 0x07);
         },
         0x800A},
        {"disk DMA from DF1, which is empty",
         [](Machine *m) {
             port_b(m, NONE | 0x07);
             port_b(m, sel(1) | 0x07);
         },
         0x800A},
        {"disk DMA from DF0 with its motor off",
         [](Machine *m) {
             port_b(m, MOTOR_OFF | NONE | 0x07);
             port_b(m, MOTOR_OFF | sel(0) | 0x07);
         },
         0x800A},
        {"disk DMA: DF0 track 0 holds no sync word 0x1234",
         [](Machine *m) {
             custom_write(m, 0x07E, 0x1234, 0);
             custom_write(m, 0x09E, 0x8400, 0);
         },
         0x800A},
    };
    for (const Refusal &r : cases) {
        SCOPED_TRACE(r.message);
        Machine *m = ready();
        r.setup(m);
        custom_write(m, 0x024, r.dsklen, 0);
        custom_write(m, 0x024, r.dsklen, 0);
        EXPECT_TRUE(m->fatal);
        EXPECT_STREQ(m->fatal_text, r.message);
        EXPECT_EQ(m->paula.intreq & (INT_DSKBLK | INT_DSKSYNC), 0);
        EXPECT_EQ(m->disk_access, 0u);
        EXPECT_EQ(mem_chip16(m, BUFFER), 0);
    }
}

struct LoaderCase {
    uint16_t cylinder, head, track;
};

TEST(DiskPrograms, RawTrackLoader) {
    const LoaderCase cases[] = {{40, 1, 81}, {40, 0, 80}, {79, 1, 159}, {0, 0, 0}};
    for (const LoaderCase &c : cases) {
        SCOPED_TRACE(c.track);
        Machine *m = boot_program("loader");
        insert(m, 0, 0);
        m->floppy.cylinder[0] = 5; // the loader finds cylinder 0 by /TK0
        mem_write16(m, 0x200, c.cylinder);
        mem_write16(m, 0x202, c.head);
        mem_write16(m, 0x204, 6200);
        mem_write16(m, 0x206, 0x1500); // MFMPREC, WORDSYNC, FAST
        for (int f = 0; f < 5 && !mem_read32(m, 0x214); f++) run_frames(m, 1);
        ASSERT_FALSE(m->fatal) << m->fatal_text;
        ASSERT_EQ(mem_read32(m, 0x214), 1u);
        EXPECT_EQ(mem_read32(m, 0x218), 5u);
        EXPECT_EQ(m->floppy.cylinder[0], c.cylinder);
        EXPECT_EQ(mem_read16(m, 0x212) & (INT_DSKSYNC | INT_DSKBLK), INT_DSKSYNC | INT_DSKBLK);
        EXPECT_EQ(m->paula.intreq & (INT_DSKSYNC | INT_DSKBLK), 0);
        char line[128];
        std::snprintf(line, sizeof line, "disk DMA: DF0=disk1 cylinder %d head %d +6200 words -> RAM 0x010000",
                      c.cylinder, c.head);
        EXPECT_TRUE(logged(line)) << line;

        std::vector<uint16_t> words = chip_words(m, BUFFER, 6200);
        EXPECT_NE(words[0], 0xAAAA) << "the transfer starts behind a sync word";
        std::vector<Sector> s = sectors_in(words);
        ASSERT_GE(s.size(), 10u);
        uint32_t first = s[0].header >> 8 & 0xFF;
        for (size_t i = 0; i < s.size(); i++) expect_sector(s[i], c.track, uint32_t((first + i) % 11));
    }
}

} // namespace
