// adf_read.cpp - reads an OFS or FFS floppy image back, strictly: every block reached is checked
// for its type, checksum, links and hash slot, and the bitmap must match the blocks in use.
#include "adf.h"

#include <algorithm>

namespace {

// Walks a disk image from its root block and gathers the folders and files it reaches. adf_read
// checks the size and boot signature, claims the root and marks the bitmap block; then read_dir
// follows the hash chains, recursing into folders and handing files to read_file. The used map
// ties the steps together: claim refuses a block already marked, and compare_bitmap needs the
// whole tree to have been read. A failed check sets err and returns false up the call chain, and
// the listing may then be partly filled.
struct Reader {
    Reader(const Bytes &image_, AdfListing &listing_, std::string &err_) : image(image_), listing(listing_), err(err_) {}

    const Bytes &image;
    AdfListing &listing;
    std::string &err;
    // One flag per block, set once the block's owner is known; blocks 0 and 1 are never marked.
    std::vector<bool> used = std::vector<bool>(ADF_BLOCKS, false);

    // Has no range test of its own, so the block number must already be known to lie on the disk.
    uint32_t get(uint32_t block, uint32_t offset) const {
        return tool_get32(image.data() + size_t(block) * ADF_BLOCK_SIZE + offset);
    }

    bool bad(uint32_t block, const std::string &what, const std::string &problem) {
        err = "block " + std::to_string(block) + " (" + what + "): " + problem;
        return false;
    }

    // Claims a block for one use; summed blocks must add up to zero.
    bool claim(uint32_t block, const std::string &what, bool summed) {
        if (block < 2 || block >= ADF_BLOCKS) return bad(block, what, "outside the disk");
        // Besides two files sharing a block, this stops hash chains, extension lists and folder
        // trees that loop back on themselves.
        if (used[block]) return bad(block, what, "reached a second time");
        used[block] = true;
        if (summed && adf_block_checksum(image.data() + size_t(block) * ADF_BLOCK_SIZE, ADF_CHECKSUM) !=
                          get(block, ADF_CHECKSUM))
            return bad(block, what, "wrong checksum");
        return true;
    }

    bool expect(uint32_t block, const std::string &what, uint32_t offset, uint32_t want, const char *field) {
        uint32_t have = get(block, offset);
        if (have == want) return true;
        return bad(block, what, std::string(field) + " is " + std::to_string(int32_t(have)) + ", not " +
                                    std::to_string(int32_t(want)));
    }

    // The name is a length byte followed by its characters. The length is capped one above
    // ADF_NAME_MAX, so an over-long name still comes out too long instead of being cut to a valid
    // size.
    std::string name_of(uint32_t block) const {
        const uint8_t *p = image.data() + size_t(block) * ADF_BLOCK_SIZE + ADF_NAME;
        return std::string(reinterpret_cast<const char *>(p + 1), std::min<uint32_t>(p[0], ADF_NAME_MAX + 1));
    }

    bool read_dir(uint32_t dir, const std::string &prefix) {
        for (uint32_t slot = 0; slot < ADF_HASH_SIZE; ++slot) {
            for (uint32_t block = get(dir, ADF_TABLE + 4 * slot); block; block = get(block, ADF_HASH_CHAIN)) {
                std::string path = prefix + (block < ADF_BLOCKS ? name_of(block) : "?");
                std::string what = "header of " + path;
                std::string problem = adf_name_problem(name_of(block));
                if (!problem.empty()) return bad(block, what, problem);
                if (!claim(block, what, true) || !expect(block, what, ADF_TYPE, ADF_T_HEADER, "the type") ||
                    !expect(block, what, ADF_HEADER_KEY, block, "the header key") ||
                    !expect(block, what, ADF_PARENT, dir, "the parent"))
                    return false;
                // A lookup by name searches just the slot its hash gives, so an entry filed under
                // another slot could not be found.
                if (adf_hash(name_of(block)) != slot)
                    return bad(block, what, "found in hash slot " + std::to_string(slot) + " but the name hashes to " +
                                                std::to_string(adf_hash(name_of(block))));
                int32_t type = int32_t(get(block, ADF_SEC_TYPE));
                if (type == ADF_ST_DIR) {
                    listing.entries.push_back({path, true, {}});
                    if (!read_dir(block, path + "/")) return false;
                } else if (type == ADF_ST_FILE) {
                    if (!read_file(block, path)) return false;
                } else {
                    return bad(block, what, "secondary type " + std::to_string(type) + " is neither file nor folder");
                }
            }
        }
        return true;
    }

    bool read_file(uint32_t header, const std::string &path) {
        uint32_t size = get(header, ADF_BYTE_SIZE);
        // An FFS data block is all file content, while an OFS one gives up its start to a header.
        // With 512-byte blocks, 1000 bytes on FFS need (1000 + 511) / 512 = 2 blocks.
        uint32_t per_block = listing.ffs ? ADF_BLOCK_SIZE : ADF_OFS_DATA;
        uint32_t count = (size + per_block - 1) / per_block;
        if (count > ADF_BLOCKS) return bad(header, "header of " + path, "a size of " + std::to_string(size) + " bytes");
        std::vector<uint32_t> blocks;
        uint32_t table = header;
        std::string what = "header of " + path;
        while (true) {
            // A full table is followed by an extension while blocks remain: with 72 entries to a
            // table, 100 blocks split into 72 and 28. An empty file lists 0 and leaves the loop on
            // the first pass.
            uint32_t listed = std::min<uint32_t>(ADF_HASH_SIZE, count - uint32_t(blocks.size()));
            if (!expect(table, what, ADF_HIGH_SEQ, listed, "the count of data blocks")) return false;
            // Pointers are stored backwards, with the first data block in the table's last entry.
            for (uint32_t i = 0; i < listed; ++i) blocks.push_back(get(table, ADF_TABLE_LAST - 4 * i));
            uint32_t next = get(table, ADF_EXTENSION);
            if (blocks.size() == count) {
                if (!expect(table, what, ADF_EXTENSION, 0, "the extension")) return false;
                break;
            }
            what = "extension of " + path;
            // claim has to come first, since its range test is what lets expect read the block. A
            // missing extension (0) also fails there, as a block below 2.
            if (!claim(next, what, true) || !expect(next, what, ADF_TYPE, ADF_T_LIST, "the type") ||
                !expect(next, what, ADF_HEADER_KEY, next, "the header key") ||
                !expect(next, what, ADF_PARENT, header, "the parent"))
                return false;
            table = next;
        }
        if (!expect(header, "header of " + path, ADF_FIRST_DATA, count ? blocks[0] : 0, "the first data block"))
            return false;
        Bytes data;
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t block = blocks[k];
            // The last block may be partial: 1000 bytes at 512 each give 512, then min(512, 1000 -
            // 512) = 488.
            uint32_t bytes = std::min(per_block, size - k * per_block);
            what = "data block " + std::to_string(k + 1) + " of " + path;
            // FFS data blocks carry no header, so there is no checksum to test and just range and
            // double use are checked.
            if (!claim(block, what, !listing.ffs)) return false;
            const uint8_t *p = image.data() + size_t(block) * ADF_BLOCK_SIZE;
            if (!listing.ffs) {
                // In an OFS data block the header key names the file's header block, not the block
                // itself; sequence numbers start at 1 and the last block links to 0.
                if (!expect(block, what, ADF_TYPE, ADF_T_DATA, "the type") ||
                    !expect(block, what, ADF_HEADER_KEY, header, "the header key") ||
                    !expect(block, what, ADF_HIGH_SEQ, k + 1, "the sequence number") ||
                    !expect(block, what, ADF_DATA_SIZE, bytes, "the data size") ||
                    !expect(block, what, ADF_OFS_NEXT, k + 1 < count ? blocks[k + 1] : 0, "the next data block"))
                    return false;
                p += ADF_OFS_BYTES;
            }
            data.insert(data.end(), p, p + bytes);
        }
        listing.entries.push_back({path, false, std::move(data)});
        return true;
    }

    bool check_bitmap() {
        const std::string what = "bitmap";
        if (get(ADF_ROOT, ADF_BM_FLAG) != 0xFFFFFFFF) return bad(ADF_ROOT, "root", "the bitmap is not marked valid");
        uint32_t bitmap = get(ADF_ROOT, ADF_BM_PAGES);
        for (uint32_t page = 1; page < 25; ++page)
            if (!expect(ADF_ROOT, "root", ADF_BM_PAGES + 4 * page, 0, "a second bitmap page")) return false;
        // claim is not used here because a bitmap block keeps its checksum in its first longword,
        // not at ADF_CHECKSUM.
        if (bitmap < 2 || bitmap >= ADF_BLOCKS || used[bitmap]) return bad(bitmap, what, "not a free block");
        used[bitmap] = true;
        const uint8_t *p = image.data() + size_t(bitmap) * ADF_BLOCK_SIZE;
        if (adf_block_checksum(p, 0) != tool_get32(p)) return bad(bitmap, what, "wrong checksum");
        return true;
    }

    bool compare_bitmap() {
        const uint8_t *p = image.data() + size_t(get(ADF_ROOT, ADF_BM_PAGES)) * ADF_BLOCK_SIZE;
        for (uint32_t block = 2; block < ADF_BLOCKS; ++block) {
            // A set bit means free. The first longword is the checksum and block 2 is bit 0 of the
            // next. Block 40 gives 38 / 32 = 1 and 38 % 32 = 6, so bit 6 of the longword at offset
            // 8.
            bool free = tool_get32(p + 4 + 4 * ((block - 2) / 32)) >> ((block - 2) % 32) & 1;
            if (free == used[block])
                return bad(block, "bitmap", free ? "in use but marked free" : "unused but marked in use");
            // The total includes the root and the bitmap block but not the two boot blocks.
            listing.used_blocks += used[block];
        }
        return true;
    }
};

} // namespace

bool adf_read(const Bytes &image, AdfListing &listing, std::string &err) {
    listing = AdfListing{};
    if (image.size() != ADF_IMAGE_SIZE) {
        err = std::to_string(image.size()) + " bytes; an 880 KB disk image has 901120";
        return false;
    }
    if (image[0] != 'D' || image[1] != 'O' || image[2] != 'S' || image[3] > 1) {
        err = "not an OFS or FFS volume (the boot block does not start with DOS and 0 or 1)";
        return false;
    }
    listing.ffs = image[3] == 1;
    Reader reader(image, listing, err);
    // Order matters: the root is claimed before its fields are read, and the bitmap block is
    // marked before any file could claim it.
    if (!reader.claim(ADF_ROOT, "root", true) || !reader.expect(ADF_ROOT, "root", ADF_TYPE, ADF_T_HEADER, "the type") ||
        !reader.expect(ADF_ROOT, "root", ADF_SEC_TYPE, ADF_ST_ROOT, "the secondary type") ||
        !reader.expect(ADF_ROOT, "root", ADF_DATA_SIZE, ADF_HASH_SIZE, "the hash table size") || !reader.check_bitmap())
        return false;
    listing.volume = reader.name_of(ADF_ROOT);
    if (!reader.read_dir(ADF_ROOT, "") || !reader.compare_bitmap()) return false;
    // Setting bit 0x20 folds ASCII upper case onto lower case, so 'S' (0x53) sorts as 's' (0x73).
    // A folder's path is a prefix of its contents' paths and so comes before them.
    std::sort(listing.entries.begin(), listing.entries.end(), [](const AdfEntry &a, const AdfEntry &b) {
        return std::lexicographical_compare(a.path.begin(), a.path.end(), b.path.begin(), b.path.end(),
                                            [](char x, char y) { return (x | 0x20) < (y | 0x20); });
    });
    return true;
}
