// png.cpp - the PNG screenshot writer: filter-free RGB rows in a zlib stream of stored deflate
// blocks, one IDAT chunk, CRC-32 and Adler-32 from zlib. The whole file is made in memory and
// written through the one writer, so that a shot cut short never leaves a torn file.
#include "png.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <zlib.h>

#include "amiga.h"
#include "platform.h"

namespace {

constexpr size_t ROW_MAX = 1 + 3 * size_t(SDL_PNG_MAX_WIDTH);
constexpr size_t RAW_MAX = ROW_MAX * SDL_PNG_MAX_HEIGHT;
constexpr size_t STORED_MAX = 65535; // the most one stored deflate block holds
constexpr size_t Z_MAX = 2 + (RAW_MAX + STORED_MAX - 1) / STORED_MAX * 5 + RAW_MAX + 4;

// The signature, then IHDR, IDAT and IEND, each with 12 bytes of length, type and CRC.
constexpr size_t FILE_MAX = 8 + 12 + 13 + 12 + Z_MAX + 12;

uint8_t sdl_png_raw[RAW_MAX];
uint8_t sdl_png_file[FILE_MAX];
constexpr uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

void put32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// A chunk at `at` whose `length` bytes of data are already in place after its head: the length,
// the type and the CRC-32 of type and data. Returns the end of the chunk.
size_t chunk(size_t at, const char *type, size_t length) {
    uint8_t *p = sdl_png_file + at;
    put32(p, uint32_t(length));
    std::memcpy(p + 4, type, 4);
    put32(p + 8 + length, uint32_t(crc32(crc32(0L, Z_NULL, 0), p + 4, uInt(4 + length))));
    return at + 12 + length;
}

// The raw image into a zlib stream of stored blocks at `z`; returns the stream's length.
size_t store(uint8_t *z, size_t raw) {
    uint8_t *start = z;
    *z++ = 0x78; // deflate, 32 KB window
    *z++ = 0x01; // no dictionary, lowest level; makes the header a multiple of 31
    for (size_t done = 0; done < raw;) {
        const size_t n = raw - done < STORED_MAX ? raw - done : STORED_MAX;
        *z++ = done + n == raw; // BFINAL, BTYPE 00
        z[0] = uint8_t(n);
        z[1] = uint8_t(n >> 8);
        z[2] = uint8_t(~n);
        z[3] = uint8_t(~n >> 8);
        std::memcpy(z + 4, sdl_png_raw + done, n);
        z += 4 + n;
        done += n;
    }
    put32(z, uint32_t(adler32(adler32(0L, Z_NULL, 0), sdl_png_raw, uInt(raw))));
    return size_t(z + 4 - start);
}

// The raw rows in sdl_png_raw as a PNG file of the given colour type (2 RGB, 6 RGBA).
const char *write_file(const char *path, int width, int height, uint8_t colour_type, size_t raw) {
    std::memcpy(sdl_png_file, sig, sizeof sig);
    uint8_t *header = sdl_png_file + 8 + 8;
    std::memset(header, 0, 13);
    put32(header, uint32_t(width));
    put32(header + 4, uint32_t(height));
    header[8] = 8; // bits per sample
    header[9] = colour_type; // compression, filter and interlace methods 0
    size_t at = chunk(8, "IHDR", 13);
    at = chunk(at, "IDAT", store(sdl_png_file + at + 8, raw));
    at = chunk(at, "IEND", 0);
    return sdl_file_replace(path, sdl_png_file, at);
}

constexpr const char *NO_PICTURE = "the picture is empty or larger than a frame";

} // namespace

const char *sdl_png_write(const char *path, const AmigaPicture &picture, const SdlRect &r) {
    if (r.width < 1 || r.width > SDL_PNG_MAX_WIDTH || r.height < 1 || r.height > SDL_PNG_MAX_HEIGHT) return NO_PICTURE;
    const size_t row = 1 + 3 * size_t(r.width), raw = row * size_t(r.height);
    for (int y = 0; y < r.height; y++) {
        uint8_t *p = sdl_png_raw + size_t(y) * row;
        *p++ = 0; // filter: none
        for (int x = 0; x < r.width; x++) {
            const uint32_t c = denise_capture_in(picture, r.x + x, r.y + y - 17);
            *p++ = uint8_t(c >> 16);
            *p++ = uint8_t(c >> 8);
            *p++ = uint8_t(c);
        }
    }
    return write_file(path, r.width, r.height, 2, raw); // truecolour
}

const char *sdl_png_write_pixels(const char *path, const uint32_t *pixels, int width, int height) {
    if (width < 1 || height < 1 || 1 + 4 * size_t(width) > RAW_MAX / size_t(height)) return NO_PICTURE;
    const size_t row = 1 + 4 * size_t(width), raw = row * size_t(height);
    for (int y = 0; y < height; y++) {
        uint8_t *p = sdl_png_raw + size_t(y) * row;
        *p++ = 0; // filter: none
        for (int x = 0; x < width; x++) {
            const uint32_t c = pixels[size_t(y) * size_t(width) + size_t(x)];
            *p++ = uint8_t(c >> 16);
            *p++ = uint8_t(c >> 8);
            *p++ = uint8_t(c);
            *p++ = uint8_t(c >> 24);
        }
    }
    return write_file(path, width, height, 6, raw); // truecolour with alpha
}
