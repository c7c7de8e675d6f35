// desktop.cpp - the window's icon and the applications-menu entry. Elsewhere than on Windows the
// entry is "orvandexis-<game id>.desktop" in applications/ of the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share), starting this very program by its absolute path, with
// the icon written as a PNG under icons/hicolor/ beside it.
#include "desktop.h"

#include <SDL3/SDL.h>

#ifdef _WIN32

void sdl_desktop_window_icon(SDL_Window *) {}
int sdl_desktop_offered() { return 0; }
int sdl_desktop_installed() { return 0; }

int sdl_desktop_install(char *text, size_t size) {
    SDL_snprintf(text, size, "Not available on Windows.");
    return -1;
}

int sdl_desktop_remove(char *text, size_t size) {
    SDL_snprintf(text, size, "Not available on Windows.");
    return -1;
}

#else

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

#include "game.h"
#include "icon.h"
#include "platform.h"
#include "png.h"

namespace {

constexpr size_t PATH_MAX_LENGTH = 1024;

// The user's data folder, as XDG names it: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share; the folder ends in '/'.
bool data_folder(char (&out)[PATH_MAX_LENGTH]) {
    const char *xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return size_t(std::snprintf(out, sizeof out, "%s/", xdg)) < sizeof out;
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/') return size_t(std::snprintf(out, sizeof out, "%s/.local/share/", home)) < sizeof out;
    return false;
}

struct Paths {
    char entry_folder[PATH_MAX_LENGTH], entry[PATH_MAX_LENGTH];
    char icon_folder[PATH_MAX_LENGTH], icon[PATH_MAX_LENGTH];
};

bool paths(Paths &p) {
    char data[PATH_MAX_LENGTH];
    if (!data_folder(data)) return false;
    auto fits = [](int n) { return n >= 0 && size_t(n) < PATH_MAX_LENGTH; };
    const char *id = game_def.id;
    return fits(std::snprintf(p.entry_folder, sizeof p.entry_folder, "%sapplications", data)) &&
           fits(std::snprintf(p.entry, sizeof p.entry, "%s/orvandexis-%s.desktop", p.entry_folder, id)) &&
           fits(std::snprintf(p.icon_folder, sizeof p.icon_folder, "%sicons/hicolor/%dx%d/apps", data, sdl_icon_width,
                              sdl_icon_height)) &&
           fits(std::snprintf(p.icon, sizeof p.icon, "%s/orvandexis-%s.png", p.icon_folder, id));
}

// A bounded text put together piece by piece.
struct Text {
    char *out;
    size_t size, length;
    bool ok;

    void put(char c) {
        if (length + 1 >= size) {
            ok = false;
            return;
        }
        out[length++] = c;
        out[length] = 0;
    }
    void put(const char *s) {
        while (*s) put(*s++);
    }
    // A character of a string value: backslash and the control characters escaped.
    void put_escaped(char c) {
        switch (c) {
        case '\\': put("\\\\"); break;
        case '\n': put("\\n"); break;
        case '\t': put("\\t"); break;
        case '\r': put("\\r"); break;
        default: put(c);
        }
    }
    void put_escaped(const char *s) {
        while (*s) put_escaped(*s++);
    }
};

const char *const unavailable_path = "Not added: this program's own path is unknown.";

} // namespace

bool sdl_desktop_exec(const char *program, char *out, size_t size) {
    Text t = {out, size, 0, size > 0};
    if (size) out[0] = 0;
    t.put('"');
    for (const char *p = program; *p; p++) {
        // Inside the quotes '"', '`', '$' and '\' take a backslash; '%' is doubled so that it is no
        // field code. The string-value escaping then applies to all of it.
        if (std::strchr("\"`$\\", *p)) t.put_escaped('\\');
        if (*p == '%') t.put('%');
        t.put_escaped(*p);
    }
    t.put('"');
    return t.ok;
}

void sdl_desktop_window_icon(SDL_Window *window) {
    SDL_Surface *icon = sdl_icon_surface();
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_DestroySurface(icon);
}

int sdl_desktop_offered() { return 1; }

int sdl_desktop_installed() {
    Paths p;
    return paths(p) && SDL_GetPathInfo(p.entry, nullptr) ? 1 : 0;
}

int sdl_desktop_install(char *text, size_t size) {
    Paths p;
    if (!paths(p)) {
        std::snprintf(text, size, "Not added: there is no data folder (neither XDG_DATA_HOME nor HOME is set).");
        return -1;
    }
    char program[PATH_MAX_LENGTH];
    const ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
    if (n <= 0 || size_t(n) >= sizeof program - 1) {
        std::snprintf(text, size, "%s", unavailable_path);
        return -1;
    }
    program[n] = 0;

    static char entry[8192];
    Text t = {entry, sizeof entry, 0, true};
    char exec[4 * PATH_MAX_LENGTH];
    t.put("[Desktop Entry]\nType=Application\nName=");
    t.put_escaped(game_def.title);
    t.put("\nComment=The Amiga game, played from your own disk images\nExec=");
    t.ok = t.ok && sdl_desktop_exec(program, exec, sizeof exec);
    t.put(exec);
    t.put("\nIcon=");
    t.put_escaped(p.icon);
    t.put("\nTerminal=false\nCategories=Game;\n");
    if (!t.ok) {
        std::snprintf(text, size, "%s", unavailable_path);
        return -1;
    }

    const char *failed = nullptr, *reason = nullptr;
    if (!SDL_CreateDirectory(p.icon_folder) ||
        (reason = sdl_png_write_pixels(p.icon, sdl_icon_pixels, sdl_icon_width, sdl_icon_height)))
        failed = p.icon;
    else if (!SDL_CreateDirectory(p.entry_folder) || (reason = sdl_file_replace(p.entry, entry, t.length)))
        failed = p.entry;
    if (failed) {
        std::snprintf(text, size, "Not added: cannot write %.1000s%s%.200s.", failed, reason ? ": " : "",
                      reason ? reason : "");
        return -1;
    }
    std::snprintf(text, size, "Added to the applications menu as %.1000s.", p.entry);
    return 0;
}

int sdl_desktop_remove(char *text, size_t size) {
    Paths p;
    if (!paths(p)) {
        std::snprintf(text, size, "Not removed: there is no data folder (neither XDG_DATA_HOME nor HOME is set).");
        return -1;
    }
    // The entry goes first: without it the menu shows nothing, whatever happens to the icon.
    for (const char *path : {p.entry, p.icon}) {
        if (unlink(path) == 0 || errno == ENOENT) continue;
        std::snprintf(text, size, "Not removed: cannot delete %.1000s.", path);
        return -1;
    }
    std::snprintf(text, size, "Removed from the applications menu.");
    return 0;
}

#endif
