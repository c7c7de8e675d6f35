// xvfb.h - an Xvfb server for the tests that draw with a real OpenGL context: started on a display
// number it picks itself (-displayfd) and stopped at the end of the suite.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char **environ;

struct Xvfb {
    pid_t pid = 0;
    std::string no_server; // why there is none
};

inline void xvfb_stop(Xvfb *x) {
    if (x->pid <= 0) return;
    kill(x->pid, SIGTERM);
    waitpid(x->pid, nullptr, 0);
    x->pid = 0;
}

// Runs Xvfb and waits until it names the display it took; its name (":N"), or "" with the reason
// in no_server.
inline std::string xvfb_start(Xvfb *x) {
    int fds[2];
    if (pipe(fds) < 0) {
        x->no_server = std::string("no pipe for Xvfb: ") + std::strerror(errno);
        return "";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string fd = std::to_string(fds[1]);
    const char *argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                          nullptr};
    int error = posix_spawnp(&x->pid, "Xvfb", &actions, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (error) {
        close(fds[0]);
        x->pid = 0;
        x->no_server = std::string("Xvfb cannot be run: ") + std::strerror(error);
        return "";
    }
    std::string number;
    for (;;) {
        pollfd p = {fds[0], POLLIN, 0};
        char c;
        if (poll(&p, 1, 30000) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        xvfb_stop(x);
        x->no_server = "Xvfb did not start a display";
        return "";
    }
    return ":" + number;
}
