// menu_pages.cpp - the menu drawn with Dear ImGui over the game's picture: the set-up of Dear
// ImGui with the embedded fonts and the disk light's picture, the panel with its five pages, and
// the overlays that show over the running game (banner, welcome, notifications, disk light).
// Everything is drawn from the state record each frame; the buttons call menu.cpp's actions.
#include <SDL3/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl3.h>
// The one picture the menu loads is an embedded PNG: the decoder is compiled in, for PNG alone
// and private to this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "menu.h"

namespace {

// What the drawing keeps between frames, apart from the menu's record. sdl_menu_init fills it and
// sdl_menu_quit resets it, so a null or zero member means that part is not set up.
struct Pages {
    bool imgui, platform, renderer; // what sdl_menu_init has set up, for the tear-down
    // Owned by Dear ImGui's font atlas and gone with its context. sdl_menu_render takes a null
    // regular font to mean that there is nothing to draw with.
    ImFont *regular, *bold;
    GLuint floppy;
    float dp; // points per density-independent pixel in this frame
    // Kept unscaled, so that scale_to can start afresh from it at each change of scale.
    ImGuiStyle base;
    bool welcome_shown;
    // The welcome window's corners as last drawn, for sdl_menu_welcome_hover, which is asked
    // outside a frame.
    ImVec2 welcome_min, welcome_max;
};
Pages pages;

// Sizes in density-independent pixels; they go through dp() or the scaled style before they reach
// the screen.
constexpr float FONT_DP = 16, TITLE_DP = 26, HEADING_DP = 21, SUBHEADING_DP = 18;
constexpr float PANEL_MARGIN_DP = 24, WELCOME_DP = 320, NOTES_DP = 360, LIGHT_DP = 24, EDGE_DP = 12;
constexpr float KEY_COLUMN_MIN_DP = 60, ROUNDED_DP = 14, PAGE_GUTTER_DP = 12;
constexpr float LIGHT_OPACITY = 0.75f;

// Dear ImGui packs colours in a byte order of its own, so the 0xRRGGBBAA value is taken apart
// first: 0xc06050ff becomes red 192, green 96, blue 80, alpha 255.
ImU32 colour(uint32_t rgba) { return IM_COL32(rgba >> 24, rgba >> 16 & 0xFF, rgba >> 8 & 0xFF, rgba & 0xFF); }
ImVec4 colour4(uint32_t rgba) { return ImGui::ColorConvertU32ToFloat4(colour(rgba)); }

// Gives 0 until scale_to has run for the first frame.
float dp(float v) { return v * pages.dp; }

// Undoes whatever part of the set-up is done and returns -1, so sdl_menu_init can return its
// result directly.
int cannot_load(const char *what) {
    std::fprintf(stderr, "menu: cannot load %s\n", what);
    sdl_menu_quit();
    return -1;
}

// The disk light's picture as a GL texture, or 0 when it cannot be had (it is then not shown).
GLuint load_image(const char *name) {
    const MenuAsset *asset = sdl_menu_asset(name);
    if (!asset) {
        std::fprintf(stderr, "menu: no image %s\n", name);
        return 0;
    }
    int width, height, channels;
    // The final 4 asks for RGBA whatever the PNG holds, which matches the upload format below.
    stbi_uc *pixels = stbi_load_from_memory(asset->bytes, int(asset->length), &width, &height, &channels, 4);
    if (!pixels) {
        std::fprintf(stderr, "menu: cannot load %s: %s\n", name, stbi_failure_reason());
        return 0;
    }
    // The texture bound by other drawing code is remembered and bound again after the upload.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // OpenGL's default minifying filter expects mipmaps; as none are uploaded, the texture would
    // be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows of four-byte pixels are always a multiple of 4 long, so this alignment adds no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    stbi_image_free(pixels);
    return texture;
}

ImFont *load_font(const char *name) {
    const MenuAsset *asset = sdl_menu_asset(name);
    if (!asset) return nullptr;
    ImFontConfig config;
    // Otherwise the atlas would try to free bytes that were never allocated.
    config.FontDataOwnedByAtlas = false; // served from the program's own bytes
    return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(const_cast<unsigned char *>(asset->bytes), int(asset->length),
                                                      FONT_DP, &config);
}

// The style at one point per dp, in the record's colours.
void base_style(const MenuStyle &s) {
    ImGuiStyle &st = pages.base;
    st = ImGuiStyle();
    st.WindowPadding = ImVec2(16, 16);
    st.FramePadding = ImVec2(10, 5);
    st.ItemSpacing = ImVec2(8, 8);
    st.WindowRounding = 6;
    st.FrameRounding = 3;
    st.WindowBorderSize = 0;
    st.FrameBorderSize = 1;
    st.ScrollbarSize = 8;
    st.ScrollbarRounding = 4;
    ImVec4 *c = st.Colors;
    c[ImGuiCol_Text] = colour4(s.text);
    c[ImGuiCol_TextDisabled] = ImVec4(0.6f, 0.6f, 0.6f, 1);
    c[ImGuiCol_WindowBg] = colour4(s.panel);
    // Transparent, so that the page and the message box show the panel behind them.
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = colour4(s.overlay);
    c[ImGuiCol_Border] = colour4(s.button_border);
    // Check boxes and the path field share the buttons' colour.
    c[ImGuiCol_FrameBg] = c[ImGuiCol_Button] = colour4(s.button);
    // The hover and pressed greys are fixed: a style sheet that recolours the buttons does not
    // reach them.
    c[ImGuiCol_FrameBgHovered] = c[ImGuiCol_ButtonHovered] = ImVec4(0.26f, 0.26f, 0.26f, 1);
    c[ImGuiCol_FrameBgActive] = c[ImGuiCol_ButtonActive] = ImVec4(0.34f, 0.34f, 0.34f, 1);
    c[ImGuiCol_CheckMark] = colour4(s.text);
    c[ImGuiCol_Separator] = ImVec4(0.5f, 0.5f, 0.5f, 0.5f);
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ScrollbarGrab] = ImVec4(0.45f, 0.45f, 0.45f, 1);
    c[ImGuiCol_NavCursor] = colour4(s.text);
}

// The frame's scale: the style and font size for `points` points per dp.
void scale_to(float points) {
    // Nothing to do while the scale stays the same. pages.dp starts at 0, so the first frame gets
    // past this.
    if (points == pages.dp) return;
    pages.dp = points;
    ImGuiStyle &st = ImGui::GetStyle();
    // ScaleAllSizes multiplies and rounds the sizes in place, so scaling an already scaled style
    // would add up errors. At 2 points per dp the 16 dp window padding becomes 32.
    st = pages.base;
    st.ScaleAllSizes(points);
    // ScaleAllSizes leaves the font size alone, so it is set separately.
    st.FontSizeBase = FONT_DP * points;
}

// ---- Pieces of the pages

void text_block(float size_dp, bool bold, const char *text) {
    ImGui::PushFont(bold ? pages.bold : pages.regular, dp(size_dp));
    // The text goes in as an argument and not as the format, so a percent sign in it is harmless.
    ImGui::TextWrapped("%s", text);
    ImGui::PopFont();
}

void heading(const char *text) { text_block(HEADING_DP, true, text); }
void paragraph(const char *text) { ImGui::TextWrapped("%s", text); }

void hint(const char *text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

float label_width(const char *label);

// A key and what it does, the key in bold in a column `column` points wide; a key wider than its
// column has what it does on the line below, so that the two never overlap.
void key_row(const char *label, const char *state, float column) {
    const float x = ImGui::GetCursorPosX();
    // Size 0 keeps the current size and changes only the font.
    ImGui::PushFont(pages.bold, 0);
    ImGui::TextUnformatted(label);
    ImGui::PopFont();
    // At least 8 dp stay free between the two. At one point per dp, a label 55 points wide in a
    // column of 60 needs 63, so its description goes below.
    if (label_width(label) + dp(8) <= column)
        ImGui::SameLine(x + column);
    else
        ImGui::SetCursorPosX(x + column);
    ImGui::TextWrapped("%s", state);
}

// The key column for labels as wide as the widest of them, within bounds.
float key_column(float widest) {
    const float least = dp(KEY_COLUMN_MIN_DP), most = ImGui::GetContentRegionAvail().x * 0.45f;
    widest += dp(16);
    return widest < least ? least : widest > most ? most : widest;
}

float label_width(const char *label) {
    // Measured in bold, as key_row draws it; the regular font would give another width.
    ImGui::PushFont(pages.bold, 0);
    const float width = ImGui::CalcTextSize(label).x;
    ImGui::PopFont();
    return width;
}

// Goes through the blocks twice: the first pass finds the widest key, so that the second can draw
// all key rows with one column.
void markup(const MenuBlock *blocks, int count) {
    float widest = 0;
    for (int i = 0; i < count; i++) {
        const float width = blocks[i].kind == MENU_BLOCK_KEY ? label_width(blocks[i].text) : 0;
        if (width > widest) widest = width;
    }
    const float column = key_column(widest);
    for (int i = 0; i < count; i++) {
        const MenuBlock &b = blocks[i];
        switch (b.kind) {
        case MENU_BLOCK_HEADING: text_block(HEADING_DP, true, b.text); break;
        case MENU_BLOCK_SUBHEADING: text_block(SUBHEADING_DP, true, b.text); break;
        case MENU_BLOCK_KEY: key_row(b.text, b.detail, column); break;
        default: paragraph(b.text); break;
        }
    }
}

// A row of buttons that wraps: the next one on the same line when it fits.
struct Flow {
    bool first = true;
    void next(const char *label) {
        if (!first) {
            // Stays on the line first, to learn how much room is left there, then gives the line
            // up if the button needs more.
            ImGui::SameLine();
            // The button's full width: its text without any "##" suffix, plus the padding on both
            // sides.
            const float width = ImGui::CalcTextSize(label, nullptr, true).x + 2 * ImGui::GetStyle().FramePadding.x;
            if (ImGui::GetContentRegionAvail().x < width) ImGui::NewLine();
        }
        first = false;
    }
};

// A button; chosen (the current choice, or the primary action) shows inverted, rounded ones are
// the panel's navigation.
bool button(const char *label, bool chosen = false, bool rounded = false) {
    if (chosen) {
        const ImVec4 bg = colour4(menu.style.chosen);
        ImGui::PushStyleColor(ImGuiCol_Button, bg);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, bg);
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, bg);
        ImGui::PushStyleColor(ImGuiCol_Text, colour4(menu.style.chosen_text));
    }
    if (rounded) ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, dp(ROUNDED_DP));
    const bool clicked = ImGui::Button(label);
    if (rounded) ImGui::PopStyleVar();
    if (chosen) ImGui::PopStyleColor(4);
    return clicked;
}

bool flow_button(Flow &flow, const char *label, bool chosen = false) {
    flow.next(label);
    return button(label, chosen);
}

// One setting or hack: its label, its toggle or choices, its hint.
void option(const OptionRow &row, int index, bool hack) {
    // Kept in a local, so that EndDisabled pairs with BeginDisabled even if a click changes the
    // row in between.
    const bool mismatch = hack && !std::strcmp(row.status, "mismatch");
    // Rows repeat the same button labels, and Dear ImGui tells widgets apart by label and ID.
    ImGui::PushID(index);
    if (mismatch) ImGui::BeginDisabled();
    text_block(FONT_DP, true, row.label);
    Flow flow;
    if (!std::strcmp(row.type, "bool")) {
        // The flag picks the pair of words: Off and On for a setting, Original and Modern for a
        // hack.
        const char *const words[2][2] = {{"Off", "On"}, {"Original", "Modern"}};
        // A row value of -1 equals neither choice, so no button is marked.
        for (int value = 0; value < 2; value++)
            if (flow_button(flow, words[hack][value], row.value == value)) menu_choose(hack, index, value);
    } else {
        for (int value = 0; value < row.choice_count; value++)
            if (flow_button(flow, row.choices[value], row.value == value)) menu_choose(hack, index, value);
    }
    hint(row.hint);
    if (mismatch) {
        hint("not compatible with this disk image");
        ImGui::EndDisabled();
    }
    ImGui::PopID();
    ImGui::Spacing();
}

// ---- The pages

void about_page() {
    char line[256];
    std::snprintf(line, sizeof line, "%s, played from your own disk images.", menu.title);
    text_block(SUBHEADING_DP, false, line);
    Flow flow;
    // Highlighted as the main action until a game has started.
    if (flow_button(flow, "Open Disk\u2026", !menu.booted)) menu_open_disk();
    // Tested before flow_button, so the row leaves no gap for the missing button.
    if (menu.booted && flow_button(flow, "Reset")) menu_reset();
    if (flow_button(flow, "Quit")) menu_quit();
    if (menu.desktop_offered) {
        // The label names the opposite of the present state, and the call passes that opposite on.
        if (menu.desktop_installed ? button("Remove from applications menu") : button("Add to applications menu"))
            menu_desktop(!menu.desktop_installed);
        if (menu.desktop_note[0]) hint(menu.desktop_note);
    }
    if (!menu.booted)
        paragraph("To start, give the game its disks: choose Open Disk\u2026 or drop the image files on this "
                  "window. ADF, ADZ, GZ and ZIP files are read, and one ZIP may hold every disk.");
    ImGui::Spacing();
    markup(menu.about, menu.about_count);

    ImGui::Spacing();
    heading("Orvandexis");
    paragraph("Orvandexis runs Amiga games natively, one program per game. The game's own 68EC020 code runs on "
              "an interpreter inside a recreated A1200: its AGA display, copper, blitter, Paula sound, disk "
              "controller and CIAs.");
    paragraph("The Kickstart ROM is replaced: the runtime answers the game's system calls itself, so no ROM is "
              "needed.");
    paragraph("No game code or data is included: the game runs from disk images that you own. Optional hacks "
              "can change some of the game's behaviour; they are chosen on the Hacks page where a game has any.");

    ImGui::Spacing();
    heading("Keys");
    // Built anew each frame, since the key names and the conditions come from the record and can
    // change when keys are bound.
    const struct {
        const char *key, *does;
        bool shown;
    } keys[] = {
        {menu.menu_key, "this menu; the game pauses while it is open", true},
        {"F5 / F9", "quick save / quick load", menu.state_keys},
        {menu.quick_keys, "quick save / quick load", menu.quick_keys[0] != 0},
        {"F12", "screenshot", true},
        {menu.fullscreen_key, "fullscreen on or off", menu.fullscreen_key[0] != 0},
        {"Alt+Enter", "fullscreen on or off", menu.alt_enter},
        {"Bound keys", "the joystick in port 2, set on the Controls page", menu.joystick},
        {"Controller", menu.two_joysticks ? "the first in port 2, a second in port 1" : "the joystick in port 2",
         menu.joystick},
        {"Bound keys", "the commands set on the Controls page", !menu.joystick && menu.controls},
    };
    // Measures the rows that are shown, so a hidden long name does not widen the column.
    float widest = 0;
    for (const auto &k : keys)
        if (k.shown && label_width(k.key) > widest) widest = label_width(k.key);
    const float column = key_column(widest);
    for (const auto &k : keys)
        if (k.shown) key_row(k.key, k.does, column);
}

// disks_page calls this in one of two places: at the top once the game runs, at the bottom before.
void states_section() {
    heading("Save states");
    if (!menu.booted) {
        hint("States can be saved and loaded once the game has started.");
        return;
    }
    Flow flow;
    if (flow_button(flow, "Quick save")) menu_state_save();
    if (flow_button(flow, "Quick load")) menu_state_load();
    if (flow_button(flow, "Save to\u2026")) menu_state_save_as();
    if (flow_button(flow, "Load from\u2026")) menu_state_load_from();
}

void disks_page() {
    // Once the game runs, states are what the page is opened for most: first, so always in view.
    if (menu.booted) {
        states_section();
        ImGui::Spacing();
    }
    heading("Drives");
    for (int d = 0; d < menu.drive_count; d++) {
        const DriveRow &drive = menu.drives[d];
        ImGui::PushID(d);
        ImGui::PushFont(pages.bold, 0);
        ImGui::TextUnformatted(drive.name);
        ImGui::PopFont();
        if (!menu.booted) {
            ImGui::SameLine();
            ImGui::Text("starts with %s", drive.disk);
        } else {
            Flow flow;
            // Makes the first choice continue the line of the drive's name.
            flow.first = false;
            for (int c = 0; c < menu.choice_count; c++) {
                const DriveChoice &choice = menu.drive_choices[c];
                // Nested inside the drive's ID, because each drive offers the same labels.
                ImGui::PushID(c);
                // An empty drive has role -1, as does the "Empty" choice, so that button is marked
                // without a special case.
                if (flow_button(flow, choice.label, choice.role == drive.role)) menu_insert(d, choice.role);
                ImGui::PopID();
            }
        }
        ImGui::PopID();
    }
    if (!menu.booted) hint("Once the game runs, disks can be put into the drives here.");

    ImGui::Spacing();
    heading("Game disks");
    for (int r = 0; r < menu.disk_count; r++) {
        const DiskRow &disk = menu.disks[r];
        ImGui::PushID(r);
        ImGui::PushFont(pages.bold, 0);
        ImGui::TextUnformatted(disk.label);
        ImGui::PopFont();
        ImGui::SameLine();
        hint(disk.state);
        if (disk.source[0]) paragraph(disk.source);
        if (disk.writable) {
            // The row number serves as the disk's role, just as chooser_page finds the label again
            // through the role.
            if (button("Load save disk\u2026")) menu_import_disk(r);
            hint("The chosen ADF is copied; the file itself is not changed.");
        }
        ImGui::PopID();
    }
    if (!menu.booted) {
        paragraph("Open the game's disk images to start it; the game starts as soon as every disk it needs is "
                  "there.");
        if (button("Open Disk\u2026", true)) menu_open_disk();
        ImGui::Spacing();
        states_section();
    }
}

void hacks_page() {
    paragraph("Original keeps the game's own behaviour; modern changes it. A change applies at once and is "
              "remembered.");
    ImGui::Spacing();
    // The row number is what menu_choose gets, so the order here must stay that of menu.hacks.
    for (int i = 0; i < menu.hack_count; i++) option(menu.hacks[i], i, true);
}

void controls_page() {
    paragraph(menu.joystick ? "Keys and controller buttons for the joystick and the commands below."
                            : "Keys for the commands below.");
    ImGui::Spacing();
    for (int r = 0; r < menu.command_count; r++) {
        const CommandRow &row = menu.commands[r];
        ImGui::PushID(r);
        text_block(FONT_DP, true, row.label);
        Flow flow;
        for (int k = 0; k < row.key_count; k++) {
            char chip[96];
            // What follows "##" is not drawn but counts towards the widget's ID, so two chips with
            // the same name stay distinct.
            std::snprintf(chip, sizeof chip, "%s \u00d7##%d", row.keys[k].name, k);
            if (flow_button(flow, chip)) menu_unbind_key(row.keys[k].input);
        }
        // The prompt takes the place of the Add key button while this row waits; sdl_menu_bind
        // ends the wait.
        if (menu.binding == r) {
            flow.next("Press a key");
            ImGui::AlignTextToFramePadding();
            ImGui::Text("Press a key%s", row.pad ? " or a controller button" : "");
            ImGui::SameLine();
            hint("(Esc cancels)");
        } else if (flow_button(flow, "Add key\u2026")) {
            menu_bind_key(r);
        }
        ImGui::PopID();
    }
    ImGui::Spacing();
    char keys[160];
    std::snprintf(keys, sizeof keys, "%s (the menu), %sF12 (screenshots) and Esc cannot be bound.", menu.menu_key,
                  menu.state_keys ? "F5 and F9 (quick save and load), " : "");
    hint(keys);
    if (menu.joystick)
        hint(menu.two_joysticks ? "A controller's stick and D-pad move the joystick: the first controller plays in "
                                  "port 2, a second one in port 1. Its buttons are bound here like keys."
                                : "A controller's stick and D-pad move the joystick in port 2; its buttons are "
                                  "bound here like keys.");
    if (button("Restore defaults")) menu_bind_defaults();
}

void settings_page() {
    for (int i = 0; i < SDL_SETTING_COUNT; i++) option(menu.settings[i], i, false);
}

void error_text(const char *text) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour4(menu.style.error_text));
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

// The file chooser in place of the page: the folder, the path field with its buttons, why the
// last choice was refused, and the folder's list.
void chooser_page() {
    Chooser &c = menu.chooser;
    const bool save = c.action == SDL_MENU_STATE_SAVE;
    char line[1200];
    // The role is checked against the list before it is used as an index into it.
    if (c.action == SDL_MENU_IMPORT_DISK && c.role >= 0 && c.role < menu.disk_count)
        std::snprintf(line, sizeof line, "Load a save disk into %s", menu.disks[c.role].label);
    else
        std::snprintf(line, sizeof line, "%s", c.action == SDL_MENU_OPEN_DISK ? "Open disk images"
                                               : save                         ? "Save the state"
                                                                              : "Load a state");
    heading(line);
    if (menu.dialog_error[0]) {
        std::snprintf(line, sizeof line,
                      "The system's file dialog is not available (%.200s), so files are chosen here.",
                      menu.dialog_error);
        hint(line);
    }
    std::snprintf(line, sizeof line, "In %s", c.folder);
    paragraph(line);

    const char *verb = save ? "Save" : c.action == SDL_MENU_OPEN_DISK ? "Open" : "Load";
    const ImGuiStyle &st = ImGui::GetStyle();
    // Room for both buttons: their texts, padding on two sides of each, and the gaps before them.
    // At one point per dp that is 4 * 10 + 2 * 8 = 56 points plus the texts; the path field gets
    // the rest.
    const float buttons = ImGui::CalcTextSize(verb).x + ImGui::CalcTextSize("Cancel").x + 4 * st.FramePadding.x +
                          2 * st.ItemSpacing.x;
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - dp(PAGE_GUTTER_DP) - buttons);
    if (c.focus) {
        // Applies to the next widget, so it must come right before the text field. Clearing the
        // flag stops it from seizing the keyboard each frame.
        ImGui::SetKeyboardFocusHere();
        c.focus = false;
    }
    const bool entered = ImGui::InputText("##path", c.name, sizeof c.name, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    // The button is called first, so it is drawn even in the frame in which Enter was pressed.
    if (button(verb, true) || entered) {
        menu_chooser_choose();
        c.focus = c.action >= 0; // still here: the field keeps the keyboard
    }
    ImGui::SameLine();
    if (button("Cancel")) menu_chooser_close();
    // The choice or Cancel may have closed the chooser, and the rest of the page describes an open
    // one. No window or ID opened here is pending, so returning is allowed.
    if (c.action < 0) return;
    if (c.problem[0]) error_text(c.problem);
    char kinds[64];
    std::snprintf(kinds, sizeof kinds, ".%s", c.extensions);
    // Turns the list into readable text: "adf;adz;gz;zip" is shown as ".adf/adz/gz/zip".
    for (char *p = kinds; (p = std::strchr(p, ';'));) *p = '/';
    std::snprintf(line, sizeof line, "Folders and %s files; a name or a whole path can be typed%s.", kinds,
                  save ? " (.sav is added to a name without an extension)" : "");
    hint(line);

    // The negative width stops short of the right edge by the gutter; height 0 takes what is left,
    // and longer lists scroll.
    ImGui::BeginChild("files", ImVec2(-dp(PAGE_GUTTER_DP), 0), ImGuiChildFlags_Borders);
    const float row = ImGui::GetTextLineHeight();
    if (!c.root && ImGui::Selectable("..", false, 0, ImVec2(0, row))) menu_chooser_enter("..");
    // The action is tested as well, since entering ".." just above works on the same record that
    // this loop reads.
    for (int i = 0; i < c.file_count && c.action >= 0; i++) {
        const FileRow &f = c.files[i];
        // The name drawn apart from the row, so that no name is read as an ImGui label.
        ImGui::PushID(i);
        const float x = ImGui::GetCursorPosX();
        // A file is highlighted while its name equals the path field, so typing a name marks its
        // row too. Folders are not highlighted.
        const bool clicked = ImGui::Selectable("##file", !f.folder && !std::strcmp(f.name, c.name),
                                               ImGuiSelectableFlags_AllowDoubleClick, ImVec2(0, row));
        // Goes back to the start of the row, to draw the name over the selectable area.
        ImGui::SameLine(x);
        ImGui::Text(f.folder ? "%s/" : "%s", f.name);
        // Comes before the click is handled, so that the break below cannot leave the ID pushed.
        ImGui::PopID();
        if (clicked) {
            // A single click fills the path field; the double click also takes the file.
            menu_chooser_pick(i, ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left));
            break; // the list may have changed
        }
    }
    if (c.files_unlisted) {
        std::snprintf(line, sizeof line, "%d more not listed: type the name.", c.files_unlisted);
        hint(line);
    }
    ImGui::EndChild();
}

// The messages at the top of every page, where they cannot be missed, until dismissed.
void messages(float height) {
    if (!menu.message_count) return;
    ImGui::PushStyleColor(ImGuiCol_Border, colour4(menu.style.error_border));
    // Grows with its text up to a third of the height and then scrolls: with 600 points left, at
    // most 200. The limit applies to the next window begun, so it must stay directly before
    // BeginChild.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, height / 3));
    ImGui::BeginChild("messages", ImVec2(0, 0), ImGuiChildFlags_Borders | ImGuiChildFlags_AutoResizeY);
    ImGui::PushTextWrapPos(ImGui::GetContentRegionAvail().x);
    for (int i = 0; i < menu.message_count; i++) error_text(menu.messages[i]);
    ImGui::PopTextWrapPos();
    ImGui::EndChild();
    ImGui::PopStyleColor();
    // Drawn after the loop, so the list is not cleared while it is being read.
    if (button("Dismiss")) menu_messages_clear();
}

constexpr ImGuiWindowFlags fixed_window =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
// Overlays fit their size to their content and leave the keyboard focus where it is. Those without
// buttons add NoInputs, so that the pointer passes through them.
constexpr ImGuiWindowFlags overlay_window = fixed_window | ImGuiWindowFlags_AlwaysAutoResize |
                                            ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;

// Title, page buttons, messages and the current page, from top to bottom. The width is not checked
// against the window, because menu_dp_ratio lowers the scale until the panel fits.
void panel(const ImVec2 &size) {
    const float width = dp(MENU_PANEL_DP), margin = dp(PANEL_MARGIN_DP);
    ImGui::SetNextWindowPos(ImVec2((size.x - width) / 2, margin));
    // In a very low window the height would turn negative: with 30 points and a margin of 24 it is
    // 30 - 48, so the margin itself is used.
    ImGui::SetNextWindowSize(ImVec2(width, size.y - 2 * margin > margin ? size.y - 2 * margin : margin));
    // A click on the panel would otherwise raise it above the overlays.
    ImGui::Begin("panel", nullptr, fixed_window | ImGuiWindowFlags_NoBringToFrontOnFocus);

    text_block(TITLE_DP, true, menu.title);
    if (menu.booted) {
        char resume[96];
        std::snprintf(resume, sizeof resume, "Resume (%s)", menu.menu_key);
        // The button's width, worked out beforehand so that its right edge meets the end of the
        // title's line.
        const float w = ImGui::CalcTextSize(resume).x + 2 * ImGui::GetStyle().FramePadding.x;
        ImGui::SameLine();
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - w);
        if (button(resume, true, true)) menu_close();
    }
    static const struct {
        const char *page, *label;
    } nav[] = {
        {"about", "About"}, {"disks", "Disks"}, {"hacks", "Hacks"}, {"controls", "Controls"}, {"settings", "Settings"},
    };
    Flow flow;
    for (const auto &n : nav) {
        // A page with nothing to show gets no button.
        if (!std::strcmp(n.page, "hacks") && !menu.hack_count) continue;
        if (!std::strcmp(n.page, "controls") && !menu.controls) continue;
        flow.next(n.label);
        // menu.page is a bare pointer compared by content; the names handed over here are
        // literals, which last as long as the program.
        if (button(n.label, !std::strcmp(menu.page, n.page), true)) menu_show_page(n.page);
    }
    ImGui::Separator();
    messages(ImGui::GetContentRegionAvail().y);

    // A child window of its own, so the page scrolls while the title, buttons and messages stay
    // put.
    ImGui::BeginChild("page");
    if (menu.page_top) {
        // Acts on the current window, so it has to be called inside the child. The request is then
        // cleared, leaving the user free to scroll.
        ImGui::SetScrollY(0);
        menu.page_top = false;
    }
    // Text keeps clear of the scroll bar.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - dp(PAGE_GUTTER_DP));
    // An open chooser replaces whatever page is selected; menu.page is untouched and shows again
    // afterwards.
    if (menu.chooser.action >= 0)
        chooser_page();
    else if (!std::strcmp(menu.page, "disks"))
        disks_page();
    else if (!std::strcmp(menu.page, "hacks"))
        hacks_page();
    else if (!std::strcmp(menu.page, "controls"))
        controls_page();
    else if (!std::strcmp(menu.page, "settings"))
        settings_page();
    else
        about_page();
    ImGui::PopTextWrapPos();
    ImGui::EndChild();
    ImGui::End();
}

// Pushes one colour, which the caller must pop after its window ends.
void overlay_colours() { ImGui::PushStyleColor(ImGuiCol_WindowBg, colour4(menu.style.overlay)); }

void banner(const ImVec2 &size) {
    // The panel's width, or the window's where that is narrower.
    const float width = dp(MENU_PANEL_DP) < size.x ? dp(MENU_PANEL_DP) : size.x;
    // At the bottom: the top belongs to the welcome overlay and the notifications.
    ImGui::SetNextWindowPos(ImVec2(size.x / 2, size.y - dp(EDGE_DP)), ImGuiCond_Always, ImVec2(0.5f, 1));
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(width, FLT_MAX));
    overlay_colours();
    ImGui::Begin("banner", nullptr, overlay_window | ImGuiWindowFlags_NoInputs);
    // The window sizes itself to its text, so the wrapping point is given explicitly instead of
    // being taken from the window's edge.
    ImGui::PushTextWrapPos(width - ImGui::GetStyle().WindowPadding.x);
    for (int i = 0; i < menu.banner_count; i++) ImGui::TextUnformatted(menu.banner[i]);
    if (menu.banner_more) ImGui::Text("\u2026 and %d more on standard output", menu.banner_more);
    ImGui::PopTextWrapPos();
    ImGui::End();
    ImGui::PopStyleColor();
}

void welcome() {
    const float width = dp(WELCOME_DP);
    ImGui::SetNextWindowPos(ImVec2(dp(EDGE_DP), dp(EDGE_DP)));
    // Equal minimum and maximum fix the width and leave the height to the content, so a wrap
    // position of 0, the window's edge, is well defined below.
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, FLT_MAX));
    overlay_colours();
    ImGui::Begin("welcome", nullptr, overlay_window);
    ImGui::PushTextWrapPos(0);
    markup(menu.welcome, menu.welcome_count);
    ImGui::PopTextWrapPos();
    // Writes straight into the record, so the tick is already there when Close is clicked.
    ImGui::Checkbox("Remember", &menu.welcome_remember);
    ImGui::SameLine();
    if (button("Close", true)) menu_welcome_close();
    // Must be read before End, while this window is still the current one.
    pages.welcome_min = ImGui::GetWindowPos();
    pages.welcome_max = ImVec2(pages.welcome_min.x + ImGui::GetWindowWidth(),
                               pages.welcome_min.y + ImGui::GetWindowHeight());
    ImGui::End();
    ImGui::PopStyleColor();
}

// Stacks the notes downwards from the top right corner, each below the height of the one before.
void notes(const ImVec2 &size) {
    const float width = dp(NOTES_DP);
    float y = dp(EDGE_DP);
    for (int i = 0; i < menu.note_count && i < MENU_NOTES; i++) {
        const NoteRow &note = menu.notes[i];
        // A note whose turn has not come is passed over and takes up no space.
        if (!note.started) continue;
        char name[16];
        // Names the place in the queue, not the note: when earlier notes go, the later ones move
        // into their windows.
        std::snprintf(name, sizeof name, "note%d", i);
        ImGui::SetNextWindowPos(ImVec2(size.x - dp(EDGE_DP) - width, y));
        ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, FLT_MAX));
        // Fades the whole window, its text and border included.
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, note.opacity);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, note.error ? dp(1) : 0);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(dp(12), dp(8)));
        overlay_colours();
        ImGui::PushStyleColor(ImGuiCol_Border, colour4(menu.style.error_border));
        if (note.error) ImGui::PushStyleColor(ImGuiCol_Text, colour4(menu.style.error_text));
        ImGui::Begin(name, nullptr, overlay_window | ImGuiWindowFlags_NoInputs);
        ImGui::PushTextWrapPos(0);
        ImGui::TextUnformatted(note.text);
        if (note.more) ImGui::Text("\u2026 and %d more", note.more);
        ImGui::PopTextWrapPos();
        y += ImGui::GetWindowHeight() + dp(8);
        ImGui::End();
        // The overlay colour and the border colour, plus the text colour for an error. This count
        // must follow the pushes above.
        ImGui::PopStyleColor(note.error ? 3 : 2);
        ImGui::PopStyleVar(3);
    }
}

// Placed in the bottom right corner: in a window of 1280 by 720 at one point per dp it runs from
// (1244, 684) to (1268, 708). The foreground list puts it above all windows, the open menu
// included.
void disk_light(const ImVec2 &size) {
    if (!pages.floppy) return;
    const float side = dp(LIGHT_DP), edge = dp(EDGE_DP);
    const ImVec2 max(size.x - edge, size.y - edge), min(max.x - side, max.y - side);
    // The opacity of 0.75 comes out as an alpha of 191.
    ImGui::GetForegroundDrawList()->AddImage(ImTextureID(pages.floppy), min, max, ImVec2(0, 0), ImVec2(1, 1),
                                             IM_COL32(255, 255, 255, int(255 * LIGHT_OPACITY)));
}

} // namespace

// Each step relies on the one before, and its flag is set as soon as it succeeds, so that
// cannot_load takes down exactly what exists. A GL context must be current on entry.
int sdl_menu_init(SDL_Window *window, Machine *m) {
    // First, because base_style below reads the colours from the record. If it fails, nothing of
    // Dear ImGui exists yet to be undone.
    if (menu_model_init(window, m) < 0) return -1;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    pages.imgui = true;
    ImGuiIO &io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing of the menu's layout is kept
    io.LogFilename = nullptr;
    // The window loop owns the cursor and the controllers.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NoMouseCursorChange;
    if (!ImGui_ImplSDL3_InitForOpenGL(window, SDL_GL_GetCurrentContext())) return cannot_load("Dear ImGui");
    pages.platform = true;
    // Manual mode with an empty list: the backend opens no controllers itself.
    ImGui_ImplSDL3_SetGamepadMode(ImGui_ImplSDL3_GamepadMode_Manual, nullptr, 0);
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) return cannot_load("the renderer");
    pages.renderer = true;
    // The order matters: the first font loaded fills pages.regular, the second pages.bold.
    for (const char *name : {"LatoLatin-Regular.ttf", "LatoLatin-Bold.ttf"}) {
        ImFont *font = load_font(name);
        if (!font) return cannot_load(name);
        (pages.regular ? pages.bold : pages.regular) = font;
    }
    io.FontDefault = pages.regular;
    // A missing picture does not stop the set-up; disk_light then draws nothing.
    pages.floppy = load_image("floppy.png");
    base_style(menu.style);
    pages.dp = 0; // the first frame sets the style
    return 0;
}

// Works after a partial set-up too, guided by the flags. The backends keep their data in the Dear
// ImGui context, so the context goes last; deleting the texture needs the GL context still
// current.
void sdl_menu_quit() {
    if (pages.floppy) glDeleteTextures(1, &pages.floppy);
    if (pages.renderer) ImGui_ImplOpenGL3_Shutdown();
    if (pages.platform) ImGui_ImplSDL3_Shutdown();
    if (pages.imgui) ImGui::DestroyContext();
    // Clears the flags and pointers, so a second call finds nothing to do and sdl_menu_render
    // returns at once.
    pages = Pages();
}

void sdl_menu_event(const SDL_Event *event) {
    // Events before the set-up or after the tear-down are ignored, as there is no backend to take
    // them.
    if (pages.renderer) ImGui_ImplSDL3_ProcessEvent(event);
}

int sdl_menu_welcome_hover() {
    // welcome_shown is tested besides the record, because the rectangle is not known until the
    // overlay has been drawn.
    if (!menu.welcome_on || menu.open || !pages.welcome_shown) return 0;
    float x, y;
    SDL_GetMouseState(&x, &y);
    return x >= pages.welcome_min.x && x < pages.welcome_max.x && y >= pages.welcome_min.y && y < pages.welcome_max.y;
}

void sdl_menu_render(SDL_Window *window) {
    if (!pages.regular) return;
    // Before the drawing, so that expired banners and new note opacities take effect in this
    // frame.
    menu_overlays_update(SDL_GetTicks());
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
    const float density = SDL_GetWindowPixelDensity(window);
    // The ratio counts pixels, while Dear ImGui lays out in window points, so it is divided by the
    // pixels per point: a ratio of 2 at density 2 gives 1 point per dp. A density of 0, SDL's
    // failure value, counts as 1. The style must change before the frame begins.
    scale_to(menu_dp_ratio(SDL_GetWindowDisplayScale(window), width) / (density > 0 ? density : 1));

    // Both backends go before ImGui::NewFrame; the SDL one supplies the display size read below.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    ImGui::NewFrame();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    if (menu.open) panel(size);
    if (menu.banner_on) banner(size);
    // Recorded each frame, so that the hover test turns off as soon as the overlay is closed or
    // the menu covers it.
    pages.welcome_shown = menu.welcome_on && !menu.open;
    if (pages.welcome_shown) welcome();
    notes(size);
    if (menu.disk_light) disk_light(size);
    // Ends the frame and builds the draw lists that the next call sends to OpenGL; the swap is
    // left to the caller.
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}
