// menu_assets.h - the menu's files, compiled into the program: the shared table (the generic About
// and welcome texts, an empty game style sheet, the disk light's picture and the two fonts) with
// the game's own table in front of it, and the readers of the two text formats they use: a small
// markup for the About and welcome texts and a style sheet whose rules recolour the menu.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game_menu.h"

extern const MenuAsset sdl_menu_shared[];
extern const size_t sdl_menu_shared_count;

// The asset named by the last component of `path` (after the last '/' or '\'), from the game's
// table first, so that a game overrides any shared file by giving one of the same name; null
// when neither has it.
const MenuAsset *sdl_menu_asset(const char *path);

// The markup: <h1>, <h2> and <p> blocks, and key rows written as <div class="key"> holding a
// <span class="label"> and a <span class="state">. {{name}} stands for a variable's text, and an
// element with data-if="name" is left out unless the variable's flag is set. Other tags are
// ignored with their text kept; &amp; &lt; &gt; and &quot; are decoded; white space collapses.
enum MenuBlockKind { MENU_BLOCK_HEADING, MENU_BLOCK_SUBHEADING, MENU_BLOCK_PARAGRAPH, MENU_BLOCK_KEY };

struct MenuBlock {
    int kind;
    char text[1024];  // a key row's label
    char detail[256]; // a key row's state
};

struct MenuVar {
    const char *name;
    const char *text;
    bool flag;
};

inline constexpr int MENU_BLOCKS_MAX = 48;

// Reads markup into at most `max` blocks and returns their number; text beyond a block's size is
// cut at a character boundary.
int menu_markup_read(const char *markup, size_t length, const MenuVar *vars, int var_count, MenuBlock *blocks,
                     int max);

// The menu's colours, 0xRRGGBBAA.
struct MenuStyle {
    uint32_t text;
    uint32_t panel;   // the menu panel
    uint32_t overlay; // the banner, welcome overlay and notifications
    uint32_t button, button_border;
    uint32_t chosen, chosen_text; // a chosen or primary button
    uint32_t error_border, error_text;
};

extern const MenuStyle menu_style_default;

// Applies a style sheet's rules to `style`: "selector, selector { property: #rgb[a] or
// #rrggbb[aa]; }", comments allowed. The selectors and properties understood are body color,
// #panel background-color, .overlay background-color, button background-color and border-color,
// button.chosen background-color and color, .note.error border-color and color; anything else
// is skipped.
void menu_style_read(const char *sheet, size_t length, MenuStyle *style);
