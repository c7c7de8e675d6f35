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

void put32(Bytes &out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void put_chunk(Bytes &out, const char *type, const Bytes &data) {
    put32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, uint32_t(crc32(0, &out[start], uInt(out.size() - start))));
}

// 0x00RRGGBB pixels as an 8-bit RGB PNG, for looking at a failure; false when it cannot be written.
bool write_png(const std::string &path, const std::vector<uint32_t> &pixels, int width, int height) {
    Bytes raw;
    for (int y = 0; y < height; y++) {
        raw.push_back(0);
        for (int x = 0; x < width; x++) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            raw.insert(raw.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        }
    }
    Bytes packed(compressBound(uLong(raw.size())));
    uLongf size = uLongf(packed.size());
    if (compress(packed.data(), &size, raw.data(), uLong(raw.size())) != Z_OK) return false;
    packed.resize(size);
    Bytes header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    put_chunk(file, "IHDR", header);
    put_chunk(file, "IDAT", packed);
    put_chunk(file, "IEND", {});
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && written;
}

// A rectangle of our frame (rows and columns, end exclusive) where the model deliberately differs
// from the hardware, and why. With `shifts`, a pixel there must still equal the reference's pixel
// that many columns to its left for one of them (the same picture, drawn later); without, it may
// differ in any way.
struct Accepted {
    int row0, row1, col0, col1;
    const char *reason;
    std::vector<int> shifts = {};
};

struct Case {
    const char *name;
    std::vector<Accepted> accepted;
};

// The first frame row of a line.
constexpr int row(int line) { return 2 * (line - 25); }
// The first frame column of a lores position.
constexpr int col(int lores) { return 2 * (lores - 120); }
constexpr int ALL_ROWS = AMIGA_FRAME_H;

// The copper's model against the hardware's. The hardware leaves a WAIT in the slot before the
// position it waits for when that slot is free, where ours compares at the position itself, and it
// shows a register write at colour clock h from lores position 2h where ours shows it from 2h + 1:
// a write after a WAIT lands 5 lores pixels later here, 1 pixel when the fetch took that slot.
const char *const COPPER_WAKE = "a write after a WAIT lands 5 lores pixels later (the WAIT wakes at its position)";
const char *const COPPER_WAKE_TAKEN = "a write after a WAIT lands 1 lores pixel later (the slot before was the fetch's)";
const char *const COPPER_PHASE = "the hardware's earlier wake-up puts the MOVEs in another phase of the fetch's slots";
const char *const COPPER_SKIP = "a SKIP takes two slots here, four on the hardware";
const char *const COPPER_JUMP = "a COPJMP fetches from the new list in the next slot here, two slots later on the hardware";
const char *const COPPER_LINE_END = "the copper's last slot of a line is 0xE2 here (0xE0 is never free), 0xE1 on the hardware";
const char *const COPPER_PLANES_78 = "a 16-bit lores fetch of 7 or 8 planes takes the copper slots 6 planes take here; "
                                     "on the hardware planes 7 and 8 take the other two";
const char *const COPPER_HIRES_END = "the hardware's hires fetch frees the copper 4 colour clocks before ours";
const char *const COPPER_WIDE = "wide fetches take no copper slots here; on the hardware they take some";

// The sprites' model against the hardware's.
const char *const SPRITE_LORES_SUB = "lores sprites ignore the sub-pixel start bits here (a lores pixel's two halves are "
                                     "alike); the hardware moves them by a hires pixel";
const char *const SPRITE_RESTART = "a use starting on the line the previous one stopped shows from that line here, "
                                   "from the next line (one row fewer) on the hardware";
const char *const SPRITE_FETCH_AT_START = "a line's sprite fetches come at its start here, before the copper's writes at "
                                          "that start; on the hardware they come after them";
const char *const SPRITE_SLOTS = "all eight sprites are fetched here whatever the bitplane fetch; on the hardware a "
                                 "fetch starting at DDFSTRT takes the line's DMA of every sprite n with 0x15 + 4n >= DDFSTRT";
const char *const SPRITE_BLANKED_BORDER = "with BRDRBLNK and BRDSPRT sprites show in the black border here; the "
                                          "hardware blanks them with it";

// The blitter's model against the hardware's. (With B fetched, the two shift B alike: the old word
// starts at 0 in every blit on both.)
const char *const BLIT_B_HELD = "with B off, BLTBDAT is shifted at each word here, carrying the one before in; "
                                "the hardware shifts it once as it is written";
const char *const BLIT_ASCENDING_FILL = "fill works in descending blits only here; the hardware also fills ascending "
                                        "ones, the carry running through the words left to right";
const char *const BLIT_WORD_ORDER = "an ascending copy one word right onto the same lines repeats its first word "
                                    "here; the hardware writes each word after reading the next, and copies";

// The bitplanes' model against the hardware's.
const char *const BPL_BLANK_LEFT = "the hardware shows the border left of where the line's fetched data starts "
                                   "unscrolled; ours shows playfield index 0 across the whole window";
const char *const BPL_BLANK_RIGHT = "the hardware shows the border from 32 pixels after where the line's fetched data "
                                    "ends unscrolled; ours shows playfield index 0 up to the window's stop";
const char *const BPL_WINDOW_CARRIED = "a window that the hardware does not close on its line (its stop beyond the "
                                       "line's end, or its start after its stop) stays open into the next line up to "
                                       "the stop; ours holds the positions from start to stop on each line only";
const char *const BPL_DDF_LOW_BITS = "DDFSTRT with bit 1 set: the hardware starts the fetch at the next slot; ours "
                                     "ignores bits 1-0";
const char *const BPL_WIDE_OFF_GRID = "a 64-bit fetch starting off its unit's grid: the hardware fetches a unit less "
                                      "(in high resolution for plane 1 alone), ours counts the words from DDFSTRT, so "
                                      "the later lines start 8 bytes off";
const char *const BPL_SUB_PIXEL = "BPLCON1's sub-pixel delays (bits 9-8, 13-12) are not drawn here; the hardware "
                                  "delays the playfield by that fraction of a lores pixel";
const char *const BPL_EHB_BPLAM = "half-brite with a BPLCON4 XOR reaching bits 7-6: the hardware shows indices of 64 and "
                                  "above at full brightness; ours halves every index with bit 5 set after the XOR";

const Case cases[] = {
    {"calibrate", {}},
    {"copper_wait",
     {{row(0x5E), row(0x5F), col(440), COLS, COPPER_LINE_END},
      {row(0x98), row(0xA8), 0, COLS, COPPER_SKIP},
      {row(0xB8), row(0xB9), 0, COLS, COPPER_JUMP},
      {0, ALL_ROWS, 0, COLS, COPPER_WAKE, {10}}}},
    {"copper_slots",
     {{row(0x30), row(0x50), 0, COLS, COPPER_WAKE, {10}},
      {row(0x50), row(0x58), 0, COLS, COPPER_PHASE},
      {row(0x58), row(0x60), 0, COLS, COPPER_WAKE_TAKEN, {2}},
      {row(0x60), row(0x68), 0, COLS, COPPER_PHASE},
      {row(0x68), row(0x70), 0, COLS, COPPER_WAKE_TAKEN, {2}},
      // the 8-plane band's last run ends late on the hardware, and so starts the next band's first
      {row(0x70), row(0x91), 0, COLS, COPPER_PLANES_78},
      {row(0x91), row(0xA0), 0, COLS, COPPER_WAKE, {10}},
      {row(0xA0), row(0xA8), 0, COLS, COPPER_PHASE},
      {row(0xA8), row(0xB0), 0, col(440), COPPER_WAKE_TAKEN, {2}},
      {row(0xA8), row(0xB0), col(440), COLS, COPPER_LINE_END},
      {row(0xB0), row(0xB8), 0, col(440), COPPER_WAKE, {10}},
      {row(0xB0), row(0xB8), col(440), COLS, COPPER_HIRES_END},
      {row(0xB8), row(0xC0), 0, COLS, COPPER_WAKE, {10}},
      {row(0xC0), row(0xE0), 0, COLS, COPPER_WIDE}}},
    // sprite 5 of the reuse band has both sub-pixel bits; sprite 3's last use starts where its previous one stopped
    {"sprite_w16",
     {{row(128), row(170), col(338), col(355), SPRITE_LORES_SUB, {-1}},
      {row(280), row(292), col(258), col(274), SPRITE_RESTART}}},
    {"sprite_w32",
     {{row(128), row(170), col(358), col(391), SPRITE_LORES_SUB, {-1}},
      {row(280), row(292), col(258), col(290), SPRITE_RESTART}}},
    {"sprite_w64",
     {{row(128), row(170), col(378), col(443), SPRITE_LORES_SUB, {-1}},
      {row(280), row(292), col(258), col(322), SPRITE_RESTART}}},
    {"sprite_copper", {{row(285), row(293), 0, COLS, SPRITE_BLANKED_BORDER}}},
    // at line 178 the copper points sprite 0 at another list (so its next use comes from there too)
    // and writes sprite 1's SPRxCTL again
    {"sprite_playfield",
     {{row(178), row(205), col(145), col(165), SPRITE_FETCH_AT_START},
      {row(178), row(179), col(194), col(210), SPRITE_FETCH_AT_START}}},
    // DDFSTRT 0x30, 0x28, 0x20, 0x18 from line 90 on, 40 lines each: sprites 7, 5-7, 3-7, 1-7 are lost
    {"sprite_overscan",
     {{row(90), row(120), col(0x89 + 36 * 7 + 1), COLS, SPRITE_SLOTS},
      {row(130), row(160), col(0x89 + 36 * 5 + 2), COLS, SPRITE_SLOTS},
      {row(170), row(200), col(0x89 + 36 * 3), COLS, SPRITE_SLOTS},
      {row(210), row(240), col(0x89 + 36 * 1 + 1), COLS, SPRITE_SLOTS}}},
    // cell 19: B off, BLTBDAT 0xA5C3, BSH 3, over 4 words and 16 lines at (240, 104)
    {"blit_area", {{row(0x94), row(0xA4), col(0x171), col(0x1B1), BLIT_B_HELD}}},
    // cell 21: fill bits in an ascending blit, 4 words and 16 lines at (80, 128); cell 24: the
    // copy one word right, 3 words and 8 lines at (16, 152)
    {"blit_desc",
     {{row(0xAC), row(0xBC), col(0xD1), col(0x111), BLIT_ASCENDING_FILL},
      {row(0xC4), row(0xCC), col(0x91), col(0xC1), BLIT_WORD_ORDER}}},
    {"blit_line", {}},
    {"bpl_depths", {}},
    {"bpl_fetch", {}},
    // the last two bands, high and low resolution, are delayed by BPLCON1 0x2200 alone
    {"bpl_scroll",
     {{row(0xEC), row(0xF8), col(0x81), col(0x1C1) - 1, BPL_SUB_PIXEL, {-1}},
      {row(0xEC), row(0xF8), col(0x1C1) - 1, col(0x1C1), BPL_SUB_PIXEL}}},
    {"bpl_window", {}},
    {"bpl_blank",
     {{row(0x2C), row(0x50), col(0x81), col(0xA1), BPL_BLANK_LEFT},
      {row(0x2C), row(0x50), col(0x1A1), COLS, BPL_BLANK_RIGHT},
      {row(0x50), row(0x51), col(0x81), col(0x99), BPL_WINDOW_CARRIED},
      {row(0x5C), row(0x68), col(0x81), COLS, BPL_WINDOW_CARRIED},
      {row(0x68), row(0x74), col(0x81), col(0xA1), BPL_BLANK_LEFT},
      {row(0x68), row(0x74), col(0x1A1), COLS, BPL_BLANK_RIGHT}}},
    // DDFSTRT 0x3A in lores, 0x3E in hires; 64-bit fetches from 0x30 in lores, 0x3C in hires
    {"bpl_starts",
     {{row(0x50), row(0x5C), col(0x81), COLS, BPL_DDF_LOW_BITS},
      {row(0x99), row(0xA4), 0, COLS, BPL_WIDE_OFF_GRID},
      {row(0xC8), row(0xD4), col(0x81), COLS, BPL_DDF_LOW_BITS},
      {row(0xED), row(0xF8), 0, COLS, BPL_WIDE_OFF_GRID}}},
    {"bpl_colours", {{row(0x98), row(0xA4), col(0x81), col(0x1C1), BPL_EHB_BPLAM}}},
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
        for (int column = 0; column < COLS; column++) {
            const uint32_t o = m->frame[size_t(OUR_FIRST_ROW + r) * AMIGA_FRAME_W + size_t(column)];
            const uint32_t u = ref[size_t(r) * UAE_W + size_t(UAE_FIRST_COL + column)];
            ours[size_t(r) * COLS + size_t(column)] = o;
            if (o == u) continue;
            const int frame_row = r + OUR_FIRST_ROW;
            const bool accepted = std::any_of(c.accepted.begin(), c.accepted.end(), [&](const Accepted &a) {
                if (frame_row < a.row0 || frame_row >= a.row1 || column < a.col0 || column >= a.col1) return false;
                return a.shifts.empty() || std::any_of(a.shifts.begin(), a.shifts.end(), [&](int shift) {
                           return o == ref[size_t(r) * UAE_W + size_t(UAE_FIRST_COL + column - shift)];
                       });
            });
            diff[size_t(r) * COLS + size_t(column)] = accepted ? 0x404040 : 0xFF0000;
            if (accepted) continue;
            differing++;
            if (shown++ < 8) {
                char line[160];
                std::snprintf(line, sizeof line, "  row %d col %d (line %d, lores %d.%d): ours %06X, reference %06X\n",
                              frame_row, column, 25 + frame_row / 2, 120 + column / 2, column % 2, o, u);
                first += line;
            }
        }
    if (differing) {
        const std::string base = std::string(CHIPSET_OUT) + "/" + c.name;
        EXPECT_TRUE(write_png(base + "-ours.png", ours, COLS, ROWS));
        EXPECT_TRUE(write_png(base + "-diff.png", diff, COLS, ROWS));
    }
    EXPECT_EQ(differing, 0) << "pixels differ from the reference; the first:\n"
                            << first << "our frame and the differences: " << CHIPSET_OUT << "/" << c.name
                            << "-{ours,diff}.png";
}

INSTANTIATE_TEST_SUITE_P(Corpus, ChipsetUae, ::testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &p) { return std::string(p.param.name); });

} // namespace
