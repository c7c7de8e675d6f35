// platform.h - what differs between the systems the program runs on, kept in one place: the
// console a Windows program finds, files named in UTF-8, replacing a file in one step, and the
// interrupt requests of a terminal. Everything else goes through SDL or standard C++.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdio>

// Windows: a program of the window subsystem has no console; when its parent has one, standard
// output and error are reopened on it unless they already lead somewhere (a file or a pipe).
// Elsewhere nothing.
void sdl_platform_console();

// std::fopen for a UTF-8 path (Windows' own fopen reads names in the ANSI code page). Always
// give a binary mode: every file the program writes has the same bytes on every system.
FILE *sdl_platform_fopen(const char *path, const char *mode);

// Writes `bytes` to `temporary` and puts it in place of `path` in one step, once it is on the
// disk: null, or the reason it failed (the temporary file is then gone and `path` untouched).
const char *sdl_platform_replace(const char *temporary, const char *path, const void *bytes, size_t size);

// Ctrl+C and termination requests (Ctrl+Break and closing the console on Windows) set `flag`;
// a second Ctrl+C ends the program at once.
void sdl_platform_catch_interrupts(volatile std::sig_atomic_t *flag);
