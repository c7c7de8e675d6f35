// tool_io.cpp - whole-file reads, all-or-nothing writes and usage errors for the host tools.
#include "tool_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool tool_read_file(const std::string &path, Bytes &bytes, std::string &err) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        err = path + ": " + std::strerror(errno);
        return false;
    }
    // Cleared only once the file is open, so a failed open leaves the caller's bytes as they were.
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose.
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) err = path + ": read error";
    return ok;
}

// The temporary is this process's own, created anew (O_EXCL follows no link planted there) and
// renamed over the output once whole.
bool tool_write_file(const std::string &path, const Bytes &bytes, std::string &err) {
    std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    FILE *f = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!f) {
        err = temp + ": " + std::strerror(errno);
        if (fd >= 0) {
            close(fd);
            std::remove(temp.c_str());
        }
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    err = path + ": " + std::strerror(errno);
    std::remove(temp.c_str());
    return false;
}

void tool_remove_output(const std::string &path) { std::remove(path.c_str()); }

int tool_usage(const char *tool, const std::string &what) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", tool, what.c_str(), tool);
    return 2;
}
