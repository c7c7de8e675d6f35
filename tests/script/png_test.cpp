// png_test.cpp - screenshots read back with zlib: the signature, the chunks and their CRCs, the
// stored deflate blocks, and every pixel against the captured picture.
#include <zlib.h>

#include "png.h"
#include "script_probe.h"

namespace {

// Chunk lengths, CRCs, the picture's size and the zlib checksum are all stored high byte first.
// The casts come before the shifts because a byte of 0x80 or more shifted left by 24 would not fit
// in an int.
uint32_t be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

struct Chunk {
    std::string type;
    Bytes data;
};

// The file's chunks in order; the test fails on a bad signature, a short chunk or a wrong CRC.
std::vector<Chunk> chunks_of(const Bytes &file) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<Chunk> chunks;
    EXPECT_TRUE(file.size() >= 8 && std::memcmp(file.data(), sig, 8) == 0);
    for (size_t at = 8; at < file.size();) {
        // The first test guarantees the 12 bytes of length, type and CRC before be32 reads any of
        // them. Subtracting from the file size, rather than adding to the offset, means a huge
        // length cannot wrap around and pass.
        if (file.size() - at < 12 || file.size() - at - 12 < be32(&file[at])) {
            ADD_FAILURE() << "a chunk runs past the end at " << at;
            break;
        }
        const uint32_t length = be32(&file[at]);
        const uint8_t *type = &file[at + 4];
        // The CRC covers the type and the data but not the length field.
        EXPECT_EQ(be32(type + 4 + length), uint32_t(crc32(0, type, 4 + length))) << "CRC at " << at;
        chunks.push_back({std::string(type, type + 4), Bytes(type + 4, type + 4 + length)});
        at += 12 + length;
    }
    return chunks;
}

// The picture in RGB bytes, row after row, by zlib's inflate; empty when it fails.
Bytes pixels_of(const std::vector<Chunk> &chunks, uint32_t *width, uint32_t *height) {
    EXPECT_EQ(chunks.size(), 3u);
    // The expectation above does not stop the function, so this return keeps the indexing below in
    // bounds.
    if (chunks.size() != 3) return {};
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());
    const Bytes &h = chunks[0].data;
    EXPECT_EQ(h.size(), 13u);
    *width = be32(&h[0]);
    *height = be32(&h[4]);
    EXPECT_EQ(Bytes(h.begin() + 8, h.end()), Bytes({8, 2, 0, 0, 0})); // 8-bit RGB, no interlace
    // One filter byte, then three bytes a pixel: 961 bytes for a width of 320.
    const size_t row = 1 + 3 * size_t(*width);
    // The spare byte lets a stream that is one byte too long inflate and fail the size check; a
    // longer one makes uncompress fail.
    Bytes raw(row * *height + 1);
    uLongf size = uLongf(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &size, chunks[1].data.data(), uLong(chunks[1].data.size())), Z_OK);
    EXPECT_EQ(size, row * *height);
    Bytes rgb;
    for (uint32_t y = 0; y < *height; y++) {
        EXPECT_EQ(raw[y * row], 0) << "filter of row " << y;
        rgb.insert(rgb.end(), raw.begin() + long(y * row + 1), raw.begin() + long((y + 1) * row));
    }
    return rgb;
}

// A probe screen with everything on it: the stripes in four colours and the sprite.
Machine *striped_probe() {
    Machine *m = boot_probe();
    EXPECT_TRUE(run_script(m, "key space\nuntil colours 5 20").ends_with("end"));
    EXPECT_EQ(script_colours(m), 5);
    return m;
}

TEST(Png, ShotHoldsTheCapturedPictureExactly) {
    Machine *m = striped_probe();
    TempFolder folder;
    // The second rectangle has the largest size accepted, 335 by 288, and starts left of and above
    // the captured area's origin.
    const SdlRect rects[] = {{0, 17, 320, 256}, {-3, 10, 335, 288}, {100, 150, 1, 1}};
    for (const SdlRect &r : rects) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.width << "x" << r.height);
        const std::string path = folder / "shot.png";
        ASSERT_EQ(sdl_png_write(path.c_str(), denise_picture(m), r), nullptr);
        uint32_t width = 0, height = 0;
        const Bytes rgb = pixels_of(chunks_of(read_file(path)), &width, &height);
        ASSERT_EQ(width, uint32_t(r.width));
        ASSERT_EQ(height, uint32_t(r.height));
        ASSERT_EQ(rgb.size(), size_t(3) * width * height);
        int wrong = 0;
        for (int y = 0; y < r.height; y++)
            for (int x = 0; x < r.width; x++) {
                const uint8_t *p = &rgb[3 * (size_t(y) * width + x)];
                // Row 17 in the rectangle's coordinates is row 0 for denise_capture. Mismatches
                // are counted so that a bad picture gives one failure, not up to 96480.
                wrong += (uint32_t(p[0]) << 16 | p[1] << 8 | p[2]) != denise_capture(m, r.x + x, r.y + y - 17);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Png, WideRowsTakeFourStoredBlocks) {
    Machine *m = striped_probe();
    TempFolder folder;
    ASSERT_EQ(sdl_png_write((folder / "wide.png").c_str(), denise_picture(m), {0, 17, 322, 256}), nullptr);
    const std::vector<Chunk> chunks = chunks_of(read_file(folder / "wide.png"));
    ASSERT_EQ(chunks.size(), 3u);
    const Bytes &z = chunks[1].data;
    ASSERT_GE(z.size(), 6u);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], 0x01);
    std::vector<std::pair<int, size_t>> blocks; // final flag, length
    Bytes raw;
    size_t at = 2;
    // Each block needs its five header bytes in front of the four-byte checksum that ends the
    // stream.
    while (at + 5 <= z.size() - 4) {
        // Deflate stores these two fields low byte first, unlike the rest of the file.
        const size_t length = z[at + 1] | z[at + 2] << 8, complement = z[at + 3] | z[at + 4] << 8;
        EXPECT_EQ(length ^ complement, 0xFFFFu);
        EXPECT_EQ(z[at] & ~1, 0) << "a stored block";
        blocks.emplace_back(z[at] & 1, length);
        // The end is clamped so that a wrong length cannot read past the stream; the position
        // check after the loop then fails.
        raw.insert(raw.end(), z.begin() + long(at + 5), z.begin() + long(std::min(at + 5 + length, z.size())));
        at += 5 + length;
        if (blocks.back().first) break;
    }
    // 256 rows of 1 + 3 * 322 = 967 bytes make 247552. A stored block holds at most 65535, so
    // three full ones leave 50947 for the last.
    EXPECT_EQ(blocks, (std::vector<std::pair<int, size_t>>{{0, 65535}, {0, 65535}, {0, 65535}, {1, 50947}}));
    EXPECT_EQ(raw.size(), 967u * 256);
    ASSERT_EQ(at + 4, z.size());
    // Adler-32 starts from 1 and runs over the uncompressed bytes, filter bytes included.
    EXPECT_EQ(be32(&z[at]), uint32_t(adler32(1, raw.data(), uInt(raw.size()))));
}

TEST(Png, RefusesWhatItCannotWrite) {
    Machine *m = boot_probe();
    TempFolder folder;
    const std::string path = folder / "shot.png";
    // No width, a negative height, then one column and one row beyond the largest size.
    for (SdlRect r : {SdlRect{0, 17, 0, 256}, SdlRect{0, 17, 320, -1}, SdlRect{0, 17, 336, 256}, SdlRect{0, 17, 320, 289}}) {
        EXPECT_STREQ(sdl_png_write(path.c_str(), denise_picture(m), r), "the picture is empty or larger than a frame");
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_NE(sdl_png_write((folder / "none/shot.png").c_str(), denise_picture(m), {0, 17, 320, 256}), nullptr);
    EXPECT_STREQ(sdl_png_write("/dev/full", denise_picture(m), {0, 17, 320, 256}), "a device, not a regular file");
    // An existing file is replaced whole.
    write_text(path, std::string(400000, 'x'));
    // Any old bytes left after the new end would be read as a chunk of length 0x78787878 and fail
    // in chunks_of.
    EXPECT_EQ(sdl_png_write(path.c_str(), denise_picture(m), {0, 17, 1, 1}), nullptr);
    uint32_t width = 0, height = 0;
    EXPECT_EQ(pixels_of(chunks_of(read_file(path)), &width, &height).size(), 3u);
}

} // namespace
