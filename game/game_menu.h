// game_menu.h - the game's own pieces of the menu: its About section, its welcome overlay and a
// style override, served beside the shared menu documents under the same names.
#pragma once

#include <cstddef>

struct MenuAsset {
    const char *name;
    const unsigned char *bytes;
    size_t length;
};

extern const MenuAsset sdl_menu_game[];
extern const size_t sdl_menu_game_count;
