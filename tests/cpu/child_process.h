// child_process.h - runs a helper program (qemu) with its standard input and output redirected.
#pragma once

// Runs argv[0] (argv ends with nullptr) with standard input from in_fd and standard output to
// out_fd (-1 keeps ours). Returns its exit status, 128 + the signal that ended it, or -1 when it
// could not be started or ran longer than timeout_seconds (it is then killed).
int child_run(const char *const argv[], int in_fd, int out_fd, int timeout_seconds);

// Whether `path` names an executable file.
bool child_executable(const char *path);
