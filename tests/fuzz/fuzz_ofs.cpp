// fuzz_ofs.cpp - the OFS/FFS volume reader over damaged volumes: the input patches a real volume
// made by mkadf (OFS, or FFS when the input says so), and every folder reachable from the root is
// walked: each entry examined, looked up again by its name, its file read whole and in pieces,
// written in place and read back, and the volume's usage counted.
//
// Input: a flags byte (bit 0: FFS), then patches of [block u16][offset u16][length u8][bytes].
#include "fuzz_support.h"

#include "hle_ofs.h"

#include <cstring>

namespace {

constexpr uint32_t BLOCKS = 1760, BLOCK = 512, DEPTH = 8, READ_MAX = 1u << 20;

Bytes base;
uint8_t image[DISK_BYTES];
uint8_t buffer[READ_MAX + 16], again[READ_MAX + 16], scratch[100];
uint8_t visited[BLOCKS];

void apply_patches(FuzzInput &in) {
    while (in.left() >= 5) {
        uint32_t block = in.u16() % BLOCKS, offset = in.u16() % BLOCK, length = in.u8();
        if (length > BLOCK - offset) length = BLOCK - offset;
        in.bytes(image + block * BLOCK + offset, length);
    }
}

void check_file(uint32_t header, const OfsEntry &e) {
    uint32_t want = e.size < READ_MAX ? e.size : READ_MAX;
    std::memset(buffer + want, 0xA5, 16);
    uint32_t got = hle_ofs_read(image, header, 0, buffer, want);
    FUZZ_CHECK(got <= want);
    for (int i = 0; i < 16; i++) FUZZ_CHECK(buffer[want + i] == 0xA5); // nothing beyond the request
    // The same bytes again in pieces of an odd size, from the middle and past the end.
    uint32_t at = 0;
    while (at < got) {
        uint32_t n = hle_ofs_read(image, header, at, again + at, 333);
        if (!n) break;
        at += n;
    }
    FUZZ_CHECK(at <= got);
    FUZZ_CHECK(std::memcmp(buffer, again, at) == 0);
    FUZZ_CHECK(hle_ofs_read(image, header, e.size, scratch, sizeof scratch) == 0);
    FUZZ_CHECK(hle_ofs_read(image, header, e.size - 1, scratch, 0xFFFFFFFFu) <= 1);
    // Writing what was read changes nothing a reader can see, and never writes more (a block
    // a damaged file lists twice gets the same bytes both times).
    FUZZ_CHECK(hle_ofs_write(image, header, 0, buffer, got) <= got);
    FUZZ_CHECK(hle_ofs_read(image, header, 0, again, got) == got);
    FUZZ_CHECK(std::memcmp(buffer, again, got) == 0);
    uint8_t marks[700];
    std::memset(marks, 0x5A, sizeof marks);
    FUZZ_CHECK(hle_ofs_write(image, header, got / 2, marks, sizeof marks) <= sizeof marks);
}

void walk(uint32_t dir, uint32_t depth) {
    if (depth > DEPTH || dir >= BLOCKS || visited[dir]) return;
    visited[dir] = 1;
    OfsEntry e;
    if (hle_ofs_entry(image, dir, &e) != 0 || e.type <= 0) return;
    for (uint32_t slot = 0; slot < 72; slot++) {
        uint32_t block = uint32_t(image[dir * BLOCK + 24 + 4 * slot]) << 24 | image[dir * BLOCK + 25 + 4 * slot] << 16 |
                         image[dir * BLOCK + 26 + 4 * slot] << 8 | image[dir * BLOCK + 27 + 4 * slot];
        for (uint32_t step = 0; step < 8 && block >= 2 && block < BLOCKS && !visited[block]; step++) {
            OfsEntry child;
            if (hle_ofs_entry(image, block, &child) != 0) break;
            FUZZ_CHECK(std::strlen(child.name) <= 31 && std::strlen(child.comment) <= 79);
            hle_ofs_lookup(image, dir, child.name);
            if (child.type < 0) {
                visited[block] = 1;
                check_file(block, child);
            } else {
                walk(block, depth + 1);
            }
            const uint8_t *chain = image + block * BLOCK + 496;
            block = uint32_t(chain[0]) << 24 | chain[1] << 16 | chain[2] << 8 | chain[3];
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    base = fuzz_read_file(FUZZ_DISK);
    FUZZ_CHECK(base.size() == DISK_BYTES);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput in{data, size};
    std::memcpy(image, base.data(), DISK_BYTES);
    if (in.u8() & 1) image[3] = 1;
    apply_patches(in);
    std::memset(visited, 0, sizeof visited);

    char name[32];
    if (hle_ofs_volume(image, name) == 0) FUZZ_CHECK(std::strlen(name) <= 31);
    uint32_t days, minutes, ticks, total, used, per_block;
    hle_ofs_volume_date(image, &days, &minutes, &ticks);
    if (hle_ofs_info(image, &total, &used, &per_block) == 0) FUZZ_CHECK(used <= total && total == 1758);
    for (const char *path : {"C", "s", "Big", "Overlays", "", "/", "a-name-of-thirty-one-characters"})
        hle_ofs_lookup(image, OFS_ROOT, path);
    walk(OFS_ROOT, 0);
    return 0;
}
