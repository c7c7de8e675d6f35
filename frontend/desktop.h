// desktop.h - the platform's desktop: the window's icon, and an entry for the game in the
// desktop's applications menu that the About page can add and remove. On Linux the entry is a
// desktop file with the icon beside it in the user's data folder; Windows offers no entry.
#pragma once

#include <cstddef>

struct SDL_Window;

void sdl_desktop_window_icon(SDL_Window *window);
int sdl_desktop_offered();
int sdl_desktop_installed();
// Each leaves a short result text in `text` and returns 0 or -1.
int sdl_desktop_install(char *text, size_t size);
int sdl_desktop_remove(char *text, size_t size);

#ifndef _WIN32
// A program path as the Exec key of a desktop file holds it: quoted as one argument, with '%'
// doubled, and escaped as a string value. False when it does not fit.
bool sdl_desktop_exec(const char *program, char *out, size_t size);
#endif
