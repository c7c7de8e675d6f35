// adf.h - 880 KB AmigaDOS floppy images: building an OFS or FFS volume from host files, and
// reading one back (listing and extraction) with every checksum and the bitmap verified.
//
// Layout written: the boot block in blocks 0-1, the root block at 880, the bitmap at 881, then
// each folder's header followed by its entries, depth first, from block 882 up and on from
// block 2. Hash chains are kept in ascending block order. Every header carries the same date.
#pragma once

#include "tool_io.h"

#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t {
    ADF_BLOCK_SIZE = 512,
    ADF_BLOCKS = 1760,
    ADF_IMAGE_SIZE = ADF_BLOCKS * ADF_BLOCK_SIZE,
    ADF_BOOT_SIZE = 1024,
    ADF_ROOT = 880,
    ADF_HASH_SIZE = 72,   // hash table slots in a folder, and data block pointers in a header
    ADF_NAME_MAX = 30,
    ADF_OFS_DATA = 488,   // file bytes in an OFS data block, after its 24-byte header
};

// Block types and secondary types.
enum : int32_t { ADF_T_HEADER = 2, ADF_T_DATA = 8, ADF_T_LIST = 16, ADF_ST_ROOT = 1, ADF_ST_DIR = 2, ADF_ST_FILE = -3 };

// Byte offsets of the fields inside a block.
enum : uint32_t {
    ADF_TYPE = 0, ADF_HEADER_KEY = 4, ADF_HIGH_SEQ = 8, ADF_DATA_SIZE = 12, ADF_FIRST_DATA = 16, ADF_CHECKSUM = 20,
    ADF_TABLE = 24, ADF_TABLE_LAST = 308, // slot i at 24 + 4i; data block i of a file at 308 - 4i
    ADF_BM_FLAG = 312, ADF_BM_PAGES = 316, ADF_PROTECT = 320, ADF_BYTE_SIZE = 324, ADF_COMMENT = 328,
    ADF_DATE = 420, ADF_NAME = 432, ADF_VOLUME_DATE = 472, ADF_CREATION_DATE = 484,
    ADF_HASH_CHAIN = 496, ADF_PARENT = 500, ADF_EXTENSION = 504, ADF_SEC_TYPE = 508,
    ADF_OFS_NEXT = 16, ADF_OFS_BYTES = 24, // in an OFS data block: next data block, first file byte
};

// A date as AmigaDOS stores it: days since 1978-01-01, minutes since midnight, ticks (1/50 s).
struct AdfDate {
    uint32_t days = 0, minutes = 0, ticks = 0;
};

// A file or folder to be written; origin names where it came from, for messages.
struct AdfNode {
    std::string name;
    bool dir = false;
    Bytes data;
    std::string origin;
    std::vector<AdfNode> children;
};

struct AdfVolume {
    std::string name;
    bool ffs = false;
    AdfDate date;
    Bytes bootblock;            // empty: the standard boot code
    std::string bootblock_path; // where bootblock came from
    AdfNode root{"", true, {}, "the volume", {}};
};

// An entry read back from an image.
struct AdfEntry {
    std::string path; // "/"-separated, from the root
    bool dir = false;
    Bytes data;
};

struct AdfListing {
    std::string volume;
    bool ffs = false;
    uint32_t used_blocks = 0; // of the 1,758 after the boot block
    std::vector<AdfEntry> entries;
};

// What is wrong with a file, folder or volume name ("" for a good one): AmigaDOS names have 1
// to 30 printable ASCII characters other than ':' and '/'; "." and ".." are refused as well,
// being host path steps rather than names.
std::string adf_name_problem(const std::string &name);
// The hash slot of a name: the classic AmigaDOS hash with ASCII-only upper-casing.
uint32_t adf_hash(const std::string &name);
// The longword a header, list, data or bitmap block stores so that its longwords sum to zero.
uint32_t adf_block_checksum(const uint8_t *block, uint32_t checksum_offset);
// The boot block checksum: the complement of the end-around-carry sum of its 256 longwords,
// the checksum field itself taken as zero.
uint32_t adf_boot_checksum(const uint8_t *boot);
// Parses "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS" (a 'T' may replace the space).
bool adf_parse_date(const std::string &text, AdfDate &date);

// Adds the contents of a host folder to dir (recursively).
bool adf_add_folder(AdfNode &dir, const std::string &host_folder, std::string &err);
// Adds a host file at an Amiga path ("S/Startup-Sequence"), creating the folders on the way.
bool adf_add_file(AdfNode &root, const std::string &amiga_path, const std::string &host_file, std::string &err);
// Adds an empty folder at an Amiga path (and its parents).
bool adf_add_dir(AdfNode &root, const std::string &amiga_path, std::string &err);
// Writes the whole 901,120-byte image.
bool adf_build(const AdfVolume &volume, Bytes &image, std::string &err);

// Reads an image back; fails on any checksum, link or bitmap that is not as it should be.
bool adf_read(const Bytes &image, AdfListing &listing, std::string &err);
