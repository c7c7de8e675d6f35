// desktop_test.cpp - the applications-menu entry with the game's own definition, added to and
// removed from a data folder of the test's own (XDG_DATA_HOME): the desktop file's keys, the
// program path quoted for its Exec key, the icon written as a PNG with the window icon's pixels,
// and the failures when the folder cannot be had or written.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop.h"
#include "icon.h"

namespace {

// Each fixture test gets its own temporary data folder, and the code under test finds it through
// the process's environment. One test installs, compares the files on disk with what is expected
// and removes them again; another redirects or unsets the environment variables to force failures.
// The quoting test needs no folder and compares strings only. Files are read back whole, and one
// that cannot be opened reads as an empty string, so a comparison with expected text fails.
std::string read_file(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

class Desktop : public testing::Test {
protected:
    std::string data, entry, icon;
    char text[1200];

    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place.
        char name[] = "/tmp/desktop_test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        data = name;
        setenv("XDG_DATA_HOME", name, 1);
        entry = data + "/applications/orvandexis-boltrush.desktop";
        icon = data + "/icons/hicolor/32x32/apps/orvandexis-boltrush.png";
    }

    // Runs even when SetUp fails; data is then still empty and rm gets no path to delete.
    void TearDown() override { std::system(("rm -rf " + data).c_str()); }
};

TEST_F(Desktop, InstallWritesTheEntryAndIconAndRemoveTakesThemAway) {
    EXPECT_EQ(sdl_desktop_offered(), 1);
    EXPECT_EQ(sdl_desktop_installed(), 0);
    ASSERT_EQ(sdl_desktop_install(text, sizeof text), 0) << text;
    EXPECT_EQ(std::string(text), "Added to the applications menu as " + entry + ".");
    EXPECT_EQ(sdl_desktop_installed(), 1);

    // readlink adds no terminator: the zeroed array and the byte held back supply it.
    char program[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", program, sizeof program - 1), 0);
    // A backslash grows to four characters, the largest growth among the quoting cases below: 4 *
    // (PATH_MAX - 1), two quotes and the terminator still fit.
    char exec[4 * PATH_MAX];
    ASSERT_TRUE(sdl_desktop_exec(program, exec, sizeof exec));
    EXPECT_EQ(read_file(entry), "[Desktop Entry]\nType=Application\nName=Bolt Rush\n"
                                "Comment=The Amiga game, played from your own disk images\nExec=" +
                                    std::string(exec) + "\nIcon=" + icon + "\nTerminal=false\nCategories=Game;\n");

    int width, height, channels;
    // The final 4 makes stb_image return RGBA whatever the file holds, while channels still
    // reports the file's own count, so the check below proves the PNG has alpha.
    stbi_uc *pixels = stbi_load(icon.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(width, sdl_icon_width);
    EXPECT_EQ(height, sdl_icon_height);
    EXPECT_EQ(channels, 4);
    int wrong = 0;
    for (int i = 0; i < width * height && wrong < 3; i++) {
        const uint32_t c = sdl_icon_pixels[i];
        const stbi_uc *p = pixels + 4 * i;
        // Repacks the R, G, B, A bytes as 0xAARRGGBB, the icon's layout: 12 34 56 FF becomes
        // 0xFF123456.
        const uint32_t got = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        // The comma keeps the count under the if, so the loop stops after three mismatches.
        if (got != c) ADD_FAILURE() << "pixel " << i << ": 0x" << std::hex << got << ", drawn 0x" << c, wrong++;
    }
    stbi_image_free(pixels);

    ASSERT_EQ(sdl_desktop_install(text, sizeof text), 0) << "again: replaced";
    ASSERT_EQ(sdl_desktop_remove(text, sizeof text), 0) << text;
    EXPECT_STREQ(text, "Removed from the applications menu.");
    EXPECT_FALSE(exists(entry));
    EXPECT_FALSE(exists(icon));
    EXPECT_EQ(sdl_desktop_installed(), 0);
    EXPECT_EQ(sdl_desktop_remove(text, sizeof text), 0) << "nothing left to remove is no failure";
}

TEST_F(Desktop, FailuresSayWhy) {
    // The data folder is a file: nothing can be made inside it.
    std::ofstream(data + "/file") << "x";
    setenv("XDG_DATA_HOME", (data + "/file").c_str(), 1);
    EXPECT_EQ(sdl_desktop_install(text, sizeof text), -1);
    // The message names the icon, not the entry: the icon is the write that fails first.
    EXPECT_EQ(std::string(text), "Not added: cannot write " + data + "/file/icons/hicolor/32x32/apps/"
                                                                   "orvandexis-boltrush.png.");
    EXPECT_EQ(sdl_desktop_installed(), 0);

    // A relative XDG_DATA_HOME is ignored for HOME's folder.
    setenv("XDG_DATA_HOME", "relative/share", 1);
    // Copied, since the setenv below may invalidate getenv's pointer.
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", data.c_str(), 1);
    EXPECT_EQ(sdl_desktop_install(text, sizeof text), 0) << text;
    EXPECT_TRUE(exists(data + "/.local/share/applications/orvandexis-boltrush.desktop"));

    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_EQ(sdl_desktop_install(text, sizeof text), -1);
    EXPECT_STREQ(text, "Not added: there is no data folder (neither XDG_DATA_HOME nor HOME is set).");
    EXPECT_EQ(sdl_desktop_remove(text, sizeof text), -1);
    EXPECT_EQ(sdl_desktop_installed(), 0);
    // The environment outlives the test. The checks above are EXPECTs, so a failed one still
    // reaches this line.
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
}

TEST(DesktopExec, ProgramPathQuotedForTheExecKey) {
    // The expected strings carry C's escaping too: four backslashes before $ in the source are two
    // in the output.
    const struct {
        const char *path, *exec;
    } cases[] = {
        {"/opt/boltrush", "\"/opt/boltrush\""},
        {"/home/a b/boltrush", "\"/home/a b/boltrush\""},
        {"/x/\"q\"", "\"/x/\\\\\"q\\\\\"\""},  // '"': \" inside the quotes, its backslash escaped
        {"/x/a\\b", "\"/x/a\\\\\\\\b\""},        // a backslash: four
        {"/x/$HOME`id`", "\"/x/\\\\$HOME\\\\`id\\\\`\""},
        {"/x/100%", "\"/x/100%%\""},
        {"/x/new\nline", "\"/x/new\\nline\""},
    };
    for (const auto &c : cases) {
        char out[256];
        ASSERT_TRUE(sdl_desktop_exec(c.path, out, sizeof out)) << c.path;
        EXPECT_STREQ(out, c.exec) << c.path;
    }
    // The quoted path needs 13 + 2 characters and a terminator, 16 bytes; with 8 the call must
    // report failure.
    char small[8];
    EXPECT_FALSE(sdl_desktop_exec("/opt/boltrush", small, sizeof small));
}

} // namespace
