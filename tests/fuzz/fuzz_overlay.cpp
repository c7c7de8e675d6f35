// fuzz_overlay.cpp - overlay files as they may be found beside an image (damaged, cut short, or
// another program's file under the same name): the input is the overlay file of the Disk 1 role,
// read when the role is attached. Then the game's changes are written back and read again: the
// working copy must come back byte for byte, whatever the first file held.
#include "fuzz_support.h"

#include <SDL3/SDL.h>

#include <string>

#include "disks.h"

namespace {

Machine machine;
Bytes first;

void quiet_report(int, const char *) {}

void attach() {
    sdl_roles[0].attached = 0;
    sdl_disks_attach(&machine, nullptr);
    FUZZ_CHECK(sdl_roles[0].attached && machine.roles[0].overlay == sdl_roles[0].work);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    char folder[] = "/tmp/fuzz_overlay.XXXXXX";
    FUZZ_CHECK(mkdtemp(folder));
    std::string pref = std::string(folder) + "/";
    amiga_init(&machine);
    machine.log_fn = fuzz_quiet;
    FUZZ_CHECK(sdl_disks_init(pref.c_str()) == 0);
    // Disk 1 by its volume name: an unknown dump of the game's overlay role.
    FUZZ_CHECK(sdl_disks_offer(FUZZ_DISK, SDL_OFFER_GIVEN, quiet_report) == 1);
    attach();
    first.resize(DISK_BYTES);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *path = sdl_roles[0].overlay_path;
    FUZZ_CHECK(SDL_SaveFile(path, data, size));
    attach();
    std::memcpy(first.data(), sdl_roles[0].work, DISK_BYTES);
    machine.roles[0].dirty = 1;
    sdl_flush_disks(&machine);
    FUZZ_CHECK(!machine.roles[0].dirty);
    attach();
    FUZZ_CHECK(std::memcmp(first.data(), sdl_roles[0].work, DISK_BYTES) == 0);
    FUZZ_CHECK(std::memcmp(sdl_roles[0].image, machine.roles[0].image, DISK_BYTES) == 0);
    return 0;
}
