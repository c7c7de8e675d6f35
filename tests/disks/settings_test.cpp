// settings_test.cpp - settings.ini: line ends, comments, keys and values taken as they are, later
// lines winning, bad values falling back to the default, the file rewritten with every line it
// does not read kept as it was (long lines, lines without "=", keys past the table's bound),
// values that cannot be stored refused aloud, menu choices that save only what changed, and saves
// that fail.
#include <gtest/gtest.h>

#include "amiga.h"
#include "disk_image.h"
#include "settings.h"

namespace {

Machine machine;

} // namespace

TEST(Settings, LoadingTakesLinesAsTheyAre) {
    TempFolder dir;
    const std::string path = dir / "settings.ini";
    write_text(path, "# a comment\r\nscale=Float\r\ncrt = 1\r\n\r\n=no key\r\nno equals\r\nstereo=original\r\n"
                     "stereo=modern\r\nempty=\r\nkept=a=b\nmouse_capture=1");
    testing::internal::CaptureStderr();
    ASSERT_EQ(sdl_settings_load(path.c_str()), 0);
    sdl_settings_apply(&machine, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "settings.ini: ignoring scale=Float\n");
    EXPECT_EQ(sdl_setting(SDL_SETTING_SCALE), 1) << "the default, float";
    EXPECT_EQ(sdl_setting(SDL_SETTING_CRT), 0) << "'crt ' is another key";
    EXPECT_STREQ(sdl_settings_get("crt "), " 1");
    EXPECT_EQ(sdl_setting(SDL_SETTING_STEREO), 1) << "the later line wins";
    EXPECT_EQ(sdl_setting(SDL_SETTING_MOUSE_CAPTURE), 1) << "the last line needs no line end";
    EXPECT_STREQ(sdl_settings_get("empty"), "");
    EXPECT_STREQ(sdl_settings_get("kept"), "a=b");
    EXPECT_EQ(sdl_settings_get("no equals"), nullptr);

    // Written back line for line with line feeds only, a changed value in its place and a new key
    // at the end; comments, blank lines, lines that hold no key and the earlier line of a key
    // given twice stay as they were.
    EXPECT_EQ(sdl_settings_set("fullscreen", "1"), 1);
    EXPECT_EQ(sdl_settings_set("fullscreen", "1"), 0);
    EXPECT_EQ(sdl_settings_set("empty", "now"), 1);
    ASSERT_EQ(sdl_settings_save(), 0);
    EXPECT_EQ(read_text(path), "# a comment\nscale=Float\ncrt = 1\n\n=no key\nno equals\nstereo=original\nstereo=modern\n"
                               "empty=now\nkept=a=b\nmouse_capture=1\nfullscreen=1\n");
    EXPECT_FALSE(temporary_left(dir.path));
}

// What the table cannot hold is kept in the file as it was and said; nothing read is lost. A
// user's remembered disks of many games (say) fill the table only past 256 keys.
TEST(Settings, ARewriteLosesNothing) {
    TempFolder dir;
    const std::string path = dir / "settings.ini";
    auto disks = [](int count) {
        std::string lines;
        for (int i = 0; i < count; i++) lines += "disk.other" + std::to_string(i) + "=/d/" + std::to_string(i) + ".adf\n";
        return lines;
    };
    const std::string too_long =
        "settings.ini: line 2 is longer than a key (63) or a value (1023) may be; it is kept as it is, unread\n";
    struct Case {
        const char *what;
        std::string body, message;
        bool full;
    } cases[] = {
        {"a value longer than the table's", "disk.disk2=/" + std::string(1100, 'v') + ".adf\n", too_long, false},
        {"a key longer than the table's", std::string(70, 'k') + "=1\n", too_long, false},
        {"lines without a key", "just words\n\tstill words\n=\n", "", false},
        {"more disks than the old bound of 64", disks(200), "", false},
        {"more keys than the table holds", disks(300),
         "settings.ini: line 257: more than 256 keys; it and the new keys after it are kept as they are, unread\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_text(path, "crt=1\n" + c.body);
        testing::internal::CaptureStderr();
        ASSERT_EQ(sdl_settings_load(path.c_str()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        // A changed setting goes back on its line, a disk remembered after the load at the end.
        EXPECT_EQ(sdl_settings_set("crt", "0"), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(sdl_settings_set("disk.disk1", "/d/one.adf"), !c.full);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  c.full ? "settings.ini: more than 256 keys; disk.disk1 is not stored\n" : "");
        ASSERT_EQ(sdl_settings_save(), 0);
        EXPECT_EQ(read_text(path), "crt=0\n" + c.body + (c.full ? "" : "disk.disk1=/d/one.adf\n"));
    }
    EXPECT_STREQ(sdl_settings_get("disk.other254"), "/d/254.adf");
    EXPECT_EQ(sdl_settings_get("disk.other255"), nullptr) << "kept in the file, unread";
}

TEST(Settings, MissingUnreadableAndFull) {
    TempFolder dir;
    EXPECT_EQ(sdl_settings_load((dir / "none.ini").c_str()), 0);
    EXPECT_EQ(sdl_settings_get("scale"), nullptr);
    std::filesystem::create_directory(dir / "folder.ini");
    testing::internal::CaptureStderr();
    EXPECT_EQ(sdl_settings_load((dir / "folder.ini").c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("cannot read " + dir / "folder.ini" + ": ", 0), 0u);

    // Past the table's bound, and what no line could hold, is refused aloud and never cut.
    ASSERT_EQ(sdl_settings_load((dir / "none.ini").c_str()), 0);
    for (int i = 0; i < 256; i++) EXPECT_EQ(sdl_settings_set(("key" + std::to_string(i)).c_str(), "v"), 1);
    const struct {
        std::string key, value, message;
    } refused[] = {
        {"key256", "v", "more than 256 keys; key256 is not stored"},
        {"key1", std::string(1024, 'v'), "key1 is not stored: its value is longer than a line can hold"},
        {"key1", "two\nlines", "key1 is not stored: its value holds a line break"},
        {"key1", "ends\r", "key1 is not stored: its value holds a line break"},
        {std::string(64, 'k'), "v", std::string(63, 'k') + " is not stored: it is no key a line can hold"},
        {"a=b", "v", "a=b is not stored: it is no key a line can hold"},
        {"#key", "v", "#key is not stored: it is no key a line can hold"},
    };
    for (const auto &r : refused) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(sdl_settings_set(r.key.c_str(), r.value.c_str()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "settings.ini: " + r.message + "\n");
    }
    EXPECT_EQ(sdl_settings_get("key256"), nullptr);
    EXPECT_STREQ(sdl_settings_get("key1"), "v");
    EXPECT_EQ(sdl_settings_set("key255", std::string(1023, 'w').c_str()), 1) << "known keys still change";
}

TEST(Settings, ChoicesAreStoredAndSavedWhenTheyChange) {
    TempFolder dir;
    const std::string path = dir / "settings.ini";
    ASSERT_EQ(sdl_settings_load(path.c_str()), 0);
    sdl_settings_apply(&machine, 1);
    sdl_settings_choose(&machine, 0, SDL_SETTING_SCALE, 0);
    EXPECT_EQ(sdl_setting(SDL_SETTING_SCALE), 0);
    EXPECT_EQ(read_text(path), "scale=integer\n");

    // The same value again writes nothing; impossible choices change nothing.
    std::filesystem::remove(path);
    sdl_settings_choose(&machine, 0, SDL_SETTING_SCALE, 0);
    sdl_settings_choose(&machine, 0, SDL_SETTING_SCALE, 2);
    sdl_settings_choose(&machine, 0, SDL_SETTING_CRT, 2);
    sdl_settings_choose(&machine, 0, SDL_SETTING_COUNT, 0);
    sdl_settings_choose(&machine, 1, 0, 1); // the game has no hacks
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(sdl_setting(SDL_SETTING_SCALE), 0);

    // A forced scale lasts until the scale is chosen; an override never reaches the file.
    sdl_scale_force(2);
    sdl_settings_choose(&machine, 0, SDL_SETTING_STEREO, 0);
    EXPECT_EQ(sdl_scale_forced(), 2);
    sdl_settings_choose(&machine, 0, SDL_SETTING_SCALE, 1);
    EXPECT_EQ(sdl_scale_forced(), 0);
    sdl_settings_choose(&machine, 0, SDL_SETTING_CRT, 1);
    sdl_setting_override(SDL_SETTING_CRT, 0);
    EXPECT_EQ(sdl_setting(SDL_SETTING_CRT), 0);
    EXPECT_EQ(read_text(path), "scale=float\nstereo=original\ncrt=1\n");
}

// A save that fails, whether past the end of a full disk, at the temporary file's creation or at
// the rename, says why, leaves the old file as it was and no temporary file; the change stays in
// effect for the run and reaches the file with the next save that can be written.
TEST(Settings, ASaveThatFailsSaysWhyAndKeepsTheOldFile) {
    TempFolder dir;
    const std::string path = dir / "settings.ini", value(1000, 'b');
    write_text(path, "scale=float\n");
    ASSERT_EQ(sdl_settings_load(path.c_str()), 0);
    EXPECT_EQ(sdl_settings_set("bind", value.c_str()), 1);
    {
        FileSizeLimit limit(512);
        testing::internal::CaptureStderr();
        EXPECT_EQ(sdl_settings_save(), -1);
        EXPECT_EQ(temporaries_named(testing::internal::GetCapturedStderr()),
                  "cannot write " + path + ": " + path + ".tmp: File too large\n");
    }
    EXPECT_EQ(read_text(path), "scale=float\n");
    EXPECT_FALSE(temporary_left(dir.path));
    EXPECT_EQ(sdl_settings_get("bind"), value);
    ASSERT_EQ(sdl_settings_save(), 0);
    EXPECT_EQ(read_text(path), "scale=float\nbind=" + value + "\n");

    // No folder for the temporary file; a folder where the file should be (made after the load,
    // which would refuse it).
    const std::string folder = dir / "folder.ini";
    const std::pair<std::string, std::string> failures[] = {
        {dir / "none/settings.ini", dir / "none/settings.ini.tmp: No such file or directory"},
        {folder, "a folder, not a regular file"},
    };
    for (const auto &[file, reason] : failures) {
        ASSERT_EQ(sdl_settings_load(file.c_str()), 0);
        EXPECT_EQ(sdl_settings_set("crt", "1"), 1);
        std::filesystem::create_directory(folder);
        testing::internal::CaptureStderr();
        EXPECT_EQ(sdl_settings_save(), -1);
        EXPECT_EQ(temporaries_named(testing::internal::GetCapturedStderr()), "cannot write " + file + ": " + reason + "\n");
        EXPECT_FALSE(temporary_left(dir.path));
        std::filesystem::remove(folder);
    }
}
