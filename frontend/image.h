// image.h - disk image files: ADF, ADZ/GZ and ZIP files expanded into 880 KB images, each image
// identified by its CRC-32 against the known dumps or by the game's recognisers.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int SDL_IMAGES_PER_FILE = 16;
// The largest file read as images: a ZIP of SDL_IMAGES_PER_FILE images stored without compression
// is 14.4 MB, and this leaves room for their names and for other members beside them. A larger
// file is refused before it is read.
inline constexpr size_t SDL_IMAGE_FILE_MAX = size_t(32) << 20;

// One image found in a file: its bytes (AMIGA_DISK_SIZE of them, from SDL_malloc, owned by
// whoever takes the entry), or none and the reason.
struct SdlImageEntry {
    char name[256];
    uint8_t *bytes;
    char error[128];
};

enum { SDL_GRADE_NONE = 0, SDL_GRADE_UNKNOWN = 1, SDL_GRADE_KNOWN = 2, SDL_GRADE_VERIFIED = 3 };

struct SdlImageId {
    int role; // -1 when the image is none of the game's disks; `error` says why
    int grade;
    const char *name;    // the known dump's name, or null
    const char *set_tag; // the known dump's set tag, or null
    char error[192];
};

// Reads the file `name` held in `bytes` (taking them over: they are freed or handed to an entry)
// into at most SDL_IMAGES_PER_FILE entries. Returns the number of entries, or -1 with `error`.
int sdl_image_expand(const char *name, uint8_t *bytes, size_t size, SdlImageEntry *entries, char *error,
                     size_t error_size);
void sdl_image_identify(const uint8_t *image, SdlImageId *result);
// "verified", "known" or "unknown".
const char *sdl_grade_word(int grade);
