// settings_test.cpp - settings.ini: line ends, comments, keys and values taken as they are, later
// lines winning, the 64-key limit, bad values falling back to the default, the whole file written
// back with line feeds, menu choices that save only what changed, and saves that fail.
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

    // Written back whole, in the order keys were first seen, with line feeds only.
    EXPECT_EQ(sdl_settings_set("fullscreen", "1"), 1);
    EXPECT_EQ(sdl_settings_set("fullscreen", "1"), 0);
    ASSERT_EQ(sdl_settings_save(), 0);
    EXPECT_EQ(read_text(path), "scale=Float\ncrt = 1\nstereo=modern\nempty=\nkept=a=b\nmouse_capture=1\nfullscreen=1\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(Settings, MissingUnreadableAndFull) {
    TempFolder dir;
    EXPECT_EQ(sdl_settings_load((dir / "none.ini").c_str()), 0);
    EXPECT_EQ(sdl_settings_get("scale"), nullptr);
    std::filesystem::create_directory(dir / "folder.ini");
    testing::internal::CaptureStderr();
    EXPECT_EQ(sdl_settings_load((dir / "folder.ini").c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("cannot read " + dir / "folder.ini" + ": ", 0), 0u);

    ASSERT_EQ(sdl_settings_load((dir / "none.ini").c_str()), 0);
    for (int i = 0; i < 64; i++) EXPECT_EQ(sdl_settings_set(("key" + std::to_string(i)).c_str(), "v"), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sdl_settings_set("key64", "v"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "settings.ini: more than 64 keys\n");
    EXPECT_EQ(sdl_settings_get("key64"), nullptr);
    EXPECT_EQ(sdl_settings_set("key63", "w"), 1) << "known keys still change";
    // Keys and values are cut to 63 and 1023 characters.
    ASSERT_EQ(sdl_settings_load((dir / "none.ini").c_str()), 0);
    EXPECT_EQ(sdl_settings_set(std::string(80, 'k').c_str(), std::string(2000, 'v').c_str()), 1);
    EXPECT_EQ(std::string(sdl_settings_get(std::string(63, 'k').c_str())), std::string(1023, 'v'));
    EXPECT_EQ(sdl_settings_set(std::string(63, 'k').c_str(), std::string(1500, 'v').c_str()), 0);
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
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot write " + path + ": File too large\n");
    }
    EXPECT_EQ(read_text(path), "scale=float\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_EQ(sdl_settings_get("bind"), value);
    ASSERT_EQ(sdl_settings_save(), 0);
    EXPECT_EQ(read_text(path), "scale=float\nbind=" + value + "\n");

    // No folder for the temporary file; a folder that the rename cannot replace (made after the
    // load, which would refuse it).
    const std::string folder = dir / "folder.ini";
    const std::pair<std::string, const char *> failures[] = {
        {dir / "none/settings.ini", "No such file or directory"},
        {folder, "Is a directory"},
    };
    for (const auto &[file, reason] : failures) {
        ASSERT_EQ(sdl_settings_load(file.c_str()), 0);
        EXPECT_EQ(sdl_settings_set("crt", "1"), 1);
        std::filesystem::create_directory(folder);
        testing::internal::CaptureStderr();
        EXPECT_EQ(sdl_settings_save(), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot write " + file + ": " + reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
        std::filesystem::remove(folder);
    }
}
