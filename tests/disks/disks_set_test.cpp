// disks_set_test.cpp - the disk layer with the test game of set_game.cpp: known dumps of every
// kind, grades, set tags before and while the machine runs, the writable save disk and imports
// into it (and both on a full disk), the menu's drive choices, and remembered paths.
#include <gtest/gtest.h>

#include "amiga.h"
#include "disk_image.h"
#include "disks.h"
#include "game.h"
#include "image.h"
#include "settings.h"

namespace {

// Each test feeds generated images to the disk layer and compares the callback's reports, the role
// table and the machine with what the rules demand. An image goes through an offer or an open into
// sdl_roles, attaching hands its buffers to the machine, and inserting puts roles into drives. The
// fixture gives every test an empty preference folder and a newly set up layer. The machine is one
// object shared by the tests, so the fixture initialises it again before each of them.
Machine machine;

class SetGame : public ::testing::Test {
  protected:
    TempFolder dir, pref;
    // The preference folder is new, so sdl_settings_load finds no file and still returns 0; from
    // then on saves go to that path. Both message lists are cleared because they outlive a test.
    void SetUp() override {
        reports.clear();
        sink_lines.clear();
        ASSERT_EQ(sdl_disks_init(pref.path.c_str()), 0);
        ASSERT_EQ(sdl_settings_load((pref / "settings.ini").c_str()), 0);
        amiga_init(&machine);
    }
    void TearDown() override { sdl_disks_quit(); }

    std::string image(const std::string &name, const char *volume, uint8_t tag) {
        write_file(dir / name, disk_image(volume, tag));
        return dir / name;
    }
    int offer(const std::string &path, int mode = SDL_OFFER_GIVEN) {
        return sdl_disks_offer(path.c_str(), mode, collect_report);
    }
    // Attaches what is there, fills the drives and calls the machine booted.
    void boot() {
        // Attaching comes first so that the roles have their data when amiga_insert names them.
        // The booted flag is set last; until then sdl_disks_insert ignores drive choices.
        sdl_disks_attach(&machine, collect_line);
        const int32_t *drives = sdl_disks_boot_drives();
        for (int d = 0; d < 2; d++) amiga_insert(&machine, d, drives[d]);
        machine.booted = 1;
    }
};

} // namespace

// Tag 6 proves the order: its volume "Test1" would satisfy the recogniser of role 0, yet the dump
// list puts it in role 1. A nullptr in the table demands a null pointer, since EXPECT_STREQ tells
// null from an empty string.
TEST_F(SetGame, KnownDumpsBeforeRecognisers) {
    struct Case {
        const char *volume;
        uint8_t tag;
        int role, grade;
        const char *name, *set_tag, *error;
    } cases[] = {
        {"Test1", 1, 0, SDL_GRADE_VERIFIED, "Test Disk 1 (set A)", "setA", ""},
        {"Test1", 2, 0, SDL_GRADE_KNOWN, "Test Disk 1 (set B)", "setB", ""},
        {"Test2", 3, 1, SDL_GRADE_VERIFIED, "Test Disk 2 (set B)", "setB", ""},
        {"Test1", 6, 1, SDL_GRADE_VERIFIED, "Test Disk 2 (renamed; \"quoted\" [a\\b)", nullptr, ""}, // named disk 1
        {"Test1", 0, 0, SDL_GRADE_UNKNOWN, nullptr, nullptr, ""},
        {"Test1", 4, -1, SDL_GRADE_NONE, nullptr, nullptr, "one sector of this dump is unreadable"},
        {"Test1", 5, -1, SDL_GRADE_NONE, nullptr, nullptr,
         "dumps.txt names save, which is not a read-only role of Test Game"},
        {"Test3", 0, -1, SDL_GRADE_NONE, nullptr, nullptr, "not a disk of Test Game"}, // the save disk's
    };
    for (const Case &c : cases) {
        Bytes bytes = disk_image(c.volume, c.tag);
        SdlImageId id;
        sdl_image_identify(bytes.data(), &id);
        std::string what = std::string(c.volume) + " tag " + std::to_string(c.tag);
        EXPECT_EQ(id.role, c.role) << what;
        EXPECT_EQ(id.grade, c.grade) << what;
        EXPECT_STREQ(id.name, c.name) << what;
        EXPECT_STREQ(id.set_tag, c.set_tag) << what;
        EXPECT_STREQ(id.error, c.error) << what;
    }
}

TEST_F(SetGame, BetterDumpsWinAndSetsStayApart) {
    offer(image("u.adf", "Test1", 0));
    offer(image("a.adf", "Test1", 1));
    offer(image("a2.adf", "Test1", 1));
    offer(dir / "u.adf");
    offer(image("b.adf", "Test1", 2));
    offer(image("c.adf", "Test2", 3));
    // The same clash from a remembered path is reported with 0 instead of 1: the user did not ask
    // for this file now, so it is no error.
    offer(dir / "c.adf", SDL_OFFER_REMEMBERED);
    const std::vector<Report> expected = {
        {0, "u.adf: Disk 1, unknown dump"},
        {0, "a.adf: Disk 1, verified dump"},
        {0, "a2.adf: ignored, Disk 1 already has a verified dump"},
        {0, "u.adf: ignored, Disk 1 already has a verified dump"},
        {0, "b.adf: ignored, Disk 1 already has a verified dump"},
        {1, "c.adf: refused, it does not go with Disk 1, Test Disk 1 (set A)"},
        {0, "c.adf: not used, it does not go with Disk 1, Test Disk 1 (set A)"},
    };
    EXPECT_EQ(reports, expected);
    EXPECT_STREQ(sdl_roles[0].name, "Test Disk 1 (set A)");
    EXPECT_STREQ(sdl_roles[0].set_tag, "setA");
    EXPECT_EQ(sdl_roles[1].image, nullptr);
}

// Opening settles a clash the other way round from offering: the file just chosen stays and the
// disk of the other set goes. Before that, d2.adf goes with setA because an unknown dump has no
// set tag.
TEST_F(SetGame, AnOpenedDiskTakesOutAnotherSet) {
    const std::string a = image("a.adf", "Test1", 1);
    offer(a);
    offer(image("d2.adf", "Test2", 0));
    boot();
    sdl_disks_remember();
    EXPECT_EQ(read_text(pref / "settings.ini"), "disk.disk1=" + a + "\ndisk.disk2=" + dir / "d2.adf" + "\n");
    reports.clear();

    int replaced = 0;
    EXPECT_EQ(sdl_disks_open(&machine, image("c.adf", "Test2", 3).c_str(), &replaced, collect_report), 1);
    const std::vector<Report> expected = {
        {0, "Test Disk 1 (set A): Disk 1 taken out, it does not go with c.adf"},
        {0, "c.adf: Disk 2, verified dump"},
    };
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(replaced, 1);
    // Taking a disk out must clear each place that refers to it: the drive (-1 is empty), the
    // machine's role and the layer's image. A pointer left in the machine would outlive the disk.
    EXPECT_EQ(machine.drive_role[0], -1);
    EXPECT_EQ(machine.roles[0].data, nullptr);
    EXPECT_EQ(sdl_roles[0].image, nullptr);
    // The open empties the line of the disk taken out at once, but the line of Disk 2 still names
    // d2.adf rather than c.adf.
    EXPECT_EQ(read_text(pref / "settings.ini"), "disk.disk1=\ndisk.disk2=" + dir / "d2.adf" + "\n");
    // Disk 2, an overlay role, was attached: it is attached again with the new image.
    EXPECT_EQ(machine.roles[1].image, sdl_roles[1].image);
    EXPECT_EQ(machine.roles[1].overlay, sdl_roles[1].work);
    // disk_image puts its tag at byte 4096, so the 3 shows that the working copy was filled again
    // from c.adf and no longer holds d2.adf, whose tag is 0.
    EXPECT_EQ(machine.roles[1].overlay[4096], 3);
}

TEST_F(SetGame, DriveChoicesAfterBoot) {
    offer(image("a.adf", "Test1", 1));
    sdl_disks_insert(&machine, 0, -1, collect_line); // not booted: nothing
    boot();
    int replaced = 0;
    sdl_disks_open(&machine, image("d2.adf", "Test2", 0).c_str(), &replaced, collect_report);
    EXPECT_EQ(replaced, 0) << "disk 2 was not in the machine yet";
    sdl_disks_insert(&machine, 1, 1, collect_line); // attached on the way
    // Disk 1 sits in DF0 when DF1 asks for it, so the drives trade disks and two lines appear, the
    // other drive's first: "DF0: Disk 2", then "DF1: Disk 1". A disk is never in both drives.
    sdl_disks_insert(&machine, 1, 0, collect_line); // a swap with DF0
    sdl_disks_insert(&machine, 0, 0, collect_line); // and back
    sdl_disks_insert(&machine, 0, -1, collect_line);
    sdl_disks_insert(&machine, 0, 2, collect_line); // the save disk
    sdl_disks_insert(&machine, 0, 2, collect_line); // already there: nothing
    sdl_disks_insert(&machine, 2, 0, collect_line); // the game has two drives
    sdl_disks_insert(&machine, 0, 3, collect_line); // and three roles
    const std::vector<std::string> expected = {
        "Unknown dump of Disk 2: running anyway; some hacks may stay inactive",
        "DF1: Disk 2", "DF0: Disk 2", "DF1: Disk 1", "DF1: Disk 2", "DF0: Disk 1",
        "DF0: empty", "DF0: Save disk",
    };
    EXPECT_EQ(sink_lines, expected);
    EXPECT_EQ(machine.drive_role[1], 1);
    // The drive 2 and role 3 asked for above are out of range and must be dropped without stopping
    // the machine.
    EXPECT_FALSE(machine.fatal) << machine.fatal_text;
}

TEST_F(SetGame, TheSaveDiskLivesInThePreferenceFolder) {
    const std::string save = pref / "save.adf";
    EXPECT_EQ(sdl_roles[2].path, save);
    EXPECT_EQ(sdl_roles[2].image[0], 0) << "no file yet: a blank disk";

    EXPECT_EQ(sdl_disks_import(2, (dir / "none.adf").c_str(), collect_report), -1);
    write_file(dir / "short.adf", Bytes(512));
    EXPECT_EQ(sdl_disks_import(2, (dir / "short.adf").c_str(), collect_report), -1);
    EXPECT_EQ(sdl_disks_import(2, image("t.adf", "Test1", 0).c_str(), collect_report), -1);
    // The volume "Saved" matches no recogniser and is still accepted: an import turns away an
    // image known as another role's disk, such as t.adf, not one it cannot name.
    EXPECT_EQ(sdl_disks_import(2, image("s.adf", "Saved", 9).c_str(), collect_report), 0);
    // This refusal is silent, which is why four reports are expected for five imports.
    EXPECT_EQ(sdl_disks_import(0, (dir / "s.adf").c_str(), collect_report), -1) << "only into a writable role";
    const std::vector<Report> expected = {
        {1, "cannot read " + dir / "none.adf"},
        {1, "short.adf: not an 880 KB double-density ADF"},
        {1, "t.adf: refused, it is Disk 1"},
        {0, "s.adf: copied into Save disk (" + save + ")"},
    };
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(read_file(save), disk_image("Saved", 9));
    EXPECT_EQ(sdl_roles[2].image[4096], 9);

    // Attached as the machine's writable copy; the game's writes replace the file whole.
    offer(image("a.adf", "Test1", 1));
    boot();
    DiskRole &role = machine.roles[2];
    EXPECT_EQ(role.image, nullptr);
    // A writable role has no pristine image beside it: the machine writes straight into the
    // layer's own buffer. An overlay role gets a separate working copy instead.
    EXPECT_EQ(role.overlay, sdl_roles[2].image);
    role.overlay[100] = 0x42;
    role.dirty = 1;
    sdl_flush_disks(&machine);
    EXPECT_EQ(read_file(save)[100], 0x42);

    // The next run reads it back; a file of another size stops the set-up.
    sdl_disks_quit();
    ASSERT_EQ(sdl_disks_init(pref.path.c_str()), 0);
    EXPECT_EQ(sdl_roles[2].image[100], 0x42);
    sdl_disks_quit();
    write_file(save, Bytes(DISK_BYTES + 1));
    testing::internal::CaptureStderr();
    // TearDown still calls sdl_disks_quit after this failure, so quitting must also work when the
    // set-up did not finish.
    EXPECT_EQ(sdl_disks_init(pref.path.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), save + ": not an 880 KB double-density ADF\n");
}

// On a full disk an import and the game's write-back each say why and leave the save disk's file
// as it was; the write-back is tried again at the game's next write.
TEST_F(SetGame, SaveDiskWritesThatFailKeepTheOldFile) {
    const std::string save = pref / "save.adf";
    ASSERT_EQ(sdl_disks_import(2, image("s.adf", "Saved", 9).c_str(), collect_report), 0);
    // Taken before the game's write, so the later comparison shows that neither failed write
    // touched the file.
    const Bytes old = read_file(save);
    const std::string other = image("o.adf", "Saved", 7);
    offer(image("a.adf", "Test1", 1));
    boot();
    DiskRole &role = machine.roles[2];
    role.overlay[100] = 0x42;
    role.dirty = 1;
    reports.clear();
    {
        // An image has 901120 bytes, so neither write fits below this limit. The block ends the
        // limit before the retry.
        FileSizeLimit limit(65536);
        EXPECT_EQ(sdl_disks_import(2, other.c_str(), collect_report), -1);
        testing::internal::CaptureStderr();
        sdl_flush_disks(&machine);
        EXPECT_EQ(temporaries_named(testing::internal::GetCapturedStderr()),
                  "cannot write " + save + ": " + save + ".tmp: File too large\n");
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(temporaries_named(reports[0].text), "cannot write " + save + ": " + save + ".tmp: File too large");
    EXPECT_EQ(read_file(save), old);
    EXPECT_FALSE(temporary_left(pref.path));
    EXPECT_EQ(sdl_roles[2].image[4096], 9) << "the refused import left the disk in use alone";
    // The flag is cleared even though the write failed, so the layer does not retry by itself.
    // Setting it again below stands for the game's next write, and byte 100, still in memory, then
    // reaches the file.
    EXPECT_EQ(role.dirty, 0);

    role.dirty = 1;
    sdl_flush_disks(&machine);
    EXPECT_EQ(read_file(save)[100], 0x42);
}

TEST_F(SetGame, RememberedPathsFillOnlyEmptyRoles) {
    // The calls of image() also create the two files while the text is put together, so both
    // remembered paths exist.
    write_text(pref / "settings.ini", "disk.disk1=" + image("a.adf", "Test1", 1) + "\ndisk.disk2=" +
                                          image("d2.adf", "Test2", 0) + "\n");
    ASSERT_EQ(sdl_settings_load((pref / "settings.ini").c_str()), 0);
    // Being given counts for more than the grade: a.adf is verified and u.adf unknown, yet u.adf
    // keeps the role.
    offer(image("u.adf", "Test1", 0)); // given: the remembered disk 1 is not looked at
    sdl_disks_offer_remembered(collect_report);
    const std::vector<Report> expected = {
        {0, "u.adf: Disk 1, unknown dump"},
        {0, "d2.adf: Disk 2, unknown dump"},
    };
    EXPECT_EQ(reports, expected);

    // A path remembered for two roles is offered once.
    sdl_disks_quit();
    // A new set-up empties both roles, so both remembered paths are due to be offered. The file
    // gone.zip does not exist, so each attempt would leave one "cannot read" report; a single
    // report means a single attempt.
    ASSERT_EQ(sdl_disks_init(pref.path.c_str()), 0);
    reports.clear();
    sdl_settings_set("disk.disk1", (dir / "gone.zip").c_str());
    sdl_settings_set("disk.disk2", (dir / "gone.zip").c_str());
    sdl_disks_offer_remembered(collect_report);
    EXPECT_EQ(reports, (std::vector<Report>{{1, "cannot read " + dir / "gone.zip"}}));
}
