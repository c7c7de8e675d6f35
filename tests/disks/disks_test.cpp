// disks_test.cpp - the disk layer with the game's own definition: files and archives made at test
// time with zip and gzip, the game's recognisers, offers and their messages, the drives at boot,
// and overlay files written, read back and refused.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>
#include <unistd.h>

#include "amiga.h"
#include "disk_image.h"
#include "disks.h"
#include "game.h"
#include "image.h"

namespace {

// Files are built in a temporary folder, damaged where a case needs it, and taken through the
// layer in stages: expansion into images, identification, the offer for a role, attaching, and the
// write-back of changed sectors. The early tests call sdl_image_expand and sdl_image_identify
// directly, the later ones go through the whole layer and look at the machine's role. Each test
// has its own folders, but the machine and the report lists are shared, and the fixture resets the
// machine and the reports. Overlay tests restart the layer with a quit, an init and a new attach
// to see what the file alone brings back.
Machine machine;

class Disks : public ::testing::Test {
  protected:
    TempFolder dir, pref;
    void SetUp() override {
        reports.clear();
        ASSERT_EQ(sdl_disks_init(pref.path.c_str()), 0);
        amiga_init(&machine);
    }
    void TearDown() override { sdl_disks_quit(); }

    // An image file for role `digit` - 1, as the recognisers know it.
    std::string adf(const std::string &name, char digit, uint8_t tag = 0) {
        // The volume name selects the role: digit '1' gives "Bolt1" and so role 0, '5' gives role
        // 4. A digit without a role, such as '6', makes a sound disk that no recogniser accepts.
        const char volume[] = {'B', 'o', 'l', 't', digit, 0};
        write_file(dir / name, disk_image(volume, tag));
        return dir / name;
    }
    int offer(const std::string &path, int mode = SDL_OFFER_GIVEN) {
        return sdl_disks_offer(path.c_str(), mode, collect_report);
    }
};

// A count of -1 means that the file as a whole was refused, with the reason in error. Otherwise
// there is one entry per image found, and an entry can fail by itself, with null bytes and its own
// error. Good entries own their bytes until release() is called.
struct Expanded {
    int count;
    std::string error;
    std::vector<SdlImageEntry> entries;
};

// sdl_image_expand on a file of the folder, which it is given the way the disk layer gives it.
Expanded expand(const TempFolder &dir, const std::string &name) {
    Bytes file = read_file(dir / name);
    // The buffer comes from SDL_malloc because sdl_image_expand takes it over: nothing here frees
    // it after the call. The extra byte keeps the request above zero for an empty file.
    auto *bytes = static_cast<uint8_t *>(SDL_malloc(file.size() + 1));
    std::memcpy(bytes, file.data(), file.size());
    Expanded e;
    // The callee fills a plain array, so room for the largest permitted number of images must
    // exist before the call. Afterwards the list shrinks to the count; -1 is mapped to 0 first, as
    // it would turn into a huge size_t.
    e.entries.resize(SDL_IMAGES_PER_FILE);
    char error[128] = "";
    e.count = sdl_image_expand(name.c_str(), bytes, file.size(), e.entries.data(), error, sizeof error);
    e.error = error;
    e.entries.resize(e.count > 0 ? size_t(e.count) : 0);
    return e;
}

// Entries that failed hold null, which SDL_free accepts. Call this before an Expanded is assigned
// again, because the vector holds bare pointers and would drop them without freeing.
void release(Expanded &e) {
    for (SdlImageEntry &entry : e.entries) SDL_free(entry.bytes);
}

bool have_archivers() { return shell("/tmp", "command -v zip && command -v gzip"); }

} // namespace

TEST_F(Disks, ZipOfFourAdfsAndAnAdzInArchiveOrder) {
    if (!have_archivers()) GTEST_SKIP() << "zip or gzip missing";
    for (char d = '1'; d <= '4'; d++) adf(std::string("d") + d + ".adf", d);
    adf("d5.adf", '5');
    ASSERT_TRUE(shell(dir.path, "gzip -c d5.adf > d5.adz && zip -q set.zip d3.adf d1.adf d5.adz d2.adf d4.adf"));
    EXPECT_EQ(offer(dir / "set.zip"), 5);
    const std::vector<Report> expected = {
        {0, "set.zip:d3.adf: Disk 3 (Sea Raider), unknown dump"},
        {0, "set.zip:d1.adf: Disk 1, unknown dump"},
        {0, "set.zip:d5.adz: Disk 5 (Witch Moon), unknown dump"},
        {0, "set.zip:d2.adf: Disk 2 (Iron Rally), unknown dump"},
        {0, "set.zip:d4.adf: Disk 4 (Star Lancer), unknown dump"},
    };
    EXPECT_EQ(reports, expected);
    for (int r = 0; r < 5; r++) {
        const char volume[] = {'B', 'o', 'l', 't', char('1' + r), 0};
        ASSERT_NE(sdl_roles[r].image, nullptr);
        EXPECT_TRUE(std::equal(sdl_roles[r].image, sdl_roles[r].image + DISK_BYTES, disk_image(volume, 0).begin()));
        // The path is the archive's, because that is the file to open again in a later run; the
        // member appears only in the name.
        EXPECT_EQ(sdl_roles[r].path, dir / "set.zip");
        EXPECT_EQ(sdl_roles[r].grade, SDL_GRADE_UNKNOWN);
    }
    EXPECT_STREQ(sdl_roles[4].name, "set.zip:d5.adz");
}

TEST_F(Disks, FilesThatAreNotImages) {
    if (!have_archivers()) GTEST_SKIP() << "zip or gzip missing";
    adf("a.adf", '1');
    adf("b.adf", '2');
    write_file(dir / "short.adf", Bytes(1000));
    write_text(dir / "text.gz", "not gzip at all");
    write_text(dir / "junk.zip", "not a zip either");
    write_text(dir / "readme.txt", "hello");
    ASSERT_TRUE(shell(dir.path, "gzip -c a.adf > a.adz && cp a.adz size.gz && cp a.adz crc.gz"));
    // The trailer's size says one byte more: refused before inflating. A wrong CRC-32 only after.
    Bytes gz = read_file(dir / "size.gz");
    // A gzip file ends with four bytes of CRC-32 and four of size, both with the low byte first.
    // 901120 is 0x0DC000, so its low byte is 0 and the increment makes 901121 without a carry.
    gz[gz.size() - 4]++;
    write_file(dir / "size.gz", gz);
    gz = read_file(dir / "crc.gz");
    // Flips one bit of the stored CRC-32 and leaves the size right, so the stream passes the size
    // check and fails only once it is inflated.
    gz[gz.size() - 8] ^= 1;
    write_file(dir / "crc.gz", gz);
    // Seventeen members are one more than the limit of 16. None is a real image, so the message
    // shows that the count is judged before the contents.
    ASSERT_TRUE(shell(dir.path, "zip -q none.zip readme.txt && mkdir many && for i in $(seq 17); do "
                                "echo $i > many/$i.adf; done && zip -q -r many.zip many"));

    struct Case {
        const char *file;
        int count;
        const char *error;       // of the file, or of its first entry
    } cases[] = {
        {"short.adf", 1, "not an 880 KB double-density ADF"},
        {"size.gz", 1, "not an 880 KB double-density ADF"},
        {"crc.gz", 1, "not a readable gzip stream"},
        {"text.gz", 1, "not a readable gzip stream"},
        {"readme.txt", -1, "not an ADF, ADZ, GZ or ZIP"},
        {"none.zip", -1, "holds no .adf, .adz or .gz"},
        {"many.zip", -1, "more than 16 images"},
        {"junk.zip", -1, "not a readable ZIP (Not a zip archive)"},
    };
    for (const Case &c : cases) {
        Expanded e = expand(dir, c.file);
        EXPECT_EQ(e.count, c.count) << c.file;
        // A negative count has its reason on the file, a count of 1 on the entry. The two damaged
        // gzip files have different messages, which tells the check that stopped each of them.
        EXPECT_EQ(c.count < 0 ? e.error : std::string(e.entries.at(0).error), c.error) << c.file;
        if (c.count > 0) {
            EXPECT_EQ(e.entries[0].bytes, nullptr) << c.file;
        }
        release(e);
    }

    // Offered, the same failures are errors naming the file or the entry.
    EXPECT_EQ(offer(dir / "short.adf"), 0);
    EXPECT_EQ(offer(dir / "readme.txt"), 0);
    EXPECT_EQ(offer(dir / "missing.adf"), 0);
    // With its extension the path has 1027 characters. The report carries only the first 200, so a
    // long path cannot flood the message.
    EXPECT_EQ(offer(std::string(1023, 'x') + ".adf"), 0);
    const std::vector<Report> expected = {
        {1, "short.adf: not an 880 KB double-density ADF"},
        {1, "readme.txt: not an ADF, ADZ, GZ or ZIP"},
        {1, "cannot read " + dir / "missing.adf"},
        {1, std::string(200, 'x') + ": path too long"},
    };
    EXPECT_EQ(reports, expected);
}

TEST_F(Disks, ArchiveMembersOneByOne) {
    if (!have_archivers()) GTEST_SKIP() << "zip or gzip missing";
    adf("a.adf", '1');
    adf("b.adf", '2');
    adf("e.adf", '5');
    // The option -0 stores members without compression, so the volume name "Bolt2" can be found
    // and changed as plain bytes in the archive.
    ASSERT_TRUE(shell(dir.path, "mkdir -p sub && cp e.adf sub/E.ADF && gzip -c e.adf > c.adz && "
                                "zip -q -0 corrupt.zip a.adf b.adf c.adz && zip -q -r sub.zip sub"));
    // A byte of b.adf's stored data changes: its CRC-32 check fails, the other members still read.
    Bytes zip = read_file(dir / "corrupt.zip");
    const char name[] = "Bolt2";
    // The search covers five characters and leaves out the terminating zero, because a volume name
    // on the disk is stored with a length and not as a C string.
    auto at = std::search(zip.begin(), zip.end(), name, name + 5);
    ASSERT_NE(at, zip.end());
    *at = 'X';
    write_file(dir / "corrupt.zip", zip);

    Expanded e = expand(dir, "corrupt.zip");
    // The damaged member still counts as an entry, so three come back even though only two hold
    // bytes.
    ASSERT_EQ(e.count, 3);
    EXPECT_STREQ(e.entries[0].name, "corrupt.zip:a.adf");
    EXPECT_NE(e.entries[0].bytes, nullptr);
    EXPECT_STREQ(e.entries[1].name, "corrupt.zip:b.adf");
    EXPECT_EQ(e.entries[1].bytes, nullptr);
    EXPECT_STREQ(e.entries[1].error, "not a readable ZIP member (CRC error)");
    EXPECT_NE(e.entries[2].bytes, nullptr);
    release(e);

    e = expand(dir, "sub.zip"); // the folder itself is no member; the extension's case does not matter
    ASSERT_EQ(e.count, 1);
    EXPECT_STREQ(e.entries[0].name, "sub.zip:sub/E.ADF");
    release(e);

    // Two members find a role, a.adf role 0 and c.adz role 4. The failure is the second report
    // because reports follow the order in the archive.
    EXPECT_EQ(offer(dir / "corrupt.zip"), 2);
    EXPECT_EQ(reports.at(1), (Report{1, "corrupt.zip:b.adf: not a readable ZIP member (CRC error)"}));
}

TEST_F(Disks, GzipHeaderFields) {
    if (!have_archivers()) GTEST_SKIP() << "zip or gzip missing";
    adf("a.adf", '1');
    // The option -n leaves out the file name and time, so the header is the bare ten bytes and the
    // deflate data starts at offset 10. The cases can then put optional fields exactly there.
    ASSERT_TRUE(shell(dir.path, "gzip -n -c a.adf > plain.gz"));
    const Bytes plain = read_file(dir / "plain.gz");
    ASSERT_EQ(plain[3], 0); // no optional fields
    const Bytes body(plain.begin() + 10, plain.end());
    // Flag 0x1A is 0x08 + 0x10 + 0x02: a name, a comment and a two-byte header checksum. The
    // checksum 0x12 0x34 is made up and the file must still read, so the reader steps over it. In
    // the first case 3, 0 is a length of 3, low byte first; 0xFF, 0xFF claims 65535 bytes that are
    // not there.
    struct Case {
        const char *what;
        uint8_t flags;
        Bytes fields;
        bool readable;
    } cases[] = {
        {"FEXTRA", 0x04, {3, 0, 'a', 'b', 'c'}, true},
        {"FNAME, FCOMMENT and FHCRC", 0x1A, {'n', 0, 'c', 0, 0x12, 0x34}, true},
        {"FEXTRA running past the data", 0x04, {0xFF, 0xFF}, false},
        {"FNAME without its end", 0x08, Bytes(40, 'n'), false},
    };
    for (const Case &c : cases) {
        Bytes file(plain.begin(), plain.begin() + 10);
        file[3] = c.flags;
        if (c.readable) {
            file.insert(file.end(), c.fields.begin(), c.fields.end());
            file.insert(file.end(), body.begin(), body.end());
        } else { // the field swallows the deflate data and the trailer follows it directly
            file.insert(file.end(), c.fields.begin(), c.fields.end());
            // The genuine trailer still states 901120 bytes, so the size check has nothing to
            // object to and the refusal must come from walking the header fields.
            file.insert(file.end(), plain.end() - 8, plain.end());
        }
        write_file(dir / "h.gz", file);
        Expanded e = expand(dir, "h.gz");
        ASSERT_EQ(e.count, 1) << c.what;
        EXPECT_EQ(e.entries[0].bytes != nullptr, c.readable) << c.what << ": " << e.entries[0].error;
        release(e);
    }
}

TEST_F(Disks, RecognisersAndGrades) {
    struct Case {
        const char *volume;
        int role;
    } cases[] = {{"Bolt1", 0}, {"Bolt5", 4}, {"Bolt6", -1}, {"Bolt1x", -1}, {"bolt1", -1}};
    for (const Case &c : cases) {
        SdlImageId id;
        Bytes image = disk_image(c.volume, 0);
        sdl_image_identify(image.data(), &id);
        EXPECT_EQ(id.role, c.role) << c.volume;
        EXPECT_EQ(id.grade, c.role < 0 ? SDL_GRADE_NONE : SDL_GRADE_UNKNOWN) << c.volume;
        EXPECT_STREQ(id.error, c.role < 0 ? "not a disk of Bolt Rush" : "") << c.volume;
    }
    Bytes image = disk_image("Bolt1", 0);
    // The recogniser is called directly because sdl_image_identify takes no length. The buffer
    // holds just DISK_BYTES, so the wrong length has to be refused before anything past the end is
    // read.
    EXPECT_FALSE(boltrush_identify_disk1(image.data(), DISK_BYTES + 1));
    // Spoils the "DOS" mark at the start of the disk while the volume name stays right; both are
    // needed.
    image[0] = 'K';
    EXPECT_FALSE(boltrush_identify_disk1(image.data(), DISK_BYTES));
}

TEST_F(Disks, OffersKeepTheBetterDumpAndBootWhatIsThere) {
    EXPECT_FALSE(sdl_disks_ready());
    char missing[256];
    sdl_disks_missing(missing, sizeof missing);
    // All five disks are absent, yet only Disk 1 is named: the others are optional and do not hold
    // up the boot.
    EXPECT_STREQ(missing, "Disk 1");

    EXPECT_EQ(offer(adf("one.adf", '1')), 1);
    // Tag 1 changes the contents but not the grade, and between equals the first stays. Byte 4096
    // holds the tag, so the 0 checked below identifies one.adf.
    EXPECT_EQ(offer(adf("again.adf", '1', 1)), 0);
    EXPECT_EQ(offer(adf("later.adf", '1', 2), SDL_OFFER_REMEMBERED), 0); // silently: DF0 was given
    EXPECT_EQ(offer(adf("other.adf", '6')), 0);
    const std::vector<Report> expected = {
        {0, "one.adf: Disk 1, unknown dump"},
        {0, "again.adf: ignored, Disk 1 already has a unknown dump"},
        {1, "other.adf: not a disk of Bolt Rush"},
    };
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(sdl_roles[0].image[4096], 0) << "the first image stays";
    EXPECT_TRUE(sdl_disks_ready());
    // The function returns one of the two drive tables of game_def, so the pointers themselves can
    // be compared.
    EXPECT_EQ(sdl_disks_boot_drives(), game_def.drives) << "with disks 2-4 missing, only DF0";

    // Disks 2 to 4 complete the optional drives; a relative path is taken below the current folder.
    char *cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    // Cutting the folder off leaves a bare file name, which resolves only while the current folder
    // is the test's. The stored path must therefore be absolute, or it would break after the
    // change back. Disk 5 is never offered here, so the optional drives do not depend on it.
    for (char d = '2'; d <= '4'; d++) EXPECT_EQ(offer(adf(std::string("d") + d + ".adf", d).substr(dir.path.size())), 1);
    ASSERT_EQ(chdir(cwd), 0);
    std::free(cwd);
    EXPECT_EQ(sdl_roles[3].path, dir / "d4.adf");
    EXPECT_EQ(sdl_disks_boot_drives(), game_def.drives_optional);
}

// The overlay file of an image of disk 1, whose changes the game wrote to the working copy.
std::string overlay_name(const Bytes &image) {
    // The name carries the CRC-32 of the unchanged image, so two dumps of the same disk get
    // separate overlays and changes made to one are never laid over the other.
    char name[64];
    std::snprintf(name, sizeof name, "disk1-%08x.overlay", amiga_crc32(image.data(), image.size()));
    return name;
}

// One record of an overlay file: the sector number in four bytes, high byte first, then the
// sector's 512 bytes, 516 in all. Sector 1759 is 0x6DF and is written as 00 00 06 DF.
Bytes record(uint32_t sector, const uint8_t *bytes) {
    Bytes r(4 + 512);
    for (int i = 0; i < 4; i++) r[size_t(i)] = uint8_t(sector >> (24 - 8 * i));
    std::memcpy(r.data() + 4, bytes, 512);
    return r;
}

TEST_F(Disks, OverlaysRoundTrip) {
    const Bytes original = disk_image("Bolt1", 0);
    const std::string path = pref / overlay_name(original);
    offer(adf("one.adf", '1'));
    sink_lines.clear();
    sdl_disks_attach(&machine, collect_line);
    EXPECT_EQ(sink_lines, std::vector<std::string>{"Unknown dump of Disk 1: running anyway; some hacks may stay inactive"});
    // A reference into the shared machine, so it stays valid across the restart below. The buffers
    // it points to do not: they have to be read through it again after the new attach.
    DiskRole &role = machine.roles[0];
    EXPECT_EQ(role.image, sdl_roles[0].image);
    EXPECT_EQ(role.overlay, sdl_roles[0].work);
    EXPECT_EQ(role.data, role.overlay);
    EXPECT_EQ(sdl_roles[0].overlay_path, path);

    role.overlay[3 * 512] = 0xAA;
    // A disk has 1760 sectors, and this is its very last byte, offset 901119. Together with sector
    // 3 it checks that the comparison reaches the end of the image.
    role.overlay[1759 * 512 + 511] = 0xBB;
    role.dirty = 1;
    sdl_flush_disks(&machine);
    EXPECT_EQ(role.dirty, 0);
    Bytes expected = record(3, role.overlay + 3 * 512);
    Bytes last = record(1759, role.overlay + 1759 * 512);
    expected.insert(expected.end(), last.begin(), last.end());
    // Only the two changed sectors are in the file, in ascending order: 1032 bytes instead of
    // 901120.
    EXPECT_EQ(read_file(path), expected);
    EXPECT_EQ(read_file(dir / "one.adf"), original) << "the image file is never written";
    EXPECT_TRUE(std::equal(original.begin(), original.end(), role.image));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A new run lays the overlay over the image again.
    sdl_disks_quit();
    ASSERT_EQ(sdl_disks_init(pref.path.c_str()), 0);
    amiga_init(&machine);
    offer(dir / "one.adf");
    sdl_disks_attach(&machine, collect_line);
    EXPECT_EQ(role.overlay[3 * 512], 0xAA);
    EXPECT_EQ(role.overlay[1759 * 512 + 511], 0xBB);

    // A sector written back to what the image holds leaves the file.
    role.overlay[3 * 512] = original[3 * 512];
    role.dirty = 1;
    sdl_flush_disks(&machine);
    // Sector 3 equals the image again, so its record is gone. The file is thus made anew from the
    // differences at each write-back, not extended.
    EXPECT_EQ(read_file(path), last);
}

TEST_F(Disks, CorruptOverlayIsUsedNotAtAll) {
    const Bytes original = disk_image("Bolt1", 0);
    const std::string path = pref / overlay_name(original);
    Bytes sector(512, 0x77);
    // Sectors run from 0 to 1759, so 1760 is the first number out of range. The second file begins
    // with a valid record for sector 2 and ends in 10 stray bytes, 526 in all, which is no
    // multiple of 516.
    Bytes beyond = record(1760, sector.data()), short_last = record(2, sector.data());
    short_last.insert(short_last.end(), 10, 0);
    for (const Bytes &overlay : {beyond, short_last}) {
        sdl_disks_quit();
        ASSERT_EQ(sdl_disks_init(pref.path.c_str()), 0);
        amiga_init(&machine);
        write_file(path, overlay);
        offer(adf("one.adf", '1'));
        testing::internal::CaptureStderr();
        sdl_disks_attach(&machine, collect_line);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), path + ": not an overlay file; Disk 1 is used without it\n");
        DiskRole &role = machine.roles[0];
        // Even the valid record for sector 2 must not show: the file has to be checked whole
        // before any of it is applied, or a half-laid overlay would mix two states of the disk.
        EXPECT_TRUE(std::equal(original.begin(), original.end(), role.overlay));
        // The game's next write replaces the broken file with its own records.
        role.overlay[5 * 512] = 1;
        role.dirty = 1;
        sdl_flush_disks(&machine);
        EXPECT_EQ(read_file(path), record(5, role.overlay + 5 * 512));
    }
}

TEST_F(Disks, FailedWriteBackIsReportedAndNotRetried) {
    const std::string path = pref / overlay_name(disk_image("Bolt1", 0));
    // A folder in the overlay's place makes both the read at attaching and the later replacement
    // fail, without depending on permissions.
    std::filesystem::create_directory(path); // neither read nor replaced
    offer(adf("one.adf", '1'));
    testing::internal::CaptureStderr();
    sdl_disks_attach(&machine, collect_line);
    machine.roles[0].overlay[0] = 1;
    machine.roles[0].dirty = 1;
    sdl_flush_disks(&machine);
    // The first flush clears the dirty flag despite its failure, so this second one has nothing to
    // do. One capture spans both calls, and a retry would show up as a second "cannot write" line.
    sdl_flush_disks(&machine);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cannot read " + path + ": a folder, not a regular file; Disk 1 is used without it\ncannot write " + path +
                  ": a folder, not a regular file\n");
    EXPECT_EQ(machine.roles[0].dirty, 0);
}
