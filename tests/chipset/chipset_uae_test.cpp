// chipset_uae_test.cpp - the chipset against an independent emulator. Every program of the corpus
// (programs/*.c) boots from its own disk, takes the display over and draws one static picture;
// the reference emulator photographed the same disk (references/*.png, its raw 752 x 572 frame).
// Each case boots the disk here, runs until the picture has settled and compares the whole frame
// buffer with the reference, pixel for pixel, through the mapping that the calibration picture
// fixed. Places where the machine's model deliberately differs from the hardware are listed with
// each case and their reason; any other difference fails, and leaves our frame and a map of the
// differing pixels beside the test for a look.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "png.h"
#include "system_fixture.h"

namespace {

// The reference's frame: row r shows line 26 + r / 2, column c lores position 92 + c / 2 (found
// with programs/calibrate.c: the window 0x2C81 starts at column 74, row 36).
constexpr int UAE_W = 752, UAE_H = 572, UAE_FIRST_LINE = 26, UAE_FIRST_LORES = 92;
// Our frame's row r shows line 25 + r / 2 and column c lores position 120 + c / 2, so the rows of
// lines 26-311 and every column are compared.
constexpr int OUR_FIRST_ROW = 2 * (UAE_FIRST_LINE - 25), UAE_FIRST_COL = 2 * (120 - UAE_FIRST_LORES);
constexpr int ROWS = UAE_H, COLS = AMIGA_FRAME_W;
static_assert(OUR_FIRST_ROW + ROWS <= AMIGA_FRAME_H && UAE_FIRST_COL + COLS <= UAE_W);

// Frames run before the picture is taken: the boot and the takeover need fewer than half.
constexpr int SETTLE_FRAMES = 150;

uint32_t be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// An 8-bit RGB or RGBA PNG without interlace as 0x00RRGGBB pixels; an error text, or "".
std::string read_png(const std::string &path, int *width, int *height, std::vector<uint32_t> *pixels) {
    const Bytes file = read_file(path);
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (file.size() < 8 || std::memcmp(file.data(), sig, 8) != 0) return path + ": not a PNG file";
    Bytes idat;
    int bpp = 0;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = be32(&file[at]);
        if (length > file.size() - at - 12) return path + ": a chunk runs past the end";
        const uint8_t *type = &file[at + 4], *data = type + 4;
        if (!std::memcmp(type, "IHDR", 4) && length >= 13) {
            *width = int(be32(data));
            *height = int(be32(data + 4));
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0 || *width <= 0 || *height <= 0 ||
                *width > 4096 || *height > 4096)
                return path + ": not an 8-bit RGB picture without interlace";
            bpp = data[9] == 2 ? 3 : 4;
        } else if (!std::memcmp(type, "IDAT", 4)) {
            idat.insert(idat.end(), data, data + length);
        }
        at += 12 + length;
    }
    if (!bpp) return path + ": no header";
    const size_t stride = size_t(*width) * size_t(bpp);
    Bytes raw((stride + 1) * size_t(*height));
    uLongf size = uLongf(raw.size());
    if (uncompress(raw.data(), &size, idat.data(), uLong(idat.size())) != Z_OK || size != raw.size())
        return path + ": the picture data does not inflate to its size";
    pixels->assign(size_t(*width) * size_t(*height), 0);
    Bytes prev(stride, 0), line(stride);
    for (int y = 0; y < *height; y++) {
        const uint8_t *in = &raw[size_t(y) * (stride + 1)];
        const uint8_t filter = in[0];
        if (filter > 4) return path + ": unknown row filter";
        for (size_t x = 0; x < stride; x++) {
            const int a = x >= size_t(bpp) ? line[x - size_t(bpp)] : 0, b = prev[x],
                      c = x >= size_t(bpp) ? prev[x - size_t(bpp)] : 0;
            const int predictor[5] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
            line[x] = uint8_t(in[1 + x] + predictor[filter]);
        }
        for (int x = 0; x < *width; x++) {
            const uint8_t *p = &line[size_t(x) * size_t(bpp)];
            (*pixels)[size_t(y) * size_t(*width) + size_t(x)] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        prev = line;
    }
    return "";
}

// A rectangle of our frame (rows and columns, end exclusive) where the model deliberately differs
// from the hardware, and why.
struct Accepted {
    int row0, row1, col0, col1;
    const char *reason;
};

struct Case {
    const char *name;
    std::vector<Accepted> accepted;
};

const Case cases[] = {
    {"calibrate", {}},
    {"bpl_depths", {}},
    {"bpl_fetch", {}},
    {"bpl_scroll", {}},
    {"bpl_window", {}},
    {"bpl_blank",
     {{38, 110, 18, 82, "the chip shows the border left of where the fetched data starts unscrolled; the model shows "
                        "playfield index 0 across the whole window"},
      {38, 110, 594, 670, "the chip shows the border from 32 pixels after where the fetched data ends unscrolled; the "
                          "model shows playfield index 0 to the window's stop"},
      {110, 112, 18, 66, "a window stop beyond the line's end never closes the chip's window, which stays open into the "
                         "next line up to its stop; the model's window holds the positions from start to stop only"},
      {134, 158, 18, 670, "a window whose start is after its stop: the chip opens it at the start and keeps it to the "
                          "stop on the next line; the model's window holds the positions from start to stop only"},
      {158, 182, 18, 82, "as above, with the data scrolled: the chip's border reaches the unscrolled start"},
      {158, 182, 594, 670, "as above, with the data scrolled: the chip's border starts 32 pixels after the unscrolled end"}}},
    {"bpl_starts",
     {{110, 134, 18, 670, "DDFSTRT 0x3A: the chip starts the fetch at the next slot, 0x40; the model ignores bits 1-0"},
      {204, 278, 0, 670, "a 64-bit fetch from 0x30, off its unit's grid: the chip fetches a unit less, the model "
                         "counts the words from DDFSTRT, so the band's later lines start 8 bytes off"},
      {350, 374, 18, 670, "high resolution, DDFSTRT 0x3E: the chip starts the fetch at the next slot, 0x40; the model "
                          "ignores bits 1-0"},
      {424, 446, 0, 670, "a high-resolution 64-bit fetch from 0x3C, off its unit's grid: the chip fetches a unit less "
                         "for plane 1, the model counts the words from DDFSTRT for every plane"}}},
    {"bpl_colours",
     {{254, 278, 18, 658, "half-brite with BPLCON4 0xC0: the chip shows indices of 64 and above at full brightness, the "
                          "model halves every index whose bit 5 is set after the XOR"}}},
};

class ChipsetUae : public ::testing::TestWithParam<Case> {};

TEST_P(ChipsetUae, FrameEqualsTheReference) {
    const Case &c = GetParam();
    int width = 0, height = 0;
    std::vector<uint32_t> ref;
    const std::string error = read_png(std::string(CHIPSET_REFERENCES) + "/" + c.name + ".png", &width, &height, &ref);
    ASSERT_EQ(error, "") << "(make chipset-refs makes the references)";
    ASSERT_EQ(width, UAE_W);
    ASSERT_EQ(height, UAE_H);

    Machine *m = boot_disk((std::string(CHIPSET_DISKS) + "/chipset_" + c.name + "_disk.adf").c_str());
    run_frames(m, SETTLE_FRAMES);
    ASSERT_FALSE(m->fatal) << m->fatal_text << "\n" << log_text();

    std::vector<uint32_t> diff(size_t(ROWS) * COLS, 0), ours(size_t(ROWS) * COLS);
    int differing = 0, shown = 0;
    std::string first;
    for (int r = 0; r < ROWS; r++)
        for (int col = 0; col < COLS; col++) {
            const uint32_t o = m->frame[size_t(OUR_FIRST_ROW + r) * AMIGA_FRAME_W + size_t(col)];
            const uint32_t u = ref[size_t(r) * UAE_W + size_t(UAE_FIRST_COL + col)];
            ours[size_t(r) * COLS + size_t(col)] = 0xFF000000 | o;
            if (o == u) continue;
            const bool accepted = std::any_of(c.accepted.begin(), c.accepted.end(), [&](const Accepted &a) {
                return r + OUR_FIRST_ROW >= a.row0 && r + OUR_FIRST_ROW < a.row1 && col >= a.col0 && col < a.col1;
            });
            diff[size_t(r) * COLS + size_t(col)] = accepted ? 0xFF404040 : 0xFFFF0000;
            if (accepted) continue;
            differing++;
            if (shown++ < 8) {
                char line[160];
                std::snprintf(line, sizeof line, "  row %d col %d (line %d, lores %d.%d): ours %06X, reference %06X\n",
                              r + OUR_FIRST_ROW, col, 25 + (r + OUR_FIRST_ROW) / 2, 120 + col / 2, col % 2, o, u);
                first += line;
            }
        }
    if (differing) {
        const std::string base = std::string(CHIPSET_OUT) + "/" + c.name;
        sdl_png_write_pixels((base + "-ours.png").c_str(), ours.data(), COLS, ROWS);
        sdl_png_write_pixels((base + "-diff.png").c_str(), diff.data(), COLS, ROWS);
    }
    EXPECT_EQ(differing, 0) << "pixels differ from the reference; the first:\n"
                            << first << "our frame and the differences: " << CHIPSET_OUT << "/" << c.name
                            << "-{ours,diff}.png";
}

INSTANTIATE_TEST_SUITE_P(Corpus, ChipsetUae, ::testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &p) { return std::string(p.param.name); });

} // namespace
