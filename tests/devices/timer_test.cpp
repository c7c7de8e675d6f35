// timer_test.cpp - timer.device on a booted test disk (programs/timer.c): requests of every unit
// replied at the first vertical blank at or after their time, a one-second request followed frame
// by frame, AbortIO, the system time, the time arithmetic and ReadEClock, and the requests that
// stop the machine.
#include "devices_test.h"

namespace {

constexpr uint32_t ECLOCK_HZ = 709379;

} // namespace

TEST(TimerDevice, EveryUnitRepliesAtTheFirstFrameAfterItsTime) {
    struct Case {
        const char *name;
        uint32_t eclocks; // the time asked for, in E-clock ticks
    } cases[] = {
        {"microhz 1us", 0},
        {"vblank 0.1s", ECLOCK_HZ / 10},
        {"microhz 1.1s in microseconds", ECLOCK_HZ * 11 / 10},
        {"eclock 70938", 70938},
        {"waiteclock ahead 35469", 35469},
        {"waiteclock past", 0},
        {"waituntil past", 0},
        {"waituntil ahead 0.2s", ECLOCK_HZ / 5},
    };
    std::vector<std::string> lines = run_script("timer units\n");
    ASSERT_EQ(lines.size(), sizeof cases / sizeof *cases) << log_text();
    for (size_t i = 0; i < lines.size(); i++) {
        SCOPED_TRACE(lines[i]);
        const Case &c = cases[i];
        std::string prefix = std::string(c.name) + ": at once ";
        ASSERT_EQ(lines[i].rfind(prefix, 0), 0u);
        int at_once = -1, error = -1;
        unsigned long elapsed = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str() + prefix.size(), "%d, elapsed %lu, error %d", &at_once, &elapsed, &error), 3);
        EXPECT_EQ(at_once, 0) << "even a time already past waits for the next vertical blank";
        EXPECT_EQ(error, 0);
        // Not before its time (less the few ticks between reading the clock and sending), and no
        // later than the vertical blank after it (plus the moments until the program reads the
        // clock again).
        EXPECT_GE(elapsed + 50, c.eclocks);
        EXPECT_LE(elapsed, c.eclocks + FRAME_ECLOCKS + 300);
    }
}

TEST(TimerDevice, OneSecondRequestThroughBeginIO) {
    Machine *m = boot_disk(DEVICES_DISK, "timer second\n");
    ASSERT_TRUE(run_until(m, [] { return !printed_line("request ").empty(); })) << m->fatal_text << log_text();
    unsigned request = 0;
    ASSERT_EQ(std::sscanf(printed_line("request ").c_str(), "request %x", &request), 1);
    ASSERT_EQ(m->hle.timer_count, 1u);
    ASSERT_EQ(m->hle.timer_requests[0], request);
    const uint64_t due = m->hle.timer_due[0];

    // The frame run that replies it starts at the first vertical blank at or after the due time
    // (give or take the moments the vertical-blank server takes to run).
    uint64_t blank = 0;
    for (int frame = 0; frame < 60 && mem_read8(m, request + LN_TYPE) != NT_REPLYMSG; frame++) {
        blank = m->cycles - m->cycles % SCHED_FRAME_TICKS;
        amiga_run_frame(m);
    }
    ASSERT_EQ(mem_read8(m, request + LN_TYPE), NT_REPLYMSG) << m->fatal_text;
    EXPECT_GT(due, blank - SCHED_FRAME_TICKS);
    EXPECT_LE(due, blank + 1000);

    run_until(m, [] { return false; });
    EXPECT_STREQ(m->fatal_text, SCRIPT_END) << log_text();
    unsigned long elapsed = 0;
    ASSERT_EQ(std::sscanf(printed_line("replied ").c_str(), "replied 0, elapsed %lu", &elapsed), 1) << log_text();
    EXPECT_GE(elapsed, ECLOCK_HZ);
    EXPECT_LE(elapsed, ECLOCK_HZ + FRAME_ECLOCKS + 300);
    EXPECT_EQ(m->hle.timer_count, 0u);
}

TEST(TimerDevice, AbortIO) {
    std::vector<std::string> expected = {
        "aborted: error -2, type 7, replied 1",
        "again: replied 0, waitio -2", // a request no longer queued is left alone
        "second: error 0, in its frame 1", // the last of the queue moved into the aborted one's place
        "third: waitio -2",
    };
    EXPECT_EQ(run_script("timer abort\n"), expected) << log_text();
    EXPECT_EQ(system_machine.hle.timer_count, 0u);
}

TEST(TimerDevice, SystemTime) {
    std::vector<std::string> lines = run_script("timer systime\n");
    ASSERT_EQ(lines.size(), 1u) << log_text();
    unsigned long secs = 0, micro = 0, fn_secs = 0, fn_micro = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "getsystime: error 0, quick 1, %lu.%lu, function %lu.%lu", &secs, &micro,
                          &fn_secs, &fn_micro),
              4)
        << lines[0];
    EXPECT_EQ(fn_secs, secs);
    EXPECT_EQ(fn_micro, micro);
    EXPECT_EQ(micro % 20000, 0u) << "the system time moves a frame at a time";
    uint32_t now_secs, now_micro;
    hle_dos_time(&system_machine, &now_secs, &now_micro);
    EXPECT_LE(now_secs - secs, 1u) << "dos's clock a few frames later";
}

TEST(TimerDevice, TimeArithmeticAndEClock) {
    std::vector<std::string> expected = {
        "1.500000 + 2.600000 = 4 100000",
        "0.999999 + 0.000001 = 1 0",
        "5.100000 - 2.600000 = 2 500000",
        "1.000000 - 2.500000 = -1 -500000", // not normalised
        "1.000000 ? 0.999999 = -1",
        "0.000005 ? 0.000005 = 0",
        "0.000005 ? 0.000006 = 1",
        "2147483648.000000 ? 1.000000 = -1", // seconds compare unsigned
        "readeclock: 709379 a second, hi 0, Delay(2) 1", // between one and two frames
    };
    EXPECT_EQ(run_script("timer functions\n"), expected) << log_text();
}

TEST(TimerDevice, RefusedRequestsStopTheMachine) {
    struct Case {
        const char *script, *stop;
    } cases[] = {
        {"timer limit\n", "timer.device: more than 16 requests are queued"},
        {"timer setsystime\n", "timer.device command 11 is not implemented"},
        {"timer unit5\n", "OpenDevice(\"timer.device\", unit 5) is not implemented"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(stop_of(c.script), c.stop) << log_text();
        if (std::string(c.script) == "timer limit\n") {
            EXPECT_TRUE(printed("queued 16")) << "sixteen requests wait";
        }
    }
}
