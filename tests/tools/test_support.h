// test_support.h - what the tool tests share: running a command, scratch folders and files.
#pragma once

#include "tool_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct CommandResult {
    int status = -1; // the exit code, or -1 when the command did not exit normally
    std::string output; // standard output and standard error together
};

inline CommandResult run_command(const std::string &command) {
    CommandResult result;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A single-quoted shell word.
inline std::string quoted(const std::string &text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// An empty folder of the test's own, removed with everything in it when it goes out of scope.
struct ScratchFolder {
    std::string path;
    explicit ScratchFolder(const std::string &name)
        : path(::testing::TempDir() + "boltrush_" + name + "_" + std::to_string(getpid())) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
};

inline Bytes read_bytes(const std::string &path) {
    Bytes bytes;
    std::string err;
    EXPECT_TRUE(tool_read_file(path, bytes, err)) << err;
    return bytes;
}

inline void write_bytes(const std::string &path, const Bytes &bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string err;
    ASSERT_TRUE(tool_write_file(path, bytes, err)) << err;
}
