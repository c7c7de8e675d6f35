// platform.cpp - the per-system pieces: the Windows console step, the temporary files of the one
// writer and the checks on what sits at a path, the opening of a file given to be read, and the
// interrupt requests, for Windows first and then for POSIX systems; the writer and the reader
// built on them follow, the same on both.
#include "platform.h"

#include <SDL3/SDL.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

// The reason handed out by the functions below: one text, valid until the next call.
char reason_text[1400];

const char *say(const char *format, ...) __attribute__((format(printf, 1, 2)));
const char *say(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason_text, sizeof reason_text, format, args);
    va_end(args);
    return reason_text;
}

constexpr const char *IS_LINK = "a symbolic link, which is not replaced";
constexpr const char *IS_FOLDER = "a folder, not a regular file";
constexpr const char *IS_DEVICE = "a device, not a regular file";
constexpr const char *IS_FIFO = "a FIFO, not a regular file";
constexpr const char *IS_SOCKET = "a socket, not a regular file";

// Names tried for one temporary before giving up: others are only left by programs that died.
constexpr int TEMPORARY_TRIES = 100;
unsigned temporary_counter;

} // namespace

const char sdl_file_absent[] = "no such file";
const char sdl_file_too_large[] = "too large";

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <fcntl.h>
#include <io.h>

namespace {

// A UTF-8 text as a wide one; false when it does not fit or is not UTF-8.
bool widen(const char *text, wchar_t *out, int size) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, size) > 0;
}

constexpr int WIDE = 1300;

const char *windows_error(DWORD error) { return say("Windows error %lu", error); }

bool absent_error(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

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

unsigned long process_id() { return GetCurrentProcessId(); }

// Null when nothing is at the path or a plain file, else why it is not to be replaced or read:
// a reparse point (a link), a folder, or a device or pipe (GetFileType tells them from files).
const char *not_a_file(const wchar_t *path, bool *absent) {
    *absent = false;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        *absent = absent_error(error);
        return *absent ? nullptr : windows_error(error);
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return IS_LINK;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return IS_FOLDER;
    HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr; // the open or the move that follows says why
    DWORD type = GetFileType(h);
    CloseHandle(h);
    return type == FILE_TYPE_DISK ? nullptr : IS_DEVICE;
}

const char *check_target(const char *path) {
    wchar_t wide[WIDE];
    if (!widen(path, wide, WIDE)) return "the name is too long or not UTF-8";
    bool absent;
    return not_a_file(wide, &absent);
}

// The temporary, created only if no file of that name exists (CREATE_NEW follows no link either:
// it refuses any name that is taken); EEXIST when the name is taken.
FILE *create_new(const char *name) {
    wchar_t wide[WIDE];
    if (!widen(name, wide, WIDE)) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    HANDLE h = CreateFileW(wide, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST
                : error == ERROR_ACCESS_DENIED                              ? EACCES
                : absent_error(error)                                       ? ENOENT
                                                                            : EIO;
        return nullptr;
    }
    int fd = _open_osfhandle(intptr_t(h), _O_WRONLY | _O_BINARY);
    FILE *f = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (!f) {
        if (fd >= 0) _close(fd);
        else CloseHandle(h);
        DeleteFileW(wide);
    }
    return f;
}

bool sync_file(FILE *f) { return FlushFileBuffers(HANDLE(_get_osfhandle(_fileno(f)))); }

void remove_file(const char *name) {
    wchar_t wide[WIDE];
    if (widen(name, wide, WIDE)) DeleteFileW(wide);
}

// MoveFileEx replaces the old file and, written through, returns only once the move is on the
// disk (a plain rename fails when the target exists).
const char *put_in_place(const char *temporary, const char *path) {
    wchar_t from[WIDE], to[WIDE];
    if (widen(temporary, from, WIDE) && widen(path, to, WIDE) &&
        MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return nullptr;
    return windows_error(GetLastError());
}

struct Input {
    HANDLE handle = INVALID_HANDLE_VALUE;
    unsigned long long size = 0;
};

const char *open_input(const char *path, Input &in) {
    wchar_t wide[WIDE];
    if (!widen(path, wide, WIDE)) return "the name is too long or not UTF-8";
    bool absent;
    // A link the user named is followed: only folders and what is not a disk file are refused.
    if (const char *refusal = not_a_file(wide, &absent); absent || (refusal && refusal != IS_LINK))
        return absent ? sdl_file_absent : refusal;
    in.handle = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in.handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return absent_error(error) ? sdl_file_absent : windows_error(error);
    }
    LARGE_INTEGER size;
    if (GetFileType(in.handle) != FILE_TYPE_DISK) return IS_DEVICE;
    if (!GetFileSizeEx(in.handle, &size)) return windows_error(GetLastError());
    in.size = (unsigned long long)size.QuadPart;
    return nullptr;
}

// The bytes read, 0 at the end, -1 with the reason.
long long read_input(Input &in, void *buffer, size_t size, const char **reason) {
    DWORD got = 0;
    DWORD ask = size > 0x40000000 ? 0x40000000 : DWORD(size);
    if (ReadFile(in.handle, buffer, ask, &got, nullptr)) return got;
    *reason = windows_error(GetLastError());
    return -1;
}

void close_input(Input &in) {
    if (in.handle != INVALID_HANDLE_VALUE) CloseHandle(in.handle);
}

} // namespace

void sdl_platform_console() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!stream_leads_somewhere(stdout)) std::freopen("CONOUT$", "w", stdout);
    if (!stream_leads_somewhere(stderr)) std::freopen("CONOUT$", "w", stderr);
}

void sdl_platform_catch_interrupts(volatile std::sig_atomic_t *flag) {
    interrupt_flag = flag;
    SetConsoleCtrlHandler(console_event, TRUE);
}

#else

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t *interrupt_flag;

void interrupted(int signal) {
    *interrupt_flag = 1;
    std::signal(signal, SIG_DFL);
}

unsigned long process_id() { return (unsigned long)getpid(); }

const char *kind(mode_t mode) {
    return S_ISLNK(mode)    ? IS_LINK
           : S_ISDIR(mode)  ? IS_FOLDER
           : S_ISFIFO(mode) ? IS_FIFO
           : S_ISSOCK(mode) ? IS_SOCKET
                            : IS_DEVICE;
}

// Null when nothing is at the path or a regular file sits there (lstat: a link is not followed).
const char *check_target(const char *path) {
    struct stat st;
    if (lstat(path, &st) != 0) return errno == ENOENT ? nullptr : std::strerror(errno);
    return S_ISREG(st.st_mode) ? nullptr : kind(st.st_mode);
}

// The temporary, created only if no file of that name exists (O_EXCL: not even a link is
// followed), readable and writable by all as the umask allows; EEXIST when the name is taken.
FILE *create_new(const char *name) {
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE *f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(name);
    }
    return f;
}

bool sync_file(FILE *f) { return fsync(fileno(f)) == 0; }

void remove_file(const char *name) { unlink(name); }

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

const char *put_in_place(const char *temporary, const char *path) {
    if (rename(temporary, path) != 0) return std::strerror(errno);
    sync_folder(path);
    return nullptr;
}

struct Input {
    int fd = -1;
    unsigned long long size = 0;
};

// O_NONBLOCK: opening a FIFO does not wait for a writer; fstat then refuses it unread.
const char *open_input(const char *path, Input &in) {
    in.fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in.fd < 0) return errno == ENOENT ? sdl_file_absent : std::strerror(errno);
    struct stat st;
    if (fstat(in.fd, &st) != 0) return std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return kind(st.st_mode);
    in.size = (unsigned long long)st.st_size;
    return nullptr;
}

long long read_input(Input &in, void *buffer, size_t size, const char **reason) {
    for (;;) {
        ssize_t n = read(in.fd, buffer, size);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        *reason = std::strerror(errno);
        return -1;
    }
}

void close_input(Input &in) {
    if (in.fd >= 0) close(in.fd);
}

} // namespace

void sdl_platform_console() {}

void sdl_platform_catch_interrupts(volatile std::sig_atomic_t *flag) {
    interrupt_flag = flag;
    std::signal(SIGINT, interrupted);
    std::signal(SIGTERM, interrupted);
}

#endif

namespace {

// Up to `limit` bytes into `buffer`; a file that turns out longer than it said is too large.
const char *read_whole(Input &in, uint8_t *buffer, size_t limit, size_t *size) {
    size_t n = 0;
    const char *reason = nullptr;
    for (;;) {
        uint8_t beyond;
        const bool full = n == limit;
        long long got = read_input(in, full ? &beyond : buffer + n, full ? 1 : limit - n, &reason);
        if (got < 0) return reason;
        if (got == 0) break;
        if (full) return sdl_file_too_large; // it grew while it was read
        n += size_t(got);
    }
    *size = n;
    return nullptr;
}

// The file opened and checked: a regular file of at most `limit` bytes.
const char *open_checked(const char *path, size_t limit, Input &in) {
    if (const char *reason = open_input(path, in)) return reason;
    return in.size > limit ? sdl_file_too_large : nullptr;
}

} // namespace

const char *sdl_temporary_open(const char *path, SdlTemporary *t) {
    t->file = nullptr;
    t->path[0] = 0;
    if (const char *refusal = check_target(path)) return refusal;
    for (int attempt = 0; attempt < TEMPORARY_TRIES; attempt++) {
        int n = std::snprintf(t->path, sizeof t->path, "%s.%lu-%u.tmp", path, process_id(), ++temporary_counter);
        if (n < 0 || size_t(n) >= sizeof t->path) return "the name is too long";
        t->file = create_new(t->path);
        if (t->file) return nullptr;
        if (errno != EEXIST) break;
    }
    return say("%s: %s", t->path, std::strerror(errno));
}

const char *sdl_temporary_commit(SdlTemporary *t, const char *path) {
    FILE *f = t->file;
    t->file = nullptr;
    errno = 0;
    bool ok = std::fflush(f) == 0 && !std::ferror(f) && sync_file(f);
    int error = errno ? errno : EIO;
    if (std::fclose(f) != 0 && ok) { // never retried: the file is gone whatever fclose says
        ok = false;
        error = errno;
    }
    const char *reason = ok ? check_target(path) : say("%s: %s", t->path, std::strerror(error));
    if (!reason) reason = put_in_place(t->path, path);
    if (reason) remove_file(t->path);
    return reason;
}

void sdl_temporary_discard(SdlTemporary *t) {
    if (!t->file) return;
    std::fclose(t->file);
    t->file = nullptr;
    remove_file(t->path);
}

const char *sdl_file_replace(const char *path, const void *bytes, size_t size) {
    SdlTemporary t;
    if (const char *reason = sdl_temporary_open(path, &t)) return reason;
    if (size && std::fwrite(bytes, 1, size, t.file) != size) {
        const char *reason = say("%s: %s", t.path, std::strerror(errno ? errno : EIO));
        sdl_temporary_discard(&t);
        return reason;
    }
    return sdl_temporary_commit(&t, path);
}

const char *sdl_file_read(const char *path, void *buffer, size_t limit, size_t *size) {
    Input in;
    const char *reason = open_checked(path, limit, in);
    if (!reason) reason = read_whole(in, static_cast<uint8_t *>(buffer), limit, size);
    close_input(in);
    return reason;
}

const char *sdl_file_load(const char *path, size_t limit, uint8_t **bytes, size_t *size) {
    *bytes = nullptr;
    Input in;
    const char *reason = open_checked(path, limit, in);
    if (!reason) {
        *bytes = static_cast<uint8_t *>(SDL_malloc(in.size ? size_t(in.size) : 1));
        reason = *bytes ? read_whole(in, *bytes, size_t(in.size), size) : "out of memory";
    }
    close_input(in);
    if (reason) {
        SDL_free(*bytes);
        *bytes = nullptr;
    }
    return reason;
}
