// game_menu.cpp - Bolt Rush's menu pieces: the About section with the game's keys, the welcome
// overlay, and the panel's colour.
#include "game_menu.h"

namespace {

// The keys are fixed text, so a change to boltrush_keys or boltrush_commands must be repeated
// here: Home and End, for instance, are default scancodes 74 and 77 there.
constexpr char about_rml[] = R"(<p>Bolt Rush needs its five disks: Disk 1 starts the game, and each of the
other four holds one table.</p>
<h2>Controls</h2>
<div class="keys">
  <div class="key"><span class="label">F1 to F8</span><span class="state">start a game for that many players, on a table</span></div>
  <div class="key"><span class="label">Alt</span><span class="state">left and right flippers</span></div>
  <div class="key"><span class="label">Enter</span><span class="state">launch the ball</span></div>
  <div class="key"><span class="label">Space</span><span class="state">nudge the table up</span></div>
  <div class="key"><span class="label">Shift</span><span class="state">nudge the table on the side</span></div>
  <div class="key"><span class="label">Esc</span><span class="state">quit the table</span></div>
  <div class="key"><span class="label">Home</span><span class="state">switch to hires mode</span></div>
  <div class="key"><span class="label">End</span><span class="state">switch to lowres mode</span></div>
</div>
)";

// The last two hex digits are alpha: f0 is 240 of 255, so the panel stays slightly see-through.
constexpr char game_rcss[] = R"(/* Bolt Rush: a night-blue panel. */
#panel { background-color: #101c3cf0; }
)";

// Names in double braces are filled in from the menu's data model at run time and must match its
// variables; the data-if row shows only while quick_keys holds true.
constexpr char welcome_rml[] = R"(<h1>{{title}}</h1>
<p>Played with the keyboard</p>
<div class="keys">
  <div class="key"><span class="label">F1 to F8</span><span class="state">number of players</span></div>
  <div class="key"><span class="label">Alt</span><span class="state">flippers</span></div>
  <div class="key"><span class="label">Enter</span><span class="state">launch</span></div>
  <div class="key"><span class="label">Space</span><span class="state">nudge</span></div>
  <div class="key"><span class="label">Shift</span><span class="state">side nudge</span></div>
  <div class="key"><span class="label">{{menu_key}}</span><span class="state">this runtime's menu: disks and settings</span></div>
  <div class="key" data-if="quick_keys"><span class="label">{{quick_keys}}</span><span class="state">quick save / quick load</span></div>
</div>
)";

// Taking the array by reference lets N be deduced, terminating null included, so "abc" has N = 4
// and gives length 3. Only the pointer is kept, so the text needs static storage.
template <size_t N> constexpr MenuAsset asset(const char *name, const char (&text)[N]) {
    return {name, reinterpret_cast<const unsigned char *>(text), N - 1};
}

} // namespace

// The header's extern declarations give these const objects external linkage; without that include
// they would be private to this file.
const MenuAsset sdl_menu_game[] = {
    asset("about.rml", about_rml),
    asset("game.rcss", game_rcss),
    asset("welcome.rml", welcome_rml),
};
// Counted here because the header's array has no size for sizeof to use; a new entry is included
// automatically.
const size_t sdl_menu_game_count = sizeof sdl_menu_game / sizeof *sdl_menu_game;
