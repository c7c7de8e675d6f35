// hle_ofs.cpp - the OFS/FFS volume reader: volume name and date, name lookup along the hash
// chains, header entries, file data through the data block tables and their extension blocks
// (written in place, OFS checksums kept valid), and the free blocks of the bitmap.
//
// Every block number taken from the disk is checked before it is followed and every length is
// capped, so a damaged image ends an operation early but is never read outside its bytes.
#include "hle_ofs.h"

#include <cstring>

namespace {

constexpr uint32_t BLOCK_SIZE = 512, FIRST_BLOCK = 2, BLOCKS = 1760;
constexpr uint32_t HASH_SLOTS = 72;  // also the data block pointers held by a header or extension
constexpr uint32_t NAME_MAX = 31, COMMENT_MAX = 79, COMPONENT_MAX = 30;
constexpr uint32_t OFS_DATA = 488, FFS_DATA = 512;

constexpr uint32_t T_HEADER = 2, T_DATA = 8, T_LIST = 16;

// Field offsets inside a block.
constexpr uint32_t TYPE = 0, HIGH_SEQ = 8, DATA_SIZE = 12, CHECKSUM = 20, TABLE = 24,
                   TABLE_LAST = 308, BM_FLAG = 312, BM_PAGES = 316, PROTECT = 320,
                   BYTE_SIZE = 324, COMMENT = 328, DATE = 420, NAME = 432, VOLUME_DATE = 472,
                   HASH_CHAIN = 496, PARENT = 500, EXTENSION = 504, SEC_TYPE = 508,
                   OFS_BYTES = 24, BITMAP_BITS = 4;

enum Direction { OFS_READ, OFS_WRITE };

bool in_range(uint32_t block) { return block >= FIRST_BLOCK && block < BLOCKS; }

const uint8_t *at(const uint8_t *image, uint32_t block, uint32_t offset) {
    return image + block * BLOCK_SIZE + offset;
}

uint32_t get32(const uint8_t *image, uint32_t block, uint32_t offset) {
    const uint8_t *p = at(image, block, offset);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void put32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

bool is_ffs(const uint8_t *image) { return image[3] == 1; }

bool is_header(const uint8_t *image, uint32_t block) {
    return in_range(block) && get32(image, block, TYPE) == T_HEADER;
}

int32_t sec_type(const uint8_t *image, uint32_t block) { return int32_t(get32(image, block, SEC_TYPE)); }

unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// A length-prefixed name or comment, cut to `max` characters, NUL-terminated.
void copy_bstr(const uint8_t *field, uint32_t max, char *out) {
    uint32_t n = field[0] < max ? field[0] : max;
    std::memcpy(out, field + 1, n);
    out[n] = 0;
}

bool name_matches(const uint8_t *image, uint32_t block, const char *component, uint32_t length) {
    const uint8_t *name = at(image, block, NAME);
    if ((name[0] < NAME_MAX ? name[0] : NAME_MAX) != length) return false;
    for (uint32_t i = 0; i < length; i++)
        if (upper(name[1 + i]) != upper(static_cast<unsigned char>(component[i]))) return false;
    return true;
}

// The negated sum of the block's longwords with the checksum field taken as zero.
void set_checksum(uint8_t *block) {
    put32(block + CHECKSUM, 0);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < BLOCK_SIZE; i += 4) sum += get32(block, 0, i);
    put32(block + CHECKSUM, 0u - sum);
}

// The block number of data block `index` of the file at `header`, through the extension
// blocks, or 0 when the chain ends or breaks before it. A floppy holds fewer than 1,758 data
// blocks, which also bounds the extension walk on a looping chain.
uint32_t data_block(const uint8_t *image, uint32_t header, uint32_t index) {
    if (index >= BLOCKS - FIRST_BLOCK) return 0;
    uint32_t table = header, k = index;
    for (; k >= HASH_SLOTS; k -= HASH_SLOTS) {
        table = get32(image, table, EXTENSION);
        if (!in_range(table) || get32(image, table, TYPE) != T_LIST) return 0;
    }
    if (k >= get32(image, table, HIGH_SEQ)) return 0;
    uint32_t block = get32(image, table, TABLE_LAST - 4 * k);
    return in_range(block) ? block : 0;
}

uint32_t ofs_copy(uint8_t *image, uint32_t header, uint32_t position, uint8_t *buffer, uint32_t length,
                  Direction direction) {
    if (!is_header(image, header) || sec_type(image, header) >= 0) return 0;
    uint32_t size = get32(image, header, BYTE_SIZE);
    if (position >= size) return 0;
    uint32_t total = length < size - position ? length : size - position;
    bool ffs = is_ffs(image);
    uint32_t per_block = ffs ? FFS_DATA : OFS_DATA;
    uint32_t copied = 0;
    while (copied < total) {
        uint32_t index = (position + copied) / per_block, offset = (position + copied) % per_block;
        uint32_t block = data_block(image, header, index);
        if (!block) break;
        uint32_t valid, start;
        if (ffs) {
            uint32_t rest = size - FFS_DATA * index;
            valid = rest < FFS_DATA ? rest : FFS_DATA;
            start = 0;
        } else {
            if (get32(image, block, TYPE) != T_DATA) break;
            valid = get32(image, block, DATA_SIZE);
            if (valid > OFS_DATA) break;
            start = OFS_BYTES;
        }
        if (offset >= valid) break;
        uint32_t n = valid - offset < total - copied ? valid - offset : total - copied;
        uint8_t *bytes = image + block * BLOCK_SIZE + start + offset;
        if (direction == OFS_WRITE) {
            std::memcpy(bytes, buffer + copied, n);
            if (!ffs) set_checksum(image + block * BLOCK_SIZE);
        } else {
            std::memcpy(buffer + copied, bytes, n);
        }
        copied += n;
    }
    return copied;
}

} // namespace

uint32_t hle_ofs_volume(const uint8_t *image, char name[32]) {
    if (std::memcmp(image, "DOS", 3) != 0 || image[3] > 1) return OFS_NONE;
    if (get32(image, OFS_ROOT, TYPE) != T_HEADER || sec_type(image, OFS_ROOT) != 1) return OFS_NONE;
    copy_bstr(at(image, OFS_ROOT, NAME), NAME_MAX, name);
    return 0;
}

void hle_ofs_volume_date(const uint8_t *image, uint32_t *days, uint32_t *minutes, uint32_t *ticks) {
    *days = get32(image, OFS_ROOT, VOLUME_DATE);
    *minutes = get32(image, OFS_ROOT, VOLUME_DATE + 4);
    *ticks = get32(image, OFS_ROOT, VOLUME_DATE + 8);
}

uint32_t hle_ofs_hash(const char *name) {
    uint32_t h = uint32_t(std::strlen(name));
    for (const char *c = name; *c; c++) h = (h * 13 + upper(static_cast<unsigned char>(*c))) & 0x7FF;
    return h % HASH_SLOTS;
}

uint32_t hle_ofs_lookup(const uint8_t *image, uint32_t dir, const char *component) {
    // Only a directory or the root has a hash table; a file header's table holds data blocks.
    if (!is_header(image, dir) || sec_type(image, dir) <= 0) return OFS_NONE;
    uint32_t length = uint32_t(strnlen(component, COMPONENT_MAX + 1));
    if (length > COMPONENT_MAX) return OFS_NONE;
    uint32_t block = get32(image, dir, TABLE + 4 * hle_ofs_hash(component));
    for (uint32_t step = 0; step < BLOCKS && in_range(block); step++) {
        if (get32(image, block, TYPE) != T_HEADER) break;
        if (name_matches(image, block, component, length)) return block;
        block = get32(image, block, HASH_CHAIN);
    }
    return OFS_NONE;
}

int hle_ofs_entry(const uint8_t *image, uint32_t block, OfsEntry *entry) {
    if (!is_header(image, block)) return -1;
    entry->type = sec_type(image, block);
    bool file = entry->type < 0;
    uint32_t size = file ? get32(image, block, BYTE_SIZE) : 0, per_block = is_ffs(image) ? FFS_DATA : OFS_DATA;
    entry->size = size;
    entry->blocks = size / per_block + (size % per_block != 0);
    entry->protection = get32(image, block, PROTECT);
    entry->parent = get32(image, block, PARENT);
    entry->days = get32(image, block, DATE);
    entry->minutes = get32(image, block, DATE + 4);
    entry->ticks = get32(image, block, DATE + 8);
    copy_bstr(at(image, block, NAME), NAME_MAX, entry->name);
    copy_bstr(at(image, block, COMMENT), COMMENT_MAX, entry->comment);
    return 0;
}

uint32_t hle_ofs_read(const uint8_t *image, uint32_t header, uint32_t position, uint8_t *dest, uint32_t length) {
    // The read direction never writes to the image.
    return ofs_copy(const_cast<uint8_t *>(image), header, position, dest, length, OFS_READ);
}

uint32_t hle_ofs_write(uint8_t *image, uint32_t header, uint32_t position, const uint8_t *source, uint32_t length) {
    // The write direction never writes to the buffer.
    return ofs_copy(image, header, position, const_cast<uint8_t *>(source), length, OFS_WRITE);
}

int hle_ofs_info(const uint8_t *image, uint32_t *total, uint32_t *used, uint32_t *bytes_per_block) {
    uint32_t bitmap = get32(image, OFS_ROOT, BM_PAGES);
    if (get32(image, OFS_ROOT, BM_FLAG) != 0xFFFFFFFFu || !in_range(bitmap)) return -1;
    uint32_t blocks = BLOCKS - FIRST_BLOCK, free_blocks = 0;
    for (uint32_t i = 0; i < blocks; i++)
        free_blocks += get32(image, bitmap, BITMAP_BITS + 4 * (i / 32)) >> (i % 32) & 1;
    *total = blocks;
    *used = blocks - free_blocks;
    *bytes_per_block = is_ffs(image) ? FFS_DATA : OFS_DATA;
    return 0;
}
