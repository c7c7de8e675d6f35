// kill_writer.cpp - the window's own saves without end, for the kill test: settings.ini (every
// key given the next counter value, so that each version of the file holds one value throughout)
// and the test game's writable save disk (every byte the counter), written back as the window
// writes them until the process is killed.
//
//   kill_writer PREF_DIR
#include <cstdio>
#include <cstring>

#include "amiga.h"
#include "disks.h"
#include "settings.h"

namespace {

Machine machine;
constexpr int KEYS = 60, VALUE = 1000, SAVE_ROLE = 2;

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kill_writer PREF_DIR\n");
        return 2;
    }
    char path[1100];
    std::snprintf(path, sizeof path, "%ssettings.ini", argv[1]);
    amiga_init(&machine);
    if (sdl_disks_init(argv[1]) < 0 || sdl_settings_load(path) < 0) return 2;
    amiga_attach(&machine, SAVE_ROLE, nullptr, sdl_roles[SAVE_ROLE].image);
    char value[VALUE + 1];
    for (unsigned count = 1;; count++) {
        std::memset(value, 'a' + count % 26, VALUE);
        std::snprintf(value, 9, "%08u", count);
        value[8] = ' ';
        value[VALUE] = 0;
        for (int k = 0; k < KEYS; k++) {
            char key[16];
            std::snprintf(key, sizeof key, "key%02d", k);
            sdl_settings_set(key, value);
        }
        if (sdl_settings_save() < 0) return 1;
        std::memset(sdl_roles[SAVE_ROLE].image, int(count & 0xFF), AMIGA_DISK_SIZE);
        machine.roles[SAVE_ROLE].dirty = 1;
        sdl_flush_disks(&machine);
    }
}
