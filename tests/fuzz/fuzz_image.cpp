// fuzz_image.cpp - disk image files as a user may drop them on the window: the input is a file's
// bytes under one of the names the reader tells apart (.adf, .adz, .gz, .zip, or another), read
// into images and each image identified. Every image handed out is the size of a disk and every
// byte the reader allocated is freed again (the sanitizer reports leaks).
//
// Input: a byte choosing the name, then the file's bytes.
#include "fuzz_support.h"

#include <SDL3/SDL.h>

#include "image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const char *const names[] = {"disk.adf", "disk.ADZ", "disk.gz", "disks.zip", "disk.dms", "x.Zip"};
    FuzzInput in{data, size};
    const char *name = names[in.u8() % (sizeof names / sizeof *names)];
    size_t n = in.left();
    auto *bytes = static_cast<uint8_t *>(SDL_malloc(n ? n : 1));
    FUZZ_CHECK(bytes);
    in.bytes(bytes, n);
    SdlImageEntry entries[SDL_IMAGES_PER_FILE];
    char error[128];
    int count = sdl_image_expand(name, bytes, n, entries, error, sizeof error);
    FUZZ_CHECK(count <= SDL_IMAGES_PER_FILE);
    if (count < 0) FUZZ_CHECK(std::strlen(error) < sizeof error);
    for (int i = 0; i < count; i++) {
        FUZZ_CHECK(std::strlen(entries[i].name) < sizeof entries[i].name);
        if (!entries[i].bytes) {
            FUZZ_CHECK(entries[i].error[0]);
            continue;
        }
        SdlImageId id;
        sdl_image_identify(entries[i].bytes, &id); // reads all DISK_BYTES: the sanitizer checks the size
        FUZZ_CHECK(id.role >= -1 && id.role < SDL_IMAGES_PER_FILE);
        SDL_free(entries[i].bytes);
    }
    return 0;
}
