// fuzz_settings.cpp - settings.ini as a user may edit it: the input is the file, loaded, applied
// (host settings, hacks and both kinds of key bindings) and saved back; the saved file must load
// to the same table and keep every line of the input, but for the lines of keys it holds. The
// tail of the input, after a NUL, binds and unbinds keys by number.
#include "fuzz_support.h"

#include <SDL3/SDL.h>

#include <map>
#include <string>

#include "bindings.h"
#include "settings.h"

namespace {

Machine machine;
std::string path, copy;

// The values of the keys that are read.
std::string table() {
    std::string all;
    for (const char *key : {"mouse_capture", "scale", "fullscreen", "crt", "stereo", "bind", "bind_pad"}) {
        const char *v = sdl_settings_get(key);
        all += std::string(key) + "=" + (v ? v : "(none)") + "\n";
    }
    return all;
}

// The lines of a text as the loader splits them, with how often each occurs.
std::map<std::string, int> lines_of(const char *text, size_t size) {
    std::map<std::string, int> lines;
    for (size_t start = 0; start < size;) {
        const char *lf = static_cast<const char *>(std::memchr(text + start, '\n', size - start));
        size_t end = lf ? size_t(lf - text) : size, n = end - start;
        while (n && text[start + n - 1] == '\r') n--;
        lines[std::string(text + start, n)]++;
        start = end + 1;
    }
    return lines;
}

void write(const std::string &to, const uint8_t *data, size_t size) {
    FILE *f = std::fopen(to.c_str(), "wb");
    FUZZ_CHECK(f);
    FUZZ_CHECK(std::fwrite(data, 1, size, f) == size);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    char folder[] = "/tmp/fuzz_settings.XXXXXX";
    FUZZ_CHECK(mkdtemp(folder));
    path = std::string(folder) + "/settings.ini";
    copy = std::string(folder) + "/again.ini";
    amiga_init(&machine);
    machine.log_fn = fuzz_quiet;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const uint8_t *nul = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    size_t file = nul ? size_t(nul - data) : size;
    write(path, data, file);
    FUZZ_CHECK(sdl_settings_load(path.c_str()) == 0);
    sdl_settings_apply(&machine, 1);
    sdl_bindings_apply();
    FUZZ_CHECK(sdl_bindings_count() >= 0 && sdl_bindings_count() <= SDL_BIND_MAX);
    for (int i = 0; i < SDL_SETTING_COUNT; i++) sdl_setting(i);
    FuzzInput in{data + file, size - file};
    in.u8();
    while (in.left() >= 5) {
        int32_t key = int16_t(in.u16()), action = int16_t(in.u16());
        char name[64];
        switch (in.u8() % 3) {
        case 0: sdl_bindings_add(key, action); break;
        case 1: sdl_bindings_remove(key); break;
        default:
            sdl_bindings_name(key, name, sizeof name);
            FUZZ_CHECK(std::strlen(name) < sizeof name);
        }
        FUZZ_CHECK(sdl_bindings_count() >= 0 && sdl_bindings_count() <= SDL_BIND_MAX);
    }
    // What was saved reads back as the same table.
    if (sdl_settings_save() == 0) {
        std::string before = table();
        size_t length = 0;
        void *saved = SDL_LoadFile(path.c_str(), &length);
        FUZZ_CHECK(saved);
        // A line of the input that is not in the file any more held a key whose value the table has.
        std::map<std::string, int> kept = lines_of(static_cast<const char *>(saved), length);
        for (const auto &[line, count] : lines_of(reinterpret_cast<const char *>(data), file)) {
            if (kept[line] >= count) continue;
            size_t eq = line.find('=');
            FUZZ_CHECK(eq != std::string::npos && eq > 0 && sdl_settings_get(line.substr(0, eq).c_str()));
        }
        write(copy, static_cast<const uint8_t *>(saved), length);
        SDL_free(saved);
        FUZZ_CHECK(sdl_settings_load(copy.c_str()) == 0);
        FUZZ_CHECK(table() == before);
    }
    return 0;
}
