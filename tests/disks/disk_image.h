// disk_image.h - what the disk tests share: 880 KB images made to order, temporary folders, whole
// files read and written, the writer's temporary files named and looked for, and a file-size
// limit that makes writes fail as on a full disk.
#pragma once

#include <sys/resource.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;
inline constexpr size_t DISK_BYTES = 901120;

// A DOS disk whose root block (block 880) names the volume, with `tag` at byte 4096 so that images
// of the same volume differ in their CRC-32.
inline Bytes disk_image(const char *volume, uint8_t tag) {
    Bytes d(DISK_BYTES);
    std::memcpy(d.data(), "DOS", 4);
    uint8_t *name = d.data() + 880 * 512 + 432;
    name[0] = uint8_t(std::strlen(volume));
    std::memcpy(name + 1, volume, name[0]);
    d[4096] = tag;
    return d;
}

inline Bytes read_file(const std::string &path) {
    Bytes bytes;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

inline void write_file(const std::string &path, const Bytes &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string read_text(const std::string &path) {
    Bytes bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

inline void write_text(const std::string &path, const std::string &text) {
    write_file(path, Bytes(text.begin(), text.end()));
}

// A fresh folder, ending in '/', removed by the destructor.
struct TempFolder {
    std::string path;
    TempFolder() {
        char name[] = "/tmp/boltrush-disks-XXXXXX";
        path = std::string(mkdtemp(name)) + "/";
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string &name) const { return path + name; }
};

// A text with the writer's temporary names ("<path>.<process>-<n>.tmp") as "<path>.tmp".
inline std::string temporaries_named(std::string text) {
    auto digits = [&](size_t at) {
        size_t end = at;
        while (end < text.size() && std::isdigit(uint8_t(text[end]))) end++;
        return end > at ? end : std::string::npos;
    };
    for (size_t at = text.find('.'); at != std::string::npos; at = text.find('.', at + 1)) {
        size_t pid = digits(at + 1), n = pid != std::string::npos && text[pid] == '-' ? digits(pid + 1) : pid;
        if (n != std::string::npos && pid != n && text.compare(n, 4, ".tmp") == 0) text.erase(at, n - at);
    }
    return text;
}

// Whether a temporary file of the writer is left in the folder.
inline bool temporary_left(const std::string &folder) {
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".tmp") return true;
    return false;
}

// What a reporter was told, in order.
struct Report {
    int error;
    std::string text;
    bool operator==(const Report &) const = default;
};
inline std::ostream &operator<<(std::ostream &out, const Report &r) {
    return out << (r.error ? "error: " : "information: ") << r.text;
}
inline std::vector<Report> reports;
inline void collect_report(int error, const char *text) { reports.push_back({error, text}); }

// What a log sink was told.
inline std::vector<std::string> sink_lines;
inline void collect_line(const char *text) { sink_lines.emplace_back(text); }

// Runs a shell command in a folder; true when it succeeded.
inline bool shell(const std::string &folder, const std::string &command) {
    return std::system(("cd '" + folder + "' && { " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

// While it lives, a write past `bytes` of a file fails with "File too large", as a full disk makes
// it fail: the process's soft file-size limit, with SIGXFSZ ignored so that the write returns the
// error instead of ending the process.
struct FileSizeLimit {
    rlimit old{};
    void (*old_handler)(int);
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);
    }
};
