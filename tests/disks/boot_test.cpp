// boot_test.cpp - boot, reset and the drives: DF0's boot block (programs/boot.s on a disk built by
// mkadf) read and started, its trackdisk loads and its return into its own code, a boot block
// that fails, the disk-change signals of insertions before and after boot, and the reset.
#include <gtest/gtest.h>

#include <string>

#include "disk_image.h"
#include "hle.h"

namespace {

constexpr uint32_t MARK = 0x5F8, BUFFER = 0x5FC;
constexpr uint32_t BOOT = 0x1558, REQUEST = 0xC014E2;

Machine machine;
std::vector<std::string> log_lines;
Bytes boot_disk, spare_disk;

void collect(const char *text) { log_lines.emplace_back(text); }
uint32_t r32(uint32_t a) { return mem_read32(&machine, a); }

// A machine with the boot disk as role 0 in DF0 and a spare disk as role 2, not booted yet.
Machine *fresh(const char *disk = BOOT_DISK) {
    Machine *m = amiga_init(&machine);
    m->log_fn = collect;
    log_lines.clear();
    boot_disk = read_file(disk);
    EXPECT_EQ(boot_disk.size(), DISK_BYTES) << disk;
    spare_disk = disk_image("Bolt3", 0);
    amiga_attach(m, 0, boot_disk.data(), nullptr);
    amiga_attach(m, 2, spare_disk.data(), nullptr);
    amiga_insert(m, 0, 0);
    return m;
}

void run_frames(Machine *m, int frames) {
    for (int i = 0; i < frames && !m->fatal; i++) amiga_run_frame(m);
}

} // namespace

TEST(Boot, StartsTheBootBlockOfDf0) {
    Machine *m = fresh();
    ASSERT_EQ(amiga_boot(m), 0) << m->fatal_text;
    const Cpu &c = m->cpu;
    EXPECT_EQ(c.pc, 0x1564u);
    EXPECT_EQ(c.a[7], 0xC014B2u);
    EXPECT_EQ(r32(0xC014B2), 0xF0F400u);
    EXPECT_EQ(c.sp_other, 0xC80000u);
    EXPECT_EQ(c.a[1], REQUEST);
    EXPECT_EQ(c.a[6], 0xC0032Au);
    EXPECT_EQ(c.sr, 0);
    EXPECT_EQ(c.z, 1);
    EXPECT_TRUE(std::equal(boot_disk.begin(), boot_disk.begin() + 1024, m->chip + BOOT));
    EXPECT_TRUE(m->booted);

    // The boot block's read is the load log's first record and the request looks completed.
    EXPECT_EQ(m->load_count, 1u);
    EXPECT_EQ(m->load_reads, 1u);
    EXPECT_EQ(m->disk_access, 1u);
    LoadRecord first{};
    const uint32_t fields[3] = {0, 1024, BOOT}; // offset, length, destination
    std::memcpy(first.bytes + 4, fields, sizeof fields);
    EXPECT_EQ(std::memcmp(&m->loads[0], &first, sizeof first), 0);
    EXPECT_EQ(mem_read16(m, REQUEST + IO_COMMAND), 2);
    EXPECT_EQ(r32(REQUEST + IO_ACTUAL), 1024u);
    EXPECT_EQ(r32(REQUEST + IO_LENGTH), 1024u);
    EXPECT_EQ(r32(REQUEST + IO_DATA), BOOT);
    EXPECT_EQ(r32(REQUEST + IO_OFFSET), 0u);

    // The chips and CIAs as the boot strap leaves them.
    EXPECT_EQ(m->paula.dmacon, 0x02D0);
    EXPECT_EQ(m->paula.intena, 0x602C);
    EXPECT_EQ(m->paula.intreq, 0x1000);
    EXPECT_EQ(m->cia_a.tod, 100u);
    EXPECT_EQ(m->cia_a.tb, 0x02CB);
    EXPECT_EQ(m->cia_a.icr_mask, 0x0A); // timer B and the serial port
    EXPECT_EQ(m->cia_b.tod, 107u);
    EXPECT_EQ(m->cia_b.icr_status, 0x10);
    EXPECT_EQ(m->cia_b.icr_mask, 0x04); // the alarm

    // The boot block loads through trackdisk, returns D0 = 0 and goes on at A0, in its own code,
    // in user mode with the picture on.
    run_frames(m, 5);
    ASSERT_FALSE(m->fatal) << m->fatal_text;
    EXPECT_EQ(r32(MARK), 0xB007u);
    EXPECT_GE(c.pc, BOOT + 12);
    EXPECT_LT(c.pc, BOOT + 1024);
    EXPECT_EQ(c.sr & 0x2000, 0);
    EXPECT_TRUE(m->paula.dmacon & 0x0100);
    EXPECT_EQ(m->load_reads, 4u);
    EXPECT_EQ(m->load_count, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(m->chip + r32(BUFFER) + 433), 5), "Bolt1");
    EXPECT_EQ(r32(0x400 + 16), BOOT) << "the boot block's memory is the chip list's first chunk";
    EXPECT_EQ(log_lines.front(), "load 1: DF0=disk1 ADF 0x000000 +0x00400 -> RAM 0x001558");
}

TEST(Boot, ABootBlockPollingTheCiasSeesEveryUnderflowAndNoStrayInterrupt) {
    constexpr uint32_t RESULTS = 0x600;
    Machine *m = fresh(CIA_DISK);
    ASSERT_EQ(amiga_boot(m), 0) << m->fatal_text;
    for (int i = 0; i < 100 && !m->fatal && r32(RESULTS + 12) != 0xD0E; i++) amiga_run_frame(m);
    ASSERT_EQ(r32(RESULTS + 12), 0xD0Eu) << m->fatal_text;
    EXPECT_EQ(r32(RESULTS), 20u) << "before the return";
    EXPECT_EQ(r32(RESULTS + 4), 20u) << "after it";
    EXPECT_EQ(r32(RESULTS + 8), 0u) << "level-6 interrupts";
    EXPECT_EQ(m->cia_a.icr_mask, 0x0A);
    EXPECT_EQ(m->cia_b.icr_mask, 0x04);
}

TEST(Boot, FailsWithoutADiskOrWithANonZeroD0) {
    Machine *m = amiga_init(&machine);
    EXPECT_EQ(amiga_boot(m), -1);
    EXPECT_STREQ(m->fatal_text, "DF0 is empty: nothing to boot");

    m = fresh(FAIL_DISK);
    ASSERT_EQ(amiga_boot(m), 0);
    run_frames(m, 5);
    EXPECT_STREQ(m->fatal_text, "bootblock returned d0 = 0xFFFFFFFF");
}

TEST(Drives, ChangesSignalledOnlyAfterBoot) {
    Machine *m = fresh();
    amiga_insert(m, 1, 2);
    EXPECT_EQ(m->drive_role[1], 2);
    EXPECT_EQ(m->floppy.changed[1], 0);
    EXPECT_EQ(m->hle.td_changes[1], 0u);
    ASSERT_EQ(amiga_boot(m), 0);
    amiga_insert(m, 1, 2);
    EXPECT_EQ(m->floppy.changed[1], 1);
    EXPECT_EQ(m->hle.td_changes[1], 1u);
    EXPECT_EQ(r32(0xC02AC0 + 60), 1u);
    amiga_insert(m, 1, -1);
    EXPECT_EQ(m->drive_role[1], -1);
    EXPECT_EQ(m->hle.td_changes[1], 2u);
    EXPECT_EQ(r32(0xC02AC0 + 60), 2u);
}

TEST(Drives, BadDrivesAndRolesStopTheMachine) {
    struct Case {
        int drive, role;
        const char *message;
    } cases[] = {
        {4, 0, "DF4: the machine has 4 drives"},
        {-1, 0, "DF-1: the machine has 4 drives"},
        {0, 5, "DF0: role 5 has no image"},
        {1, 3, "DF1: role 3 has no image"}, // a role of the game, but nothing attached
        {0, -2, "DF0: role -2 has no image"},
    };
    for (const Case &c : cases) {
        Machine *m = fresh();
        amiga_insert(m, c.drive, c.role);
        EXPECT_STREQ(m->fatal_text, c.message);
    }
    Machine *m = fresh();
    EXPECT_EQ(amiga_attach(m, 8, spare_disk.data(), nullptr), nullptr);
    EXPECT_STREQ(m->fatal_text, "role 8: the runtime holds 8 roles");
}

TEST(Reset, KeepsDrivesAndCallCountsAndBootsAgain) {
    Machine *m = fresh();
    amiga_insert(m, 2, 2);
    ASSERT_EQ(amiga_boot(m), 0);
    run_frames(m, 5);
    ASSERT_EQ(r32(MARK), 0xB007u);
    uint32_t calls[HLE_LIBS_COUNTED][HLE_LVO_SLOTS];
    std::memcpy(calls, m->hle.lvo_calls, sizeof calls);
    EXPECT_EQ(calls[0][456 / 6], 2u); // DoIO

    ASSERT_EQ(amiga_reset(m), 0) << m->fatal_text;
    EXPECT_EQ(std::memcmp(calls, m->hle.lvo_calls, sizeof calls), 0);
    EXPECT_EQ(m->drive_role[0], 0);
    EXPECT_EQ(m->drive_role[1], -1);
    EXPECT_EQ(m->drive_role[2], 2);
    EXPECT_EQ(m->hle.td_changes[2], 1u); // reinserted on a booted machine
    EXPECT_EQ(m->floppy.changed[0], 1);
    EXPECT_EQ(m->cpu.pc, 0x1564u);
    EXPECT_EQ(m->frame_count, 0u);
    EXPECT_EQ(m->load_count, 1u);
    EXPECT_EQ(r32(MARK), 0u);
    run_frames(m, 5);
    EXPECT_EQ(r32(MARK), 0xB007u);
}
