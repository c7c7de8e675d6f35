// child_process.cpp - fork/exec with redirection and a time limit.
#include "child_process.h"

#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

int child_run(const char *const argv[], int in_fd, int out_fd, int timeout_seconds)
{
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // _exit skips the stdio flush, so output buffered before fork is not written a second time
        // by the child.
        if ((in_fd >= 0 && dup2(in_fd, 0) < 0) || (out_fd >= 0 && dup2(out_fd, 1) < 0))
            _exit(127);
        execv(argv[0], const_cast<char *const *>(argv));
        _exit(127);
    }
    const timespec tick{0, 2000000};
    // The time is the sum of the nominal 2 ms sleeps, so the real limit can run longer; with a
    // timeout of 0 the child is killed without being polled.
    for (long waited_ms = 0; waited_ms < timeout_seconds * 1000L; waited_ms += 2) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0)
            return -1;
        nanosleep(&tick, nullptr);
    }
    kill(pid, SIGKILL);
    // Reaps the killed child so that no zombie is left behind.
    waitpid(pid, nullptr, 0);
    return -1;
}

bool child_executable(const char *path) { return path && *path && access(path, X_OK) == 0; }
