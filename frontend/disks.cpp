// disks.cpp - the game's disk roles on the host. Files are expanded and each image identified;
// before the machine exists an image only displaces a worse dump of its role, while the machine
// runs an opened image always wins and takes out disks of another set. Overlay roles keep the
// image as read and write the game's changes as sector records beside it; the writable role lives
// in the preference folder. Every write-back replaces its file whole.
#include "disks.h"

#include <SDL3/SDL.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "amiga.h"
#include "game.h"
#include "image.h"
#include "platform.h"
#include "settings.h"

// Brings disk images from host files into the emulated machine and writes the game's changes back.
// An offered file is loaded, expanded into entries, and each entry is filed under the role its
// content identifies; attach_role then passes the role's buffers to the Machine, whose drives
// refer to roles by number. Saving goes the other way: sdl_flush_disks looks through the Machine's
// roles for dirty ones and replaces their files. The calls share sdl_roles, so sdl_disks_init has
// to succeed first: it checks game_def, which later code uses as an index without checking again,
// and allocates the buffers.
SdlDiskRole sdl_roles[SDL_ROLES];

namespace {

// An overlay record is a 4-byte big-endian sector number followed by the sector's 512 bytes, 516
// in total. An 880 KB disk has 1760 sectors, so an overlay with a record for each takes 908160
// bytes.
constexpr uint32_t SECTOR = 512, SECTORS = AMIGA_DISK_SIZE / SECTOR, RECORD = 4 + SECTOR;
// The length of the drive tables that are walked here. A game may use fewer drives; check_drives
// insists that the slots beyond its drive_count hold -1.
constexpr int DRIVES = 4;

// File names are appended to this with no separator between, so it has to end in one already.
char disks_pref[1024];
uint8_t *overlay_records; // room for one overlay file, built before each save

// Tests bit r of the mask: with overlays = 5, roles 0 and 2 are overlay roles and role 1 is not.
bool overlay_role(uint32_t r) { return game_def.overlays >> r & 1; }
bool writable_role(uint32_t r) { return game_def.disks[r].writable; }
const char *label(uint32_t r) { return game_def.disks[r].label; }

void report(SdlReporter reporter, int error, const char *format, ...) __attribute__((format(printf, 3, 4)));
// Text beyond 1399 characters is cut. A precision such as %.1000s on a long path keeps room for
// the words that follow it.
void report(SdlReporter reporter, int error, const char *format, ...) {
    char text[1400];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    reporter(error, text);
}

// "cannot read <path>", with the reason unless there is simply no such file.
void report_unreadable(SdlReporter reporter, const char *path, const char *reason) {
    // Reasons are told apart by address, not by text, so sdl_file_absent has to reach this point
    // as the very pointer the loader returned.
    if (reason == sdl_file_absent)
        report(reporter, 1, "cannot read %.1000s", path);
    else
        report(reporter, 1, "cannot read %.1000s: %.200s", path, reason);
}

// The bytes 00 00 01 02 give 258. The casts come before the shifts because a byte promoted to int
// could be shifted into the sign bit.
uint32_t be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void put_be32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

// Formats a file path; false when it does not fit.
bool path_format(char *out, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
// vsnprintf returns the length the whole text needs, so n equal to size already means that the
// last character was lost to the terminator. On false, out may hold a cut path that must not be
// used.
bool path_format(char *out, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(out, size, format, args);
    va_end(args);
    return n >= 0 && size_t(n) < size;
}

// The overlay's name carries the image's CRC-32, so changes made on one dump are not laid over a
// different dump of the same role. Id "a" with CRC 0x1234 gives "a-00001234.overlay".
constexpr char OVERLAY_NAME[] = "%s%s-%08x.overlay", WRITABLE_NAME[] = "%s%s.adf";

void role_key(char (&key)[80], uint32_t r) { std::snprintf(key, sizeof key, "disk.%s", game_def.disks[r].id); }

// Both kinds of slash count on every host. A path that ends in a separator gives an empty name.
const char *file_name(const char *path) {
    const char *name = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

// The path as given when it is rooted, else below the current folder; false when too long.
bool absolute_path(const char *path, char (&out)[1024]) {
    if (std::strlen(path) > 1022) return false;
    // The cast keeps isalpha's argument in its valid range for bytes above 127, which may be
    // negative as plain char.
    if (path[0] == '/' || path[0] == '\\' || (std::isalpha(uint8_t(path[0])) && path[1] == ':')) {
        std::snprintf(out, sizeof out, "%s", path);
        return true;
    }
    char *folder = SDL_GetCurrentDirectory();
    const char *base = folder ? folder : "";
    size_t n = std::strlen(base);
    // Folder "/" and "a.adf" give "/a.adf" without a doubled slash. When the current folder is
    // unknown the base is empty and no slash is added either, since that would turn a relative
    // path into a rooted one.
    bool separated = !n || base[n - 1] == '/' || base[n - 1] == '\\';
    int length = std::snprintf(out, sizeof out, "%s%s%s", base, separated ? "" : "/", path);
    SDL_free(folder);
    return length >= 0 && length < 1023;
}

// The overlay file of the role's image, laid over the working copy; a broken file is dropped
// whole. No overlay is longer than a record for every sector.
void load_overlay(uint32_t r) {
    SdlDiskRole &s = sdl_roles[r];
    path_format(s.overlay_path, sizeof s.overlay_path, OVERLAY_NAME, disks_pref, game_def.disks[r].id,
                amiga_crc32(s.image, AMIGA_DISK_SIZE)); // fits: checked at set-up
    // Starting from a full copy lets the overlay hold just the changed sectors: a sector without a
    // record reads as in the image.
    std::memcpy(s.work, s.image, AMIGA_DISK_SIZE);
    size_t size = 0;
    uint8_t *records;
    const char *reason = sdl_file_load(s.overlay_path, SECTORS * RECORD, &records, &size);
    if (reason == sdl_file_absent) return;
    // An empty file passes: it has no records, and it is what sdl_disks_save_overlay writes when
    // no sector differs from the image.
    bool ok = !reason && size % RECORD == 0;
    for (size_t at = 0; ok && at < size; at += RECORD) {
        uint32_t sector = be32(records + at);
        // The number comes from the file, so it is checked before it becomes an offset; a larger
        // one would write past the end of the working copy. If a sector occurs twice, the later
        // record wins.
        ok = sector < SECTORS;
        if (ok) std::memcpy(s.work + sector * SECTOR, records + at + 4, SECTOR);
    }
    SDL_free(records);
    if (ok) return;
    if (reason && reason != sdl_file_too_large)
        std::fprintf(stderr, "cannot read %s: %s; %s is used without it\n", s.overlay_path, reason, label(r));
    else
        std::fprintf(stderr, "%s: not an overlay file; %s is used without it\n", s.overlay_path, label(r));
    // Records ahead of the bad one are already in the working copy, so it is copied afresh from
    // the image.
    std::memcpy(s.work, s.image, AMIGA_DISK_SIZE);
}

void attach_role(Machine *m, uint32_t r, SdlLogSink log) {
    // The role's kind decides which buffers the machine gets: image and working copy for an
    // overlay role, a single buffer to write for the writable role, the image alone for the rest.
    // sdl_flush_disks relies on this, as it saves a role without an image as a whole disk.
    SdlDiskRole &s = sdl_roles[r];
    if (overlay_role(r)) {
        load_overlay(r);
        amiga_attach(m, int(r), s.image, s.work);
    } else if (writable_role(r)) {
        amiga_attach(m, int(r), nullptr, s.image);
    } else {
        amiga_attach(m, int(r), s.image, nullptr);
    }
    s.attached = 1;
    // take_entry passes no log, because it reports the dump's grade itself.
    if (log && !writable_role(r) && s.grade == SDL_GRADE_UNKNOWN) {
        char text[300];
        std::snprintf(text, sizeof text, "Unknown dump of %s: running anyway; some hacks may stay inactive", label(r));
        log(text);
    }
}

// The working copy stays allocated: sdl_disks_init creates it once, and load_overlay refills it
// when another image is attached.
void forget(uint32_t r) {
    SdlDiskRole &s = sdl_roles[r];
    SDL_free(s.image);
    s.image = nullptr;
    s.grade = SDL_GRADE_NONE;
    s.name[0] = s.path[0] = 0;
    s.set_tag = nullptr;
    s.attached = 0;
}

// An image without a set tag goes with every set.
bool sets_differ(const char *a, const char *b) { return a && b && std::strcmp(a, b) != 0; }

// Before the machine exists: whether the entry may take its role.
bool fits(const SdlImageEntry &e, const SdlImageId &id, int mode, SdlReporter reporter) {
    const SdlDiskRole &s = sdl_roles[id.role];
    if (s.image && mode == SDL_OFFER_REMEMBERED) return false; // never displaces a given image
    for (uint32_t o = 0; o < game_def.disk_count; o++) {
        // Roles without an image and images without a tag cannot conflict. The set is checked
        // before the grade, so even a better dump is turned away when it belongs to another set.
        if (int(o) == id.role || !sdl_roles[o].image || !sets_differ(id.set_tag, sdl_roles[o].set_tag)) continue;
        bool given = mode == SDL_OFFER_GIVEN;
        report(reporter, given, "%.200s: %s, it does not go with %s, %.200s", e.name, given ? "refused" : "not used",
               label(o), sdl_roles[o].name);
        return false;
    }
    // A higher grade is a better dump. On equal grades the image already there stays, so the order
    // of offers decides between equals.
    if (s.image && s.grade >= id.grade) {
        report(reporter, 0, "%.255s: ignored, %s already has a %s dump", e.name, label(uint32_t(id.role)),
               sdl_grade_word(s.grade));
        return false;
    }
    return true;
}

// While the machine exists: the disks of another set make way for the entry.
void take_out_other_sets(Machine *m, const SdlImageEntry &e, const SdlImageId &id, int *replaced,
                         SdlReporter reporter) {
    for (uint32_t o = 0; o < game_def.disk_count; o++) {
        SdlDiskRole &s = sdl_roles[o];
        if (int(o) == id.role || !s.image || !sets_differ(id.set_tag, s.set_tag)) continue;
        report(reporter, 0, "%.200s: %s taken out, it does not go with %.200s", s.name, label(o), e.name);
        char key[80];
        role_key(key, o);
        const char *remembered = sdl_settings_get(key);
        // sdl_disks_offer_remembered skips an empty path, so the removed disk is not offered again
        // from the settings.
        if (remembered && *remembered && sdl_settings_set(key, "")) sdl_settings_save();
        if (s.attached) {
            // The order matters: first the drives holding the disk are emptied, then the role is
            // detached, and forget frees the image last, when the machine has been told to let go
            // of it.
            for (int d = 0; d < DRIVES && uint32_t(d) < game_def.drive_count; d++)
                if (m->drive_role[d] == int(o)) amiga_insert(m, d, -1);
            amiga_attach(m, int(o), nullptr, nullptr);
            *replaced = 1;
        }
        forget(o);
    }
}

// Files one expanded entry under its role, or drops it with the reason; 1 when taken.
int take_entry(Machine *m, SdlImageEntry &e, const char *path, int mode, int *replaced, SdlReporter reporter) {
    // An entry without bytes carries its reason in e.error. Otherwise the bytes have one owner
    // from here on: they become the role's image or are freed, and e.bytes is cleared in both
    // cases.
    if (!e.bytes) {
        report(reporter, 1, "%.255s: %s", e.name, e.error);
        return 0;
    }
    SdlImageId id;
    sdl_image_identify(e.bytes, &id);
    // With a machine, an identified entry is taken whatever its grade; fits is asked only while
    // there is none.
    bool take = id.role >= 0;
    if (!take)
        report(reporter, 1, "%.255s: %s", e.name, id.error);
    else if (m)
        take_out_other_sets(m, e, id, replaced, reporter);
    else
        take = fits(e, id, mode, reporter);
    if (!take) {
        SDL_free(e.bytes);
        e.bytes = nullptr;
        return 0;
    }
    uint32_t r = uint32_t(id.role);
    SdlDiskRole &s = sdl_roles[r];
    bool was_attached = s.attached;
    // The very image the machine already runs with changes nothing: replacing it would reset the
    // machine and lose the game in progress for no new disk.
    if (m && was_attached && s.image && !std::memcmp(s.image, e.bytes, AMIGA_DISK_SIZE)) {
        SDL_free(e.bytes);
        e.bytes = nullptr;
        // The path is still updated, so sdl_disks_remember stores the file opened last, even when
        // its content is the same.
        std::snprintf(s.path, sizeof s.path, "%s", path);
        report(reporter, 0, "%.255s: %s, the image in use", e.name, label(r));
        return 1;
    }
    SDL_free(s.image);
    s.image = e.bytes;
    e.bytes = nullptr;
    s.grade = id.grade;
    s.set_tag = id.set_tag;
    std::snprintf(s.name, sizeof s.name, "%s", id.name ? id.name : e.name);
    std::snprintf(s.path, sizeof s.path, "%s", path);
    // The old image has just been freed, so an attached role is attached anew at once. A role not
    // yet attached waits for sdl_disks_attach or sdl_disks_insert.
    if (m && was_attached) {
        attach_role(m, r, nullptr);
        *replaced = 1;
    }
    report(reporter, 0, "%.255s: %s, %s dump", e.name, label(r), sdl_grade_word(id.grade));
    return 1;
}

// Returns how many images of the file were taken, 0 if it could not be used. A null m means the
// machine does not exist yet; replaced may then be null too, since it is written only on paths
// that have a machine.
int disks_offer(Machine *m, const char *path, int mode, int *replaced, SdlReporter reporter) {
    char absolute[1024];
    if (!absolute_path(path, absolute)) {
        report(reporter, 1, "%.200s: path too long", path);
        return 0;
    }
    const char *name = file_name(absolute);
    size_t size = 0;
    uint8_t *bytes;
    if (const char *reason = sdl_file_load(absolute, SDL_IMAGE_FILE_MAX, &bytes, &size)) {
        if (reason == sdl_file_too_large)
            report(reporter, 1, "%s: larger than %d MB, more than any image file holds", name, int(SDL_IMAGE_FILE_MAX >> 20));
        else
            report_unreadable(reporter, absolute, reason);
        return 0;
    }
    SdlImageEntry entries[SDL_IMAGES_PER_FILE];
    char error[128];
    int count = sdl_image_expand(name, bytes, size, entries, error, sizeof error);
    if (count < 0) {
        report(reporter, 1, "%s: %s", name, error);
        return 0;
    }
    int taken = 0;
    // A rejected entry does not stop the ones after it. Each entry taken records the same file
    // path, so several roles may remember one file.
    for (int i = 0; i < count; i++) taken += take_entry(m, entries[i], absolute, mode, replaced, reporter);
    return taken;
}

void report_drive(Machine *m, int drive, SdlLogSink log) {
    int role = m->drive_role[drive];
    char text[300];
    std::snprintf(text, sizeof text, "DF%d: %.255s", drive, role < 0 ? "empty" : label(uint32_t(role)));
    log(text);
}

// The writable role's file: absent is a blank disk, anything else must be a whole ADF.
int load_writable(uint32_t r) {
    SdlDiskRole &s = sdl_roles[r];
    size_t size = 0;
    const char *reason = sdl_file_read(s.path, s.image, AMIGA_DISK_SIZE, &size);
    // An absent file leaves the zeros from sdl_disks_init's SDL_calloc in place as the blank disk.
    if (reason == sdl_file_absent) return 0;
    if (reason && reason != sdl_file_too_large) {
        std::fprintf(stderr, "cannot read %s: %s\n", s.path, reason);
    } else if (reason || size != AMIGA_DISK_SIZE) {
        // A reason that gets this far can only be sdl_file_too_large, so files that are too long
        // and too short share this message.
        std::fprintf(stderr, "%s: not an 880 KB double-density ADF\n", s.path);
    } else {
        return 0;
    }
    // Clears whatever part of the file was read. The -1 makes sdl_disks_init fail, so start-up
    // does not go on with a blank disk in place of a file that exists.
    std::memset(s.image, 0, AMIGA_DISK_SIZE);
    return -1;
}

// The drive tables must stay inside the game's drives and name its roles.
int check_drives(const char *which, const int32_t *drives) {
    for (int d = 0; d < DRIVES; d++) {
        // With drive_count 2, slots 2 and 3 must be -1.
        if (uint32_t(d) >= game_def.drive_count && drives[d] != -1) {
            std::fprintf(stderr, "game_def.drives%s[%d] is beyond drive_count %d\n", which, d, int(game_def.drive_count));
            return -1;
        }
        // -1 is an empty drive. sdl_disks_ready, sdl_disks_boot_drives and sdl_disks_missing index
        // sdl_roles with these values and test only for negative ones.
        if (drives[d] < -1 || drives[d] >= int32_t(game_def.disk_count)) {
            std::fprintf(stderr, "game_def.drives%s[%d] is %d, not a role\n", which, d, int(drives[d]));
            return -1;
        }
    }
    return 0;
}

// disk_count is checked first: it must not exceed the length of sdl_roles, and check_drives
// measures the role numbers against it. The optional table may be null.
int check_game() {
    const GameDef &g = game_def;
    if (g.disk_count < 1 || g.disk_count > SDL_ROLES) {
        std::fprintf(stderr, "game_def.disk_count %d is not 1-%d\n", int(g.disk_count), SDL_ROLES);
        return -1;
    }
    if (g.drive_count < 1 || g.drive_count > DRIVES) {
        std::fprintf(stderr, "game_def.drive_count %d is not 1-%d\n", int(g.drive_count), DRIVES);
        return -1;
    }
    if (check_drives("", g.drives) < 0) return -1;
    return g.drives_optional ? check_drives("_optional", g.drives_optional) : 0;
}

} // namespace

// Begins by releasing everything, so it may be called again. After a failure the buffers allocated
// so far stay in place until the next sdl_disks_quit or sdl_disks_init frees them.
int sdl_disks_init(const char *pref) {
    sdl_disks_quit();
    if (check_game() < 0) return -1;
    std::snprintf(disks_pref, sizeof disks_pref, "%s", pref);
    overlay_records = static_cast<uint8_t *>(SDL_malloc(SECTORS * RECORD));
    if (!overlay_records) {
        std::fprintf(stderr, "out of memory\n");
        return -1;
    }
    for (uint32_t r = 0; r < game_def.disk_count; r++) {
        SdlDiskRole &s = sdl_roles[r];
        // The two kinds exclude each other: an overlay role needs its image kept as read for
        // comparison, while a writable role's image is the buffer the game changes.
        if (overlay_role(r) && writable_role(r)) {
            std::fprintf(stderr, "game_def.overlays names the writable role %s\n", game_def.disks[r].id);
            return -1;
        }
        if (overlay_role(r)) s.work = static_cast<uint8_t *>(SDL_malloc(AMIGA_DISK_SIZE));
        if (writable_role(r)) s.image = static_cast<uint8_t *>(SDL_calloc(1, AMIGA_DISK_SIZE));
        if ((overlay_role(r) && !s.work) || (writable_role(r) && !s.image)) {
            std::fprintf(stderr, "out of memory\n");
            return -1;
        }
        // The role's files must fit their path buffers, whatever the folder.
        const char *id = game_def.disks[r].id;
        char probe[sizeof s.overlay_path];
        // The CRC is not known yet, but %08x prints eight digits for any 32-bit value, so a CRC of
        // 0 tests the true length. That is why load_overlay may ignore path_format's result.
        if (!path_format(probe, sizeof s.overlay_path, OVERLAY_NAME, disks_pref, id, 0u) ||
            !path_format(probe, sizeof s.path, WRITABLE_NAME, disks_pref, id)) {
            std::fprintf(stderr, "%.200s: path too long\n", disks_pref);
            return -1;
        }
        if (writable_role(r)) {
            path_format(s.path, sizeof s.path, WRITABLE_NAME, disks_pref, id);
            if (load_writable(r) < 0) return -1;
        }
    }
    return 0;
}

// Writes nothing back, so changes still wanted have to go through sdl_flush_disks first. Resetting
// the roles also clears their pointers, which makes a second call harmless.
void sdl_disks_quit() {
    for (SdlDiskRole &s : sdl_roles) {
        SDL_free(s.image);
        SDL_free(s.work);
        s = SdlDiskRole{};
    }
    SDL_free(overlay_records);
    overlay_records = nullptr;
}

int sdl_disks_offer(const char *path, int mode, SdlReporter reporter) {
    return disks_offer(nullptr, path, mode, nullptr, reporter);
}

int sdl_disks_open(Machine *m, const char *path, int *replaced, SdlReporter reporter) {
    return disks_offer(m, path, SDL_OFFER_GIVEN, replaced, reporter);
}

int sdl_disks_import(int role, const char *path, SdlReporter reporter) {
    // Any other role is refused without a report.
    if (role < 0 || uint32_t(role) >= game_def.disk_count || !writable_role(uint32_t(role))) return -1;
    size_t size = 0;
    uint8_t *bytes;
    const char *reason = sdl_file_load(path, AMIGA_DISK_SIZE, &bytes, &size);
    if (reason && reason != sdl_file_too_large) {
        report_unreadable(reporter, path, reason);
        return -1;
    }
    const char *name = file_name(path);
    SdlDiskRole &s = sdl_roles[role];
    SdlImageId id{};
    // Value initialisation leaves role 0, which is a real role, so "not identified" has to be set
    // by hand.
    id.role = -1;
    if (size == AMIGA_DISK_SIZE) sdl_image_identify(bytes, &id);
    int result = -1;
    if (reason || size != AMIGA_DISK_SIZE) {
        report(reporter, 1, "%.255s: not an 880 KB double-density ADF", name);
    } else if (id.role >= 0) {
        // A file recognised as one of the game's own disks is not copied over the player's
        // writable disk.
        report(reporter, 1, "%.255s: refused, it is %s", name, label(uint32_t(id.role)));
    } else if (const char *failure = sdl_file_replace(s.path, bytes, AMIGA_DISK_SIZE)) {
        report(reporter, 1, "cannot write %.1000s: %.1200s", s.path, failure);
    } else {
        // Memory changes only after the file has been replaced, so a failed write leaves both as
        // they were. The bytes are copied into the existing buffer, which keeps its address for a
        // machine it is attached to.
        std::memcpy(s.image, bytes, AMIGA_DISK_SIZE);
        report(reporter, 0, "%.255s: copied into %s (%.800s)", name, label(uint32_t(role)), s.path);
        result = 0;
    }
    SDL_free(bytes);
    return result;
}

void sdl_disks_offer_remembered(SdlReporter reporter) {
    char offered[SDL_ROLES][1024];
    int count = 0;
    for (uint32_t r = 0; r < game_def.disk_count; r++) {
        // Checked afresh for each role, because an earlier offer may have filled this one from a
        // file that holds several disks.
        if (writable_role(r) || sdl_roles[r].image) continue;
        char key[80];
        role_key(key, r);
        const char *path = sdl_settings_get(key);
        if (!path || !*path) continue;
        // When two roles remember the same file and it cannot be read, the first offer fills
        // neither; this check keeps the file from being loaded and reported a second time.
        bool seen = false;
        for (int i = 0; i < count; i++) seen = seen || !std::strcmp(offered[i], path);
        if (seen) continue;
        std::snprintf(offered[count++], sizeof *offered, "%s", path);
        disks_offer(nullptr, offered[count - 1], SDL_OFFER_REMEMBERED, nullptr, reporter);
    }
}

// Only the required drives count; a missing disk of drives_optional does not hold up the start.
int sdl_disks_ready() {
    for (int32_t role : game_def.drives)
        if (role >= 0 && !sdl_roles[role].image) return 0;
    return 1;
}

const int32_t *sdl_disks_boot_drives() {
    const int32_t *optional = game_def.drives_optional;
    if (!optional) return game_def.drives;
    // The optional table is used whole or not at all. If it is {0, 1, -1, -1} and role 1 has no
    // image, the plain table is returned, even though role 0 is present.
    for (int d = 0; d < DRIVES; d++)
        if (optional[d] >= 0 && !sdl_roles[optional[d]].image) return game_def.drives;
    return optional;
}

// The size must be at least 1, as the terminator is written first.
void sdl_disks_missing(char *buffer, size_t size) {
    buffer[0] = 0;
    size_t used = 0;
    for (int32_t role : game_def.drives) {
        if (role < 0 || sdl_roles[role].image) continue;
        int n = std::snprintf(buffer + used, size - used, "%s%s", used ? ", " : "", label(uint32_t(role)));
        // snprintf returns the length it needed, so this stops at the first label that does not
        // fit. The cut label stays in the buffer, still terminated.
        if (n < 0 || size_t(n) >= size - used) break;
        used += size_t(n);
    }
}

void sdl_disks_attach(Machine *m, SdlLogSink log) {
    // Skipping attached roles lets this be called again. Attaching an overlay role twice would
    // reload its working copy from the file and lose changes not yet saved.
    for (uint32_t r = 0; r < game_def.disk_count; r++)
        if (sdl_roles[r].image && !sdl_roles[r].attached) attach_role(m, r, log);
}

void sdl_disks_insert(Machine *m, int drive, int role, SdlLogSink log) {
    // Does nothing before the boot; a role of -1 means eject.
    if (!m->booted || drive < 0 || uint32_t(drive) >= game_def.drive_count || role < -1 ||
        role >= int(game_def.disk_count))
        return;
    if (role < 0) {
        if (m->drive_role[drive] >= 0) amiga_insert(m, drive, -1);
        report_drive(m, drive, log);
        return;
    }
    if (!sdl_roles[role].image || m->drive_role[drive] == role) return;
    // A disk opened after the boot reaches the machine here.
    if (!sdl_roles[role].attached) attach_role(m, uint32_t(role), log);
    // A disk can be in one drive at a time, so a disk that sits in another drive is swapped. With
    // role 0 in DF0 and role 1 in DF1, putting role 1 into DF0 first gives DF1 role 0, then DF0
    // role 1. The other drive goes first, while this one still shows its old disk; if this one was
    // empty, the other ends up empty.
    for (int other = 0; other < int(game_def.drive_count); other++) {
        if (other == drive || m->drive_role[other] != role) continue;
        amiga_insert(m, other, m->drive_role[drive]);
        report_drive(m, other, log);
    }
    amiga_insert(m, drive, role);
    report_drive(m, drive, log);
}

void sdl_disks_remember() {
    bool changed = false;
    for (uint32_t r = 0; r < game_def.disk_count; r++) {
        // The writable role's file has a fixed name in the preference folder, so there is no path
        // to remember.
        if (writable_role(r) || !sdl_roles[r].image) continue;
        char key[80];
        role_key(key, r);
        // The call stands left of || so that it runs for every role; the other way round, the
        // first change would keep the later paths from being stored.
        changed = sdl_settings_set(key, sdl_roles[r].path) || changed;
    }
    if (changed) sdl_settings_save();
}

// Returns null on success, else the reason. The file is built anew from the sectors that differ
// from the image, so a sector the game has put back to its original content drops out. If only
// sector 3 differs, the file is 516 bytes: 00 00 00 03 and the sector.
const char *sdl_disks_save_overlay(Machine *m, int role) {
    if (role < 0 || uint32_t(role) >= game_def.disk_count || !overlay_role(uint32_t(role)))
        return "not an overlay role";
    const DiskRole &e = m->roles[role];
    if (!e.overlay || !e.image) return "not attached";
    size_t n = 0;
    for (uint32_t sector = 0; sector < SECTORS; sector++) {
        const uint8_t *now = e.overlay + sector * SECTOR;
        if (!std::memcmp(now, e.image + sector * SECTOR, SECTOR)) continue;
        put_be32(overlay_records + n, sector);
        std::memcpy(overlay_records + n + 4, now, SECTOR);
        n += RECORD;
    }
    return sdl_file_replace(sdl_roles[role].overlay_path, overlay_records, n);
}

// Returns the number of roles that could not be written, 0 when there was nothing to do or all
// went well. One failure does not keep the other roles from being saved.
int sdl_flush_disks(Machine *m) {
    int failed = 0;
    for (uint32_t r = 0; r < game_def.disk_count; r++) {
        DiskRole &e = m->roles[r];
        if (!e.overlay || !e.dirty) continue;
        e.dirty = 0; // a failed write is tried again only after the game's next write
        // A role with an image is an overlay role and gets a record file; without one it is the
        // writable role, whose whole disk is written.
        const char *path = e.image ? sdl_roles[r].overlay_path : sdl_roles[r].path;
        const char *reason = e.image ? sdl_disks_save_overlay(m, int(r))
                                     : sdl_file_replace(path, e.overlay, AMIGA_DISK_SIZE);
        if (!reason) continue;
        std::fprintf(stderr, "cannot write %s: %s\n", path, reason);
        failed++;
    }
    return failed;
}
