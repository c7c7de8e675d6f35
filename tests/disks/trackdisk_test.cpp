// trackdisk_test.cpp - trackdisk.device as a 68k program (programs/td.s) meets it on a fresh system:
// the ends of the disk, the load log, the motor, write protection, an empty drive, ETD_READ across
// a disk swap that the host makes while the program waits, BeginIO's replies, and the requests
// that stop the machine.
#include <gtest/gtest.h>

#include <string>

#include "disk_image.h"
#include "hle.h"

namespace {

constexpr uint32_t SELECT = 0x5F0, PHASE = 0x5F4, DONE = 0x5F8, RESULTS = 0x600;

Machine machine;
std::vector<std::string> log_lines;
Bytes df0, df1_image, df1_copy;

void collect(const char *text) { log_lines.emplace_back(text); }
uint32_t r32(uint32_t a) { return mem_read32(&machine, a); }
uint32_t result(uint32_t offset) { return r32(RESULTS + offset); }

bool logged(const std::string &text) {
    for (const std::string &line : log_lines)
        if (line == text) return true;
    return false;
}

// DF0 holds a write-protected disk, DF1 one with a writable copy, DF2 nothing; the program runs
// at 0x1000 in user mode as the boot leaves it.
Machine *start(uint32_t select) {
    Machine *m = amiga_init(&machine);
    m->log_fn = collect;
    log_lines.clear();
    df0 = disk_image("Bolt1", 0);
    for (size_t i = 0; i < 512; i++) df0[1024 + i] = uint8_t(i * 7);
    df0[DISK_BYTES - 1] = 0x5A;
    df1_image = disk_image("Bolt2", 0);
    df1_copy = df1_image;
    amiga_attach(m, 0, df0.data(), nullptr);
    amiga_attach(m, 1, df1_image.data(), df1_copy.data());
    amiga_insert(m, 0, 0);
    amiga_insert(m, 1, 1);
    interp_init(m);
    hle_build(m);
    m->paula.intena = 0x602C;
    Bytes program = read_file(PROGRAM);
    EXPECT_FALSE(program.empty()) << PROGRAM;
    std::memcpy(m->chip + 0x1000, program.data(), program.size());
    mem_write32(m, SELECT, select);
    m->cpu.a[7] = HLE_BOOT_STACK;
    m->cpu.sp_other = HLE_SYS_STACK_UPPER;
    m->cpu.pc = 0x1000;
    return m;
}

bool run_until(Machine *m, uint32_t address, uint32_t value) {
    for (int i = 0; i < 30 && !m->fatal && r32(address) != value; i++) amiga_run_frame(m);
    return r32(address) == value;
}

} // namespace

TEST(Trackdisk, EdgeCasesFromAProgram) {
    Machine *m = start(0);
    ASSERT_TRUE(run_until(m, PHASE, 1)) << m->fatal_text;
    EXPECT_EQ(m->load_reads, 4u); // the two failed reads are not counted ...
    EXPECT_EQ(m->load_count, 3u); // ... and the load made twice is one record
    EXPECT_EQ(m->floppy.cylinder[0], 5);

    // The swap: DF0 now holds DF1's disk; CMD_UPDATE must mark it written again.
    m->booted = 1;
    m->roles[1].dirty = 0;
    amiga_insert(m, 0, 1);
    mem_write32(m, PHASE, 2);
    ASSERT_TRUE(run_until(m, DONE, 0xD0E)) << m->fatal_text;

    const uint32_t buffer = result(228);
    struct Expected {
        uint32_t offset, error, actual;
        const char *what;
    };
    const Expected expected[] = {
        {8, 0, 1, "1 byte at 901,119"},
        {20, 20, 0, "2 bytes at 901,119"},
        {28, 20, 0, "1 byte at 901,121"},
        {36, 0, 512, "a sector"},
        {44, 0, 0, "TD_MOTOR on: it was off"},
        {52, 0, 1, "TD_MOTOR off: it was on"},
        {60, 0, 1, "TD_PROTSTATUS without a writable copy"},
        {68, 28, 0, "CMD_WRITE without a writable copy"},
        {76, 0, 1, "TD_GETDRIVETYPE"},
        {84, 0, 160, "TD_GETNUMTRACKS"},
        {92, 0, 0, "TD_CHANGESTATE with a disk"},
        {100, 0, 0, "TD_ADDCHANGEINT"},
        {108, 0, 0, "TD_PROTSTATUS with a writable copy"},
        {116, 0, 512, "CMD_WRITE"},
        {124, 20, 0, "TD_FORMAT past the end"},
        {132, 29, 0, "CMD_READ from an empty drive"},
        {140, 0, 0, "TD_CHANGENUM of an empty drive"},
        {148, 0, 1, "TD_CHANGESTATE of an empty drive"},
        {156, 29, 0, "TD_MOTOR on an empty drive"},
        {168, 29, 0, "ETD_READ with the count from before the swap"},
        {176, 0, 1, "TD_CHANGENUM after the swap"},
        {184, 0, 512, "ETD_READ with the new count"},
    };
    for (const Expected &e : expected) {
        EXPECT_EQ(result(e.offset), e.error) << e.what;
        EXPECT_EQ(result(e.offset + 4), e.actual) << e.what;
    }
    EXPECT_EQ(result(0), 0u) << "OpenDevice";
    EXPECT_EQ(result(16), 0x5Au) << "the last byte of the disk";
    EXPECT_EQ(result(164), 0u) << "DF0's change count before the swap";
    EXPECT_EQ(result(192), 0x444F5300u) << "ETD_READ read the new disk";
    EXPECT_EQ(r32(0xC02A80 + 60), 1u) << "tdu_Counter follows the swap";

    // BeginIO: a quick request stays as it was; the other is replied to its port; AbortIO gives 0.
    EXPECT_EQ(result(200), NT_MESSAGE);
    EXPECT_EQ(result(204), 0u);
    EXPECT_EQ(result(208), NT_REPLYMSG);
    EXPECT_EQ(result(212), result(216));
    EXPECT_EQ(result(220), 0u);
    EXPECT_EQ(m->hle.lvo_calls[2][30 / 6], 2u);
    EXPECT_EQ(m->hle.lvo_calls[2][36 / 6], 1u);

    // The write reached DF1's copy only, and marked it.
    EXPECT_TRUE(std::equal(df1_copy.begin() + 2048, df1_copy.begin() + 2560, df0.begin() + 1024));
    EXPECT_EQ(df1_image, disk_image("Bolt2", 0));
    EXPECT_EQ(m->roles[1].dirty, 1);
    EXPECT_EQ(m->load_reads, 5u);
    EXPECT_EQ(m->load_count, 4u);

    char line[96];
    std::snprintf(line, sizeof line, "load 1: DF0=disk1 ADF 0x0DBFFF +0x00001 -> RAM 0x%06X", buffer);
    EXPECT_TRUE(logged(line)) << line;
    std::snprintf(line, sizeof line, "load 5: DF0=disk2 ADF 0x000000 +0x00200 -> RAM 0x%06X", buffer);
    EXPECT_TRUE(logged(line)) << line;
    EXPECT_TRUE(logged("TD_ADDCHANGEINT stored but never fired"));
}

TEST(Trackdisk, RequestsThatStopTheMachine) {
    struct Case {
        uint32_t select;
        const char *start, *end;
    } cases[] = {
        {1, "trackdisk command 1 (0x0001) is not implemented", ""},
        {2, "trackdisk: IORequest 0x", " names unit 0x001234, which is not a drive"},
    };
    for (const Case &c : cases) {
        Machine *m = start(c.select);
        run_until(m, DONE, 0xD0E);
        std::string text = m->fatal_text;
        EXPECT_TRUE(m->fatal);
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
        EXPECT_TRUE(text.size() >= std::strlen(c.end) && text.compare(text.size() - std::strlen(c.end), std::string::npos, c.end) == 0)
            << text;
    }
}
