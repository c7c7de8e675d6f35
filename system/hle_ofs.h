// hle_ofs.h - the Amiga floppy file systems, OFS and FFS, read straight out of an in-memory
// 880 KB disk image, and file data written in place inside the blocks a file already owns.
//
// Pure functions of the image (901,120 bytes) and their arguments: no state, no allocation, no
// Amiga memory. Failures are return values; the callers (dos) decide what to say.
#pragma once

#include <cstdint>

inline constexpr uint32_t OFS_ROOT = 880;          // the root block of every floppy volume
inline constexpr uint32_t OFS_NONE = 0xFFFFFFFFu;  // "-1": no such volume, entry or information

// One header (file, directory or root) as Examine presents it.
struct OfsEntry {
    int32_t type;        // secondary type: 1 root, positive directory, negative file
    uint32_t size;       // bytes of a file, 0 for a directory
    uint32_t blocks;     // data blocks of a file, 0 for a directory
    uint32_t protection;
    uint32_t parent;     // parent directory block, 0 for the root
    uint32_t days, minutes, ticks;
    char name[32];
    char comment[80];
};

// 0 and the volume name when the image holds a DOS volume (OFS or FFS) with a proper root block;
// otherwise OFS_NONE and the buffer untouched.
uint32_t hle_ofs_volume(const uint8_t *image, char name[32]);
// The root's last-alteration date of the volume.
void hle_ofs_volume_date(const uint8_t *image, uint32_t *days, uint32_t *minutes, uint32_t *ticks);
// The hash-table slot (0-71) of a name, the classic hash with ASCII-only upper-casing.
uint32_t hle_ofs_hash(const char *name);
// The header block of the entry named `component` in directory block `dir`, or OFS_NONE.
uint32_t hle_ofs_lookup(const uint8_t *image, uint32_t dir, const char *component);
// 0 and the entry filled, or -1 (the entry untouched) when `block` is not a header.
int hle_ofs_entry(const uint8_t *image, uint32_t block, OfsEntry *entry);
// Bytes copied between the file at header block `header`, from byte `position`, and the buffer;
// short when the file ends or its block chain is broken. Writing never grows a file.
uint32_t hle_ofs_read(const uint8_t *image, uint32_t header, uint32_t position, uint8_t *dest, uint32_t length);
uint32_t hle_ofs_write(uint8_t *image, uint32_t header, uint32_t position, const uint8_t *source, uint32_t length);
// 0 with the total and used blocks and the data bytes per block, or -1 when the root has no
// valid bitmap.
int hle_ofs_info(const uint8_t *image, uint32_t *total, uint32_t *used, uint32_t *bytes_per_block);
