// adf.cpp - builds an OFS or FFS floppy image from a tree of host files.
#include "adf.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

// Turns host files into a tree of AdfNode entries, then writes that tree as a floppy image in
// memory. The adf_add_ functions grow the tree through add_child, which checks names and refuses
// clashes. adf_build counts the blocks needed before it writes, then fills a zeroed image through
// one Writer, which walks the tree depth first, hands out blocks and records those used and those
// awaiting a checksum. Checksums come after the walk because links between blocks are set during
// it, and the bitmap needs the finished record of used blocks.
extern const uint8_t adf_boot_code[];
extern const size_t adf_boot_code_size;

namespace {

const uint32_t bitmap_block = ADF_ROOT + 1;
const uint32_t first_free = ADF_ROOT + 2;
const uint32_t free_blocks = ADF_BLOCKS - 2 - 2; // less the boot block, the root and the bitmap

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool same_name(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_upper(x) == ascii_upper(y);
           });
}

// Orders siblings without regard to ASCII case, the same folding same_name uses, so no two entries
// that add_child let into one folder compare equal.
bool name_less(const AdfNode &a, const AdfNode &b) {
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char x, char y) { return ascii_upper(x) < ascii_upper(y); });
}

bool check_name(const std::string &name, const std::string &origin, std::string &err) {
    std::string problem = adf_name_problem(name);
    if (problem.empty()) return true;
    err = origin + ": " + problem;
    return false;
}

// The pointer aims into dir.children, so adding another child to the same folder may invalidate
// it.
AdfNode *find_child(AdfNode &dir, const std::string &name) {
    for (AdfNode &child : dir.children)
        if (same_name(child.name, name)) return &child;
    return nullptr;
}

// Adds node to dir unless an entry of that name (in any case) is there already.
bool add_child(AdfNode &dir, AdfNode node, std::string &err) {
    if (!check_name(node.name, node.origin, err)) return false;
    if (AdfNode *old = find_child(dir, node.name)) {
        err = node.origin + ": '" + node.name + "' clashes with '" + old->name + "' from " + old->origin +
              "; AmigaDOS names ignore case";
        return false;
    }
    dir.children.push_back(std::move(node));
    return true;
}

// The folder at an Amiga path, created as needed; components.back() is left to the caller.
AdfNode *walk_path(AdfNode &root, const std::vector<std::string> &parts, size_t count, const std::string &origin,
                   std::string &err) {
    AdfNode *dir = &root;
    for (size_t i = 0; i < count; ++i) {
        AdfNode *next = find_child(*dir, parts[i]);
        if (!next) {
            // add_child checks the name here, so a bad folder name stops the walk. Folders made
            // before the failure stay in the tree.
            if (!add_child(*dir, AdfNode{parts[i], true, {}, origin, {}}, err)) return nullptr;
            next = &dir->children.back();
        } else if (!next->dir) {
            err = origin + ": '" + parts[i] + "' is a file (from " + next->origin + "), not a folder";
            return nullptr;
        }
        dir = next;
    }
    return dir;
}

bool split_path(const std::string &path, std::vector<std::string> &parts, std::string &err) {
    parts.clear();
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        // On the last part slash is npos, and substr cuts the oversized length at the end of the
        // string. "S/Startup-Sequence" gives "S" and "Startup-Sequence"; a leading, doubled or
        // trailing slash gives an empty part and is refused, as is an empty path.
        parts.push_back(path.substr(start, slash - start));
        if (parts.back().empty()) {
            err = "'" + path + "' has an empty name in it";
            return false;
        }
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// Rounds up: with 488 bytes a block, 488 bytes take one block and 489 take two. An empty file
// takes none.
uint32_t data_blocks(const AdfNode &file, uint32_t per_block) {
    return uint32_t((file.data.size() + per_block - 1) / per_block);
}

// The file header holds the first 72 pointers, so only the blocks beyond them need list blocks: 72
// data blocks need 0, 73 need 1, 144 still 1, and 145 need 2.
uint32_t list_blocks(uint32_t data) { return data > ADF_HASH_SIZE ? (data - 1) / ADF_HASH_SIZE : 0; }

// Must agree with what write_entry and write_file allocate, since alloc relies on this count
// having been checked beforehand. The 1 is the entry's own header block.
uint32_t blocks_needed(const AdfNode &node, uint32_t per_block) {
    if (!node.dir) {
        uint32_t data = data_blocks(node, per_block);
        return 1 + data + list_blocks(data);
    }
    uint32_t total = 1;
    for (const AdfNode &child : node.children) total += blocks_needed(child, per_block);
    return total;
}

struct Writer {
    Writer(Bytes &image_, const AdfVolume &volume_) : image(image_), volume(volume_) {}

    Bytes &image;
    const AdfVolume &volume;
    uint32_t next = first_free;
    std::vector<bool> used = std::vector<bool>(ADF_BLOCKS, false);
    // The bitmap block is not listed here, as write_bitmap sums it itself with the checksum at
    // offset 0.
    std::vector<std::pair<uint32_t, uint32_t>> checksums; // block, checksum offset

    uint8_t *at(uint32_t block) { return image.data() + size_t(block) * ADF_BLOCK_SIZE; }
    void put(uint32_t block, uint32_t offset, uint32_t value) { tool_put32(at(block) + offset, value); }

    // Has no check for a full disk; adf_build has already compared the need with free_blocks.
    // Blocks run 882 to 1759, then wrap to 2 and go up to 879: 878 + 878 = 1756, exactly
    // free_blocks, so the root and bitmap blocks are not reached.
    uint32_t alloc() {
        uint32_t block = next;
        used[block] = true;
        next = next + 1 == ADF_BLOCKS ? 2 : next + 1;
        return block;
    }

    // A block whose checksum longword is filled in once everything else is written.
    uint32_t alloc_summed() {
        uint32_t block = alloc();
        checksums.emplace_back(block, ADF_CHECKSUM);
        return block;
    }

    // Stores a length byte and then the characters, with no terminator. The length fits because
    // names were checked against ADF_NAME_MAX on entering the tree, and the volume name in
    // adf_build.
    void put_name(uint32_t block, const std::string &name) {
        uint8_t *p = at(block) + ADF_NAME;
        p[0] = uint8_t(name.size());
        std::copy(name.begin(), name.end(), p + 1);
    }

    void put_date(uint32_t block, uint32_t offset) {
        put(block, offset, volume.date.days);
        put(block, offset + 4, volume.date.minutes);
        put(block, offset + 8, volume.date.ticks);
    }

    // Fills a folder's hash table; each chain runs in ascending block order.
    void link_entries(uint32_t dir, std::vector<std::pair<uint32_t, uint32_t>> entries /* block, slot */) {
        // Once alloc has wrapped to block 2, a later entry can have a lower block number than an
        // earlier one, so name order is not block order.
        std::sort(entries.begin(), entries.end());
        // Each entry is put at the head of its chain, so going from the highest block down leaves
        // the lowest in front. With 882 and 890 in one slot, 890 goes in first with chain 0, then
        // 882 links to 890 and takes the slot.
        for (size_t i = entries.size(); i-- > 0;) {
            auto [block, slot] = entries[i];
            put(block, ADF_HASH_CHAIN, tool_get32(at(dir) + ADF_TABLE + 4 * slot));
            put(dir, ADF_TABLE + 4 * slot, block);
        }
    }

    void write_children(const AdfNode &dir, uint32_t dir_block) {
        std::vector<const AdfNode *> order;
        for (const AdfNode &child : dir.children) order.push_back(&child);
        // Blocks are handed out in this order, so the layout depends on the names and not on the
        // order in which entries were added.
        std::sort(order.begin(), order.end(), [](const AdfNode *a, const AdfNode *b) { return name_less(*a, *b); });
        std::vector<std::pair<uint32_t, uint32_t>> entries;
        for (const AdfNode *child : order) entries.emplace_back(write_entry(*child, dir_block), adf_hash(child->name));
        link_entries(dir_block, entries);
    }

    uint32_t write_entry(const AdfNode &node, uint32_t parent) {
        // The header is allocated before the contents, which puts a folder ahead of its entries
        // and gives children their parent's block number.
        uint32_t header = alloc_summed();
        put(header, ADF_TYPE, ADF_T_HEADER);
        put(header, ADF_HEADER_KEY, header);
        put_date(header, ADF_DATE);
        put_name(header, node.name);
        put(header, ADF_PARENT, parent);
        put(header, ADF_SEC_TYPE, uint32_t(node.dir ? ADF_ST_DIR : ADF_ST_FILE));
        if (node.dir)
            write_children(node, header);
        else
            write_file(node, header);
        return header;
    }

    void write_file(const AdfNode &file, uint32_t header) {
        uint32_t per_block = volume.ffs ? ADF_BLOCK_SIZE : ADF_OFS_DATA;
        uint32_t count = data_blocks(file, per_block);
        put(header, ADF_BYTE_SIZE, uint32_t(file.data.size()));
        uint32_t table = header, previous = 0;
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t slot = k % ADF_HASH_SIZE;
            // Every 72nd data block starts a new table. At k = 72 a list block is allocated ahead
            // of that data block and linked from the file header; at k = 144 the next one is
            // linked from the first list block.
            if (k && !slot) {
                uint32_t list = alloc_summed();
                put(list, ADF_TYPE, ADF_T_LIST);
                put(list, ADF_HEADER_KEY, list);
                put(list, ADF_PARENT, header);
                put(list, ADF_SEC_TYPE, uint32_t(ADF_ST_FILE));
                put(table, ADF_EXTENSION, list);
                table = list;
            }
            uint32_t data = volume.ffs ? alloc() : alloc_summed(); // FFS data blocks are bare file bytes
            // Pointers fill the table backwards: slot 0 sits at offset 308 and slot 71 at 308 -
            // 284 = 24.
            put(table, ADF_TABLE_LAST - 4 * slot, data);
            // Rewritten for each block, so it ends as the number of pointers used in this table.
            put(table, ADF_HIGH_SEQ, slot + 1);
            if (!k) put(header, ADF_FIRST_DATA, data);
            size_t from = size_t(k) * per_block;
            // The last block may be partly filled; the rest of it keeps the zeros from adf_build.
            uint32_t bytes = uint32_t(std::min<size_t>(per_block, file.data.size() - from));
            uint32_t start = volume.ffs ? 0 : uint32_t(ADF_OFS_BYTES);
            std::copy_n(file.data.begin() + long(from), bytes, at(data) + start);
            if (!volume.ffs) {
                put(data, ADF_TYPE, ADF_T_DATA);
                put(data, ADF_HEADER_KEY, header);
                put(data, ADF_HIGH_SEQ, k + 1); // the sequence number
                put(data, ADF_DATA_SIZE, bytes);
                // Zero can mean "no previous block" because alloc does not hand out block 0. The
                // last data block keeps a next pointer of 0.
                if (previous) put(previous, ADF_OFS_NEXT, data);
            }
            previous = data;
        }
    }

    void write_root() {
        // These two blocks do not come from alloc, so they are marked here, or write_bitmap would
        // show them as free.
        used[ADF_ROOT] = used[bitmap_block] = true;
        checksums.emplace_back(ADF_ROOT, ADF_CHECKSUM);
        put(ADF_ROOT, ADF_TYPE, ADF_T_HEADER);
        put(ADF_ROOT, ADF_DATA_SIZE, ADF_HASH_SIZE); // the hash table size
        put(ADF_ROOT, ADF_BM_FLAG, 0xFFFFFFFF);
        put(ADF_ROOT, ADF_BM_PAGES, bitmap_block);
        put_date(ADF_ROOT, ADF_DATE);
        put_date(ADF_ROOT, ADF_VOLUME_DATE);
        put_date(ADF_ROOT, ADF_CREATION_DATE);
        put_name(ADF_ROOT, volume.name);
        put(ADF_ROOT, ADF_SEC_TYPE, ADF_ST_ROOT);
        write_children(volume.root, ADF_ROOT);
    }

    // One bit per block from block 2, set when the block is free.
    void write_bitmap() {
        for (uint32_t block = 2; block < ADF_BLOCKS; ++block) {
            if (used[block]) continue;
            // The first longword is the checksum, so the bits start at offset 4. Block 882 is bit
            // 880 of the map: longword 880 / 32 = 27, at offset 112, bit 16.
            uint8_t *word = at(bitmap_block) + 4 + 4 * ((block - 2) / 32);
            tool_put32(word, tool_get32(word) | 1u << ((block - 2) % 32));
        }
        put(bitmap_block, 0, adf_block_checksum(at(bitmap_block), 0));
    }
};

bool write_boot(const AdfVolume &volume, Bytes &image, std::string &err) {
    const uint8_t dos_type[4] = {'D', 'O', 'S', uint8_t(volume.ffs)};
    const Bytes &given = volume.bootblock;
    // A full-size boot block is copied whole and must already carry the type that matches the
    // volume. Anything up to 1012 bytes is taken as bare code, placed after a 12-byte header built
    // here. Sizes between the two, or above 1024, are refused.
    if (given.size() == ADF_BOOT_SIZE) {
        if (!std::equal(dos_type, dos_type + 4, given.begin())) {
            err = volume.bootblock_path + ": a whole boot block must start with \"DOS\" and " +
                  std::to_string(volume.ffs) + " for an " + (volume.ffs ? "FFS" : "OFS") + " volume";
            return false;
        }
        std::copy(given.begin(), given.end(), image.begin());
    } else if (given.size() <= ADF_BOOT_SIZE - 12) {
        std::copy(dos_type, dos_type + 4, image.begin());
        tool_put32(image.data() + 8, ADF_ROOT);
        if (given.empty())
            std::copy_n(adf_boot_code, adf_boot_code_size, image.begin() + 12);
        else
            std::copy(given.begin(), given.end(), image.begin() + 12);
    } else {
        err = volume.bootblock_path + ": " + std::to_string(given.size()) +
              " bytes; a boot block is either 1024 bytes or at most 1012 bytes of code";
        return false;
    }
    // Computed last, over the final bytes, and it replaces any checksum a supplied boot block
    // carried.
    tool_put32(image.data() + 4, adf_boot_checksum(image.data()));
    return true;
}

// Counts days from 1970-01-01 in the Gregorian calendar. Years are taken to start in March, so a
// leap day falls at the end of one: January 1978 counts as month 10 of 1977, and 1978-01-01 gives
// 2922.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = unsigned(y - era * 400);
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

} // namespace

std::string adf_name_problem(const std::string &name) {
    if (name.empty() || name.size() > ADF_NAME_MAX)
        return "the name '" + name + "' has " + std::to_string(name.size()) + " characters; AmigaDOS names have 1 to 30";
    if (name == "." || name == "..") return "the name '" + name + "' is a host path step, not a name";
    for (char c : name)
        if (c < 0x20 || c > 0x7E || c == ':' || c == '/') {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", uint8_t(c));
            return "the name '" + name + "' holds the character " + code +
                   "; AmigaDOS names take printable ASCII other than ':' and '/'";
        }
    return "";
}

uint32_t adf_hash(const std::string &name) {
    uint32_t hash = uint32_t(name.size());
    // The hash starts from the length and is cut to 11 bits at each step. "S" and "s" both give 1
    // * 13 + 83 = 96, and 96 % 72 is slot 24.
    for (char c : name) hash = (hash * 13 + uint8_t(ascii_upper(c))) & 0x7FF;
    return hash % ADF_HASH_SIZE;
}

uint32_t adf_block_checksum(const uint8_t *block, uint32_t checksum_offset) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < ADF_BLOCK_SIZE; i += 4)
        if (i != checksum_offset) sum += tool_get32(block + i);
    // Unsigned negation wraps modulo 2^32, so a sum of 5 gives 0xFFFFFFFB and the two add up to
    // zero.
    return uint32_t(0) - sum;
}

uint32_t adf_boot_checksum(const uint8_t *boot) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < ADF_BOOT_SIZE; i += 4) {
        uint32_t v = i == 4 ? 0 : tool_get32(boot + i);
        sum += v;
        // A sum smaller than the value just added means the addition overflowed, and the lost
        // carry is added back in.
        if (sum < v) ++sum;
    }
    return ~sum;
}

bool adf_parse_date(const std::string &text, AdfDate &date) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    char sep = ' ';
    // Each %n stores how far the scan got without adding to n, so n is 3 for a date, 6 with hours
    // and minutes, and 7 with seconds.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%n%c%2d:%2d%n:%2d%n", &y, &mo, &d, &used, &sep, &h, &mi, &used, &s,
                        &used);
    if (n != 3 && n != 6 && n != 7) return false;
    static const int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // Comparing used with the length rejects trailing text, such as a final ':' with no seconds.
    // The month is checked before it indexes month_days. February's 29 drops to 28 outside leap
    // years.
    if (size_t(used) != text.size() || (n > 3 && sep != ' ' && sep != 'T') || y < 1978 || mo < 1 || mo > 12 ||
        d < 1 || d > month_days[mo - 1] - (mo == 2 && !leap) || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
        return false;
    // "1980-01-01 12:30:10" becomes 730 days, 750 minutes and 500 ticks. The year limit above
    // keeps the difference from going negative.
    date.days = uint32_t(days_from_civil(y, unsigned(mo), unsigned(d)) - days_from_civil(1978, 1, 1));
    date.minutes = uint32_t(h * 60 + mi);
    date.ticks = uint32_t(s * 50);
    return true;
}

bool adf_add_folder(AdfNode &dir, const std::string &host_folder, std::string &err) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> paths;
    for (fs::directory_iterator it(host_folder, ec), end; !ec && it != end; it.increment(ec)) paths.push_back(it->path());
    if (ec) {
        err = host_folder + ": " + ec.message();
        return false;
    }
    // Directory iteration has no specified order; sorting makes the order of adding, and so which
    // clash is reported first, repeatable.
    std::sort(paths.begin(), paths.end());
    for (const fs::path &path : paths) {
        AdfNode node{path.filename().string(), fs::is_directory(path, ec), {}, path.string(), {}};
        if (node.dir) {
            AdfNode *existing = find_child(dir, node.name);
            // A folder already in the tree is merged into, whatever its case. If the name belongs
            // to a file, add_child is still called so that it reports the clash.
            if (!existing || !existing->dir) {
                if (!add_child(dir, std::move(node), err)) return false;
                existing = &dir.children.back();
            }
            // The recursion adds only below existing, not to dir.children, so the pointer stays
            // valid throughout.
            if (!adf_add_folder(*existing, path.string(), err)) return false;
        } else if (fs::is_regular_file(path, ec)) {
            if (!tool_read_file(path.string(), node.data, err) || !add_child(dir, std::move(node), err)) return false;
        } else {
            err = path.string() + ": neither a file nor a folder";
            return false;
        }
    }
    return true;
}

bool adf_add_file(AdfNode &root, const std::string &amiga_path, const std::string &host_file, std::string &err) {
    std::vector<std::string> parts;
    if (!split_path(amiga_path, parts, err)) {
        err = host_file + ": " + err;
        return false;
    }
    AdfNode node{parts.back(), false, {}, host_file, {}};
    AdfNode *dir = walk_path(root, parts, parts.size() - 1, host_file, err);
    // The && order matters: the file's data must be read into node before node is moved into the
    // tree.
    return dir && tool_read_file(host_file, node.data, err) && add_child(*dir, std::move(node), err);
}

// Succeeds without change if the folder is already there, since walk_path creates only the missing
// parts.
bool adf_add_dir(AdfNode &root, const std::string &amiga_path, std::string &err) {
    std::vector<std::string> parts;
    return split_path(amiga_path, parts, err) && walk_path(root, parts, parts.size(), "folder " + amiga_path, err);
}

bool adf_build(const AdfVolume &volume, Bytes &image, std::string &err) {
    if (!check_name(volume.name, "the volume name", err)) return false;
    uint32_t per_block = volume.ffs ? ADF_BLOCK_SIZE : ADF_OFS_DATA;
    // Done before image is touched, so a tree that is too big leaves the caller's image as it was.
    uint32_t needed = blocks_needed(volume.root, per_block) - 1; // the root block is not among the free ones
    if (needed > free_blocks) {
        err = "the files need " + std::to_string(needed) + " blocks but an 880 KB " + (volume.ffs ? "FFS" : "OFS") +
              " disk has " + std::to_string(free_blocks) + " (" + std::to_string(free_blocks * per_block) +
              " bytes of data at most)";
        return false;
    }
    // The zeros are relied on later: empty hash slots, chain ends and unused fields are not
    // written, and link_entries and write_bitmap read longwords before setting them.
    image.assign(ADF_IMAGE_SIZE, 0);
    if (!write_boot(volume, image, err)) return false;
    Writer writer(image, volume);
    writer.write_root();
    for (auto [block, offset] : writer.checksums)
        writer.put(block, offset, adf_block_checksum(writer.at(block), offset));
    writer.write_bitmap();
    return true;
}
