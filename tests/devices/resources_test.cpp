// resources_test.cpp - the CIA, potgo and disk resources and utility.library on a booted test disk
// (programs/res.c): a game's own handler on CIA-B timer A, the bits the system holds, AbleICR and
// SetICR; the POTGO bits; the DiscResource; tag lists, arithmetic and strings; and the calls that
// stop the machine.
#include "devices_test.h"

// The program's six lines are checked first. The machine's state is read afterwards, so it shows
// what the script left behind once it had run to its end.
TEST(CiaResources, GameHandlerOnCiabTimerA) {
    std::vector<std::string> lines = run_script("res cia\n");
    // Stops the test here on a wrong count, because the lines are indexed up to 5 below.
    ASSERT_EQ(lines.size(), 6u) << log_text();
    char timer_interrupt[64];
    std::snprintf(timer_interrupt, sizeof timer_interrupt, "ciaa bit 0: held by timer.device at %x",
                  HLE_CIAA_BASE + 34);
    EXPECT_EQ(lines[0], timer_interrupt);
    EXPECT_EQ(lines[1], "ciab bit 0: 0, then held by counter");

    unsigned long counted = 0, elapsed = 0, latch = 0;
    ASSERT_EQ(std::sscanf(lines[2].c_str(), "timer: %lu interrupts in %lu E ticks of %lu", &counted, &elapsed, &latch), 3)
        << lines[2];
    // Delay(50) can begin just before a vertical blank and lose nearly a whole frame, so only 49
    // full frames are certain: 49 * 14210 = 696,290 ticks.
    EXPECT_GE(elapsed, 49u * 14210) << "Delay(50) from within a frame";
    // The counter underflows once per latch period, so elapsed / latch is the expected count. The
    // measured span may start and end inside a period, hence the tolerance of one.
    EXPECT_NEAR(double(counted), double(elapsed) / double(latch), 1.0) << "one call per underflow";

    EXPECT_EQ(lines[3], "removed: a stranger's leaves 5, the holder's 4");
    EXPECT_EQ(lines[4], "ableicr: 4 c 4"); // AbleICR(0) only reads
    EXPECT_EQ(lines[5], "seticr bit 3: 0 8 8 0"); // SetICR(0) only reads
    const Machine *m = &system_machine;
    // Vector 0 belongs to ICR bit 0, timer A; zero means no handler is left on it.
    EXPECT_EQ(m->hle.cia_vectors[CIA_B][0], 0u);
    EXPECT_EQ(m->cia_b.icr_mask, 0x04);
    EXPECT_EQ(m->cia_b.icr_status & 0x08, 0);
}

TEST(PotgoResource, BitsAndWrites) {
    EXPECT_EQ(run_script("res potgo\n"), std::vector<std::string>{"potgo: c000 100 4001"}) << log_text();
    const Machine *m = &system_machine;
    // 0xC101 is the union of the three printed masks: c000, 100 and 4001.
    EXPECT_EQ(m->hle.potgo_allocated, 0xC101);
    EXPECT_EQ(m->hle.potgo_value, 0x0C00);
    EXPECT_EQ(m->paula.potgo, 0x0C00) << "written to POTGO";
}

TEST(DiskResource, PresentWithEveryUnitTaken) {
    EXPECT_EQ(run_script("res disk\n"),
              std::vector<std::string>{"disk: flags f, exec 1, ciab 1, units 0 0 0 0, nobody waiting 1"})
        << log_text();
}

TEST(UtilityLibrary, TagsArithmeticAndStrings) {
    // Quotients truncate towards zero and the remainder takes the dividend's sign: -7 = -3 * 2 -
    // 1. A string comparison yields the difference of the first unequal folded characters, so "ab"
    // against "A" gives 'b' - 0 = 98.
    std::vector<std::string> expected = {
        "ignore: 80000001=11, then 0",
        "skip: 80000003=2 80000004=3, then 0", // TAG_SKIP passes one, TAG_MORE goes on elsewhere
        "none:, then 0",
        "sdivmod -7 2: -3 -1",
        "sdivmod 7 -2: -3 1",
        "sdivmod -2147483648 -1: -2147483648 0",
        "udivmod ffffffff 10: fffffff 15",
        "mult: -21 10000",
        "Hello hELLO -1: 0",
        "abc ABD -1: -1",
        "b A -1: 1",
        "ab A -1: 98",
        "HelloX helloY 5: 0",
        "abc abd 0: 0",
        "abc ABD 3: -1",
        "[ { -1: -32", // only A-Z fold
        "case: A{Z e1 z@a",
    };
    EXPECT_EQ(run_script("res utility\n"), expected) << log_text();
}

TEST(ResourcesAndUtility, RefusedCallsStopTheMachine) {
    struct Case {
        const char *script, *stop;
        bool caller_follows; // the message goes on with the caller's address
    } cases[] = {
        {"res icr5\n", "ciab.resource: ICR bit 5 does not exist", false},
        {"res remicr7\n", "ciaa.resource: ICR bit 7 does not exist", false},
        {"res sdiv0\n", "utility.library: division by zero (LVO -150)", false},
        {"res udiv0\n", "utility.library: division by zero (LVO -156)", false},
        {"res tagloop\n", "", false},
        {"res diskcall\n", "disk.resource LVO -6 (0x006) is not implemented, called from 0x", true},
        {"res findtag\n", "utility.library LVO -30 (0x01E) is not implemented, called from 0x", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        std::string stop = stop_of(c.script), expected = c.stop;
        unsigned list = 0;
        // Only a program that prints its list's address gets here. That address is known only at
        // run time, so the expected message is built from it and replaces the table's empty text.
        if (std::sscanf(printed_line("list ").c_str(), "list %x", &list) == 1) {
            char text[128];
            std::snprintf(text, sizeof text, "utility.library NextTagItem: the tag list at 0x%06X has no end", list);
            expected = text;
        }
        // The caller's address varies with where the program is loaded, so only the start of the
        // message is compared.
        if (c.caller_follows)
            EXPECT_EQ(stop.rfind(expected, 0), 0u) << stop;
        else
            EXPECT_EQ(stop, expected) << log_text();
    }
}
