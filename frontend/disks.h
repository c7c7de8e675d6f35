// disks.h - the game's disk roles on the host: images offered from files and filed under the role
// they identify as, the writable disk kept in the preference folder, overlay files that keep an
// image untouched while the game writes to it, the roles handed to the machine's drives, the
// remembered paths, and the write-back after every frame.
#pragma once

#include <cstddef>
#include <cstdint>

struct Machine;

// A reporter takes an error flag (0 for information) and a text; a log sink a text only.
typedef void (*SdlReporter)(int error, const char *text);
typedef void (*SdlLogSink)(const char *text);

inline constexpr int SDL_ROLES = 5;

struct SdlDiskRole {
    uint8_t *image;  // the image as read; for a writable role the live image
    int grade;       // SDL_GRADE_*
    char name[256];  // the known dump's name, else the image's own name
    const char *set_tag;
    char path[1024]; // where the image came from; for a writable role its file
    uint8_t *work;   // overlay roles: the copy the machine reads and writes
    char overlay_path[1040];
    int attached;    // handed to the machine
};
extern SdlDiskRole sdl_roles[SDL_ROLES];

enum { SDL_OFFER_GIVEN = 0, SDL_OFFER_REMEMBERED = 1 };

// Checks the game definition, remembers the folder and loads the writable disks; prints its
// messages on standard error and returns -1 on failure.
int sdl_disks_init(const char *pref);
void sdl_disks_quit();
// A file offered before the machine exists: the number of images taken.
int sdl_disks_offer(const char *path, int mode, SdlReporter report);
// A file offered while the machine exists; *replaced becomes non-zero when a role the machine
// holds was changed or taken out, which obliges a reset.
int sdl_disks_open(Machine *m, const char *path, int *replaced, SdlReporter report);
int sdl_disks_import(int role, const char *path, SdlReporter report);
void sdl_disks_offer_remembered(SdlReporter report);
int sdl_disks_ready();
const int32_t *sdl_disks_boot_drives();
void sdl_disks_missing(char *buffer, size_t size);
void sdl_disks_attach(Machine *m, SdlLogSink log);
void sdl_disks_insert(Machine *m, int drive, int role, SdlLogSink log);
void sdl_disks_remember();
// Null, or why the overlay file was not written (the old one is then kept).
const char *sdl_disks_save_overlay(Machine *m, int role);
// Writes back every disk the game changed since the last flush; a failure is printed on standard
// error and tried again only after the game's next write. Returns the number of failed writes.
int sdl_flush_disks(Machine *m);
