// platform.cpp - the per-system pieces: the Windows console step, UTF-8 file names, the one-step
// file replacement and the interrupt requests, for Windows first and then for POSIX systems.
#include "platform.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <io.h>

#include <SDL3/SDL.h>

namespace {

// A UTF-8 text as a wide one; false when it does not fit or is not UTF-8.
bool widen(const char *text, wchar_t *out, int size) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, size) > 0;
}

bool stream_leads_somewhere(FILE *f) {
    int fd = _fileno(f);
    if (fd < 0) return false;
    intptr_t handle = _get_osfhandle(fd);
    return handle != -1 && handle != -2;
}

volatile std::sig_atomic_t *interrupt_flag;

BOOL WINAPI console_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        if (*interrupt_flag) return FALSE; // the second one: the default handler ends the program
        *interrupt_flag = 1;
        return TRUE;
    default:
        // The console is closing or the user logging off: the loops end as for Ctrl+C, and
        // Windows ends the program once they have (or when its own time runs out).
        *interrupt_flag = 1;
        Sleep(INFINITE);
        return TRUE;
    }
}

} // namespace

void sdl_platform_console() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!stream_leads_somewhere(stdout)) std::freopen("CONOUT$", "w", stdout);
    if (!stream_leads_somewhere(stderr)) std::freopen("CONOUT$", "w", stderr);
}

FILE *sdl_platform_fopen(const char *path, const char *mode) {
    wchar_t wide_path[1300], wide_mode[8];
    if (!widen(path, wide_path, 1300) || !widen(mode, wide_mode, 8)) {
        errno = ENOENT;
        return nullptr;
    }
    return _wfopen(wide_path, wide_mode);
}

// SDL's flush reaches FlushFileBuffers; MoveFileEx replaces the old file and, written through,
// returns only once the move is on the disk.
const char *sdl_platform_replace(const char *temporary, const char *path, const void *bytes, size_t size) {
    static char reason[256];
    SDL_IOStream *io = SDL_IOFromFile(temporary, "wb");
    if (!io) return SDL_GetError();
    bool ok = SDL_WriteIO(io, bytes, size) == size && SDL_FlushIO(io);
    if (!ok) std::snprintf(reason, sizeof reason, "%s", SDL_GetError());
    if (!SDL_CloseIO(io) && ok) {
        ok = false;
        std::snprintf(reason, sizeof reason, "%s", SDL_GetError());
    }
    wchar_t from[1300], to[1300];
    if (ok && !(widen(temporary, from, 1300) && widen(path, to, 1300) &&
                MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))) {
        ok = false;
        std::snprintf(reason, sizeof reason, "the file could not be replaced (Windows error %lu)", GetLastError());
    }
    if (ok) return nullptr;
    SDL_RemovePath(temporary);
    return reason;
}

void sdl_platform_catch_interrupts(volatile std::sig_atomic_t *flag) {
    interrupt_flag = flag;
    SetConsoleCtrlHandler(console_event, TRUE);
}

#else

#include <fcntl.h>
#include <unistd.h>

namespace {

// All of `size` bytes, through short writes and interrupted calls; false with errno set.
bool write_all(int fd, const uint8_t *bytes, size_t size) {
    while (size) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// The rename reaches the disk with the folder's own entry; a folder that cannot be synced (some
// file systems refuse) leaves the file written all the same.
void sync_folder(const char *path) {
    char folder[1300];
    const char *slash = std::strrchr(path, '/');
    if (!slash) std::snprintf(folder, sizeof folder, ".");
    else std::snprintf(folder, sizeof folder, "%.*s", slash == path ? 1 : int(slash - path), path);
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

volatile std::sig_atomic_t *interrupt_flag;

void interrupted(int signal) {
    *interrupt_flag = 1;
    std::signal(signal, SIG_DFL);
}

} // namespace

void sdl_platform_console() {}

FILE *sdl_platform_fopen(const char *path, const char *mode) { return std::fopen(path, mode); }

const char *sdl_platform_replace(const char *temporary, const char *path, const void *bytes, size_t size) {
    int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::strerror(errno);
    bool ok = write_all(fd, static_cast<const uint8_t *>(bytes), size) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) { // never retried: the descriptor is gone whatever close says
        ok = false;
        error = errno;
    }
    if (ok && rename(temporary, path) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temporary);
        return std::strerror(error);
    }
    sync_folder(path);
    return nullptr;
}

void sdl_platform_catch_interrupts(volatile std::sig_atomic_t *flag) {
    interrupt_flag = flag;
    std::signal(SIGINT, interrupted);
    std::signal(SIGTERM, interrupted);
}

#endif
