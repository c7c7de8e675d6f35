// image.cpp - disk image files: an ADF as it is, an ADZ or GZ through the gzip reader, a ZIP
// through the archive library reading from memory; and identification of each 880 KB image.
#include "image.h"

#include <SDL3/SDL.h>
#include <zip.h>
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "amiga.h"
#include "game.h"
#include "game_dumps.h"

namespace {

// These texts are written into an entry's own error field, so one unusable image in an archive
// leaves the others usable. NOT_ADF tells of a wrong size, NOT_GZIP of damaged or malformed
// packing.
constexpr const char *NOT_ADF = "not an 880 KB double-density ADF";
constexpr const char *NOT_GZIP = "not a readable gzip stream";
constexpr const char *NO_MEMORY = "out of memory";
// A gzip holding one disk image is never near this large, even stored without compression and
// with a full extra field; a larger archive member is refused before it is extracted.
constexpr zip_uint64_t GZIP_MEMBER_MAX = 2u << 20;

// Bits of the flag byte at offset 3 of a gzip header, each announcing an optional field. A flag
// byte of 0x0C, for example, means an extra field followed by a file name.
constexpr uint8_t GZ_FHCRC = 0x02, GZ_FEXTRA = 0x04, GZ_FNAME = 0x08, GZ_FCOMMENT = 0x10;

// Case is ignored, and the length test keeps name + n - k inside the text. "A.ADF" against ".adf"
// gives n = 5 and k = 4, so the comparison starts at offset 1.
bool has_suffix(const char *name, const char *suffix) {
    size_t n = std::strlen(name), k = std::strlen(suffix);
    return n >= k && SDL_strcasecmp(name + n - k, suffix) == 0;
}

bool gzip_name(const char *name) { return has_suffix(name, ".adz") || has_suffix(name, ".gz"); }

// Each byte is widened before its shift, as p[3] << 24 on a plain int could reach the sign bit.
// The bytes 00 C0 0D 00 give 0xDC000, or 901120.
uint32_t le32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void set_error(char *error, size_t size, const char *text) { std::snprintf(error, size, "%s", text); }

// Skips a zero-terminated text in [pos, end); false when it runs past the end.
bool skip_text(const uint8_t *d, size_t end, size_t &pos) {
    // The pos < end test comes first because end - pos is unsigned and would wrap to a huge
    // length.
    const void *nul = pos < end ? std::memchr(d + pos, 0, end - pos) : nullptr;
    if (!nul) return false;
    pos = size_t(static_cast<const uint8_t *>(nul) - d) + 1;
    return true;
}

// A gzip stream (RFC 1952) holding one disk image: the image, or null with the entry's error.
uint8_t *gunzip(const uint8_t *d, size_t n, SdlImageEntry &e) {
    // The fixed header takes 10 bytes and the trailer 8, so 18 is the least length. This also
    // ensures that end is at least 10, which the subtractions of pos below rely on.
    if (n <= 17 || d[0] != 0x1F || d[1] != 0x8B || d[2] != 0x08) {
        set_error(e.error, sizeof e.error, NOT_GZIP);
        return nullptr;
    }
    const uint8_t flags = d[3];
    const size_t end = n - 8; // the trailer: CRC-32 and size
    size_t pos = 10;
    bool header_ok = true;
    // The optional fields must be skipped in this order, as the format lays them out. The extra
    // field starts with its own 16-bit length: bytes 05 01 mean 261, which moves pos from 10 to
    // 273.
    if (flags & GZ_FEXTRA) {
        header_ok = end - pos >= 2 && size_t(d[pos] | d[pos + 1] << 8) <= end - pos - 2;
        if (header_ok) pos += 2 + size_t(d[pos] | d[pos + 1] << 8);
    }
    if (header_ok && (flags & GZ_FNAME)) header_ok = skip_text(d, end, pos);
    if (header_ok && (flags & GZ_FCOMMENT)) header_ok = skip_text(d, end, pos);
    // The header's own checksum is stepped over without being compared; the image is checked by
    // the CRC-32 in the trailer.
    if (header_ok && (flags & GZ_FHCRC)) {
        header_ok = end - pos >= 2;
        pos += 2;
    }
    // zlib counts its input in a uInt, so a longer stream could not be passed in one call.
    if (!header_ok || end - pos > UINT_MAX) {
        set_error(e.error, sizeof e.error, NOT_GZIP);
        return nullptr;
    }
    // The trailer's last four bytes state the unpacked size. Testing them before unpacking avoids
    // needless work and lets a gzip of something else be reported as not an ADF instead of as
    // damaged.
    if (le32(d + n - 4) != AMIGA_DISK_SIZE) {
        set_error(e.error, sizeof e.error, NOT_ADF);
        return nullptr;
    }
    auto *out = static_cast<uint8_t *>(SDL_malloc(AMIGA_DISK_SIZE));
    z_stream z{};
    // Negative window bits select raw deflate: the header has already been skipped here, and the
    // trailer is compared by hand below.
    if (!out || inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        SDL_free(out);
        set_error(e.error, sizeof e.error, NO_MEMORY);
        return nullptr;
    }
    z.next_in = const_cast<Bytef *>(d + pos);
    z.avail_in = uInt(end - pos);
    z.next_out = out;
    z.avail_out = AMIGA_DISK_SIZE;
    // The output buffer holds exactly one image, so a longer stream never reaches Z_STREAM_END.
    // The total_out test catches a shorter one, and the CRC catches altered contents.
    bool ok = inflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out == AMIGA_DISK_SIZE &&
              amiga_crc32(out, AMIGA_DISK_SIZE) == le32(d + end);
    inflateEnd(&z);
    if (!ok) {
        SDL_free(out);
        set_error(e.error, sizeof e.error, NOT_GZIP);
        return nullptr;
    }
    return out;
}

// A member's bytes, exactly `size` of them, or null with the entry's error. Reading on past the
// end is what makes the archive library check the member's CRC.
uint8_t *extract(zip_t *archive, zip_uint64_t index, zip_uint64_t size, SdlImageEntry &e) {
    // A zero size still asks for one byte, so that a null pointer can only mean that memory ran
    // out.
    auto *out = static_cast<uint8_t *>(SDL_malloc(size ? size : 1));
    if (!out) {
        set_error(e.error, sizeof e.error, NO_MEMORY);
        return nullptr;
    }
    zip_file_t *f = zip_fopen_index(archive, index, 0);
    if (!f) {
        std::snprintf(e.error, sizeof e.error, "not a readable ZIP member (%s)", zip_strerror(archive));
        SDL_free(out);
        return nullptr;
    }
    uint8_t beyond;
    zip_int64_t got = zip_fread(f, out, size);
    // Here 0 means a clean end, 1 a member longer than stated, and -1 a short read or a failed
    // check.
    zip_int64_t more = got == zip_int64_t(size) ? zip_fread(f, &beyond, 1) : -1;
    // The error text must be copied before zip_fclose, since it belongs to the open member.
    if (more != 0) {
        std::snprintf(e.error, sizeof e.error, "not a readable ZIP member (%s)",
                      more > 0 ? "longer than its stated size" : zip_file_strerror(f));
        SDL_free(out);
        out = nullptr;
    }
    zip_fclose(f);
    return out;
}

// Fills in either the bytes or the error of an entry the caller has cleared. Sizes are judged from
// the directory record, before anything is allocated or extracted.
void fill_member(zip_t *archive, zip_uint64_t index, const zip_stat_t &st, SdlImageEntry &e) {
    bool sized = st.valid & ZIP_STAT_SIZE;
    if (!gzip_name(st.name)) {
        if (!sized || st.size != AMIGA_DISK_SIZE)
            set_error(e.error, sizeof e.error, NOT_ADF);
        else
            e.bytes = extract(archive, index, st.size, e);
        return;
    }
    if (!sized || st.size > GZIP_MEMBER_MAX) {
        set_error(e.error, sizeof e.error, NOT_GZIP);
        return;
    }
    uint8_t *packed = extract(archive, index, st.size, e);
    if (!packed) return;
    // gunzip returns a buffer of its own, so the packed bytes are freed whether it succeeds or
    // not.
    e.bytes = gunzip(packed, size_t(st.size), e);
    SDL_free(packed);
}

void free_entries(SdlImageEntry *entries, int count) {
    for (int i = 0; i < count; i++) {
        SDL_free(entries[i].bytes);
        entries[i].bytes = nullptr;
    }
}

// Every member named .adf, .adz or .gz, in archive order.
int expand_zip(const char *name, const uint8_t *bytes, size_t size, SdlImageEntry *entries, char *error,
               size_t error_size) {
    zip_error_t failure;
    zip_error_init(&failure);
    // The 0 leaves ownership of bytes with the caller. The archive reads straight from them, so
    // they must stay until zip_discard; sdl_image_expand frees them only after this function
    // returns.
    zip_source_t *source = zip_source_buffer_create(bytes, size, 0, &failure);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &failure) : nullptr;
    if (!archive) {
        std::snprintf(error, error_size, "not a readable ZIP (%s)", zip_error_strerror(&failure));
        // A failed open leaves the source with the caller, while a successful one hands it to the
        // archive.
        zip_source_free(source);
        zip_error_fini(&failure);
        return -1;
    }
    zip_error_fini(&failure);
    int count = 0;
    bool too_many = false;
    zip_int64_t members = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < members; i++) {
        zip_stat_t st;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
        if (has_suffix(st.name, "/") || !(has_suffix(st.name, ".adf") || gzip_name(st.name))) continue;
        // Tested before the entry is taken, so a seventeenth image is never written past the
        // array. Unusable images count too, and going over the limit refuses the whole file.
        if (count == SDL_IMAGES_PER_FILE) {
            too_many = true;
            break;
        }
        SdlImageEntry &e = entries[count++];
        e = SdlImageEntry{};
        // An entry reads like "games.zip:disk1.adf", which tells the user both the archive and the
        // member.
        std::snprintf(e.name, sizeof e.name, "%s:%.200s", name, st.name);
        fill_member(archive, zip_uint64_t(i), st, e);
    }
    zip_discard(archive);
    if (too_many) {
        free_entries(entries, count);
        std::snprintf(error, error_size, "more than %d images", SDL_IMAGES_PER_FILE);
        return -1;
    }
    if (!count) {
        set_error(error, error_size, "holds no .adf, .adz or .gz");
        return -1;
    }
    return count;
}

// Writable roles are passed over, so a known dump can never be filed as the disk the game writes
// to.
int read_only_role(const char *id) {
    for (uint32_t r = 0; r < game_def.disk_count; r++)
        if (!game_def.disks[r].writable && !std::strcmp(game_def.disks[r].id, id)) return int(r);
    return -1;
}

} // namespace

// The name's suffix alone picks the reader. A return of -1 means the file as a whole gave nothing;
// a lone ADF or gzip that proves unusable still returns 1, with the reason in its entry.
int sdl_image_expand(const char *name, uint8_t *bytes, size_t size, SdlImageEntry *entries, char *error,
                     size_t error_size) {
    if (has_suffix(name, ".zip")) {
        int count = expand_zip(name, bytes, size, entries, error, error_size);
        SDL_free(bytes);
        return count;
    }
    bool adf = has_suffix(name, ".adf");
    if (!adf && !gzip_name(name)) {
        SDL_free(bytes);
        set_error(error, error_size, "not an ADF, ADZ, GZ or ZIP");
        return -1;
    }
    SdlImageEntry &e = entries[0];
    e = SdlImageEntry{};
    std::snprintf(e.name, sizeof e.name, "%s", name);
    // The file's buffer itself becomes the entry's image, so this path must return before the
    // SDL_free below.
    if (adf && size == AMIGA_DISK_SIZE) {
        e.bytes = bytes;
        return 1;
    }
    if (adf)
        set_error(e.error, sizeof e.error, NOT_ADF);
    else
        e.bytes = gunzip(bytes, size, e);
    SDL_free(bytes);
    return 1;
}

// An exact CRC match is tried first, and the game's recognisers only when no dump matches.
void sdl_image_identify(const uint8_t *image, SdlImageId *result) {
    *result = SdlImageId{};
    // Role 0 is a real disk, so the cleared value cannot stand for "none".
    result->role = -1;
    uint32_t crc = amiga_crc32(image, AMIGA_DISK_SIZE);
    for (uint32_t i = 0; i < sdl_dump_count; i++) {
        const SdlDump &d = sdl_dumps[i];
        if (d.crc != crc) continue;
        // Returning here keeps a known bad dump from reaching the recognisers, which might accept
        // it as an unknown one.
        if (d.kind == SDL_DUMP_BAD) {
            std::snprintf(result->error, sizeof result->error, "%s", d.name);
            return;
        }
        int role = read_only_role(d.role);
        if (role < 0) {
            std::snprintf(result->error, sizeof result->error, "dumps.txt names %s, which is not a read-only role of %s",
                          d.role, game_def.title);
            return;
        }
        result->role = role;
        result->grade = d.kind == SDL_DUMP_VERIFIED ? SDL_GRADE_VERIFIED : SDL_GRADE_KNOWN;
        // The name and tag point into the dump table and are not copies, so the caller must not
        // free them.
        result->name = d.name;
        result->set_tag = d.set_tag;
        return;
    }
    for (uint32_t r = 0; r < game_def.disk_count; r++) {
        const GameDisk &disk = game_def.disks[r];
        // A disk may have no recogniser. Where several would accept the image, the first in the
        // game's disk order wins.
        if (disk.writable || !disk.identify || !disk.identify(image, AMIGA_DISK_SIZE)) continue;
        result->role = int(r);
        result->grade = SDL_GRADE_UNKNOWN;
        return;
    }
    std::snprintf(result->error, sizeof result->error, "not a disk of %s", game_def.title);
}

// SDL_GRADE_NONE and values outside the range give an empty text, never null.
const char *sdl_grade_word(int grade) {
    static const char *const words[] = {"", "unknown", "known", "verified"};
    return grade >= SDL_GRADE_UNKNOWN && grade <= SDL_GRADE_VERIFIED ? words[grade] : "";
}
