// denise.h - Denise: the display state block (bitplane and sprite registers, palette, line
// buffers, field flags) and its entry points.
#pragma once

#include <cstdint>

struct Machine;

// Sprite DMA states.
enum : uint32_t {
    SPRITE_IDLE = 0,    // nothing more this frame
    SPRITE_CONTROL = 1, // fetch the control words
    SPRITE_WAIT = 2,    // wait for vstart
    SPRITE_SHOW = 3,    // fetch one image row per line until vstop
};

struct Sprite {
    uint32_t pt;           // SPRxPT (21-bit, even)
    uint16_t pos, ctl;     // SPRxPOS, SPRxCTL
    uint64_t data, datb;   // the current row, its first word in the highest of the used bits
    uint32_t vstart, vstop; // decoded 10-bit lines
    uint32_t armed;        // drawn: set by a row, cleared by control words
    uint32_t dma;          // SPRITE_IDLE ... SPRITE_SHOW
};

inline constexpr uint32_t DENISE_LINE_POSITIONS = 456; // lores positions of a line buffer

struct Denise {
    uint16_t bplcon0, bplcon1, bplcon2, bplcon3, bplcon4;
    int16_t bpl1mod, bpl2mod; // odd planes, even planes
    uint32_t bplpt[8];
    uint16_t diwstrt, diwstop, ddfstrt, ddfstop, diwhigh, fmode;
    uint8_t diwhigh_valid; // the window's high bits come from DIWHIGH
    uint32_t palette[256]; // 0x00RRGGBB
    Sprite sprites[8];
    uint32_t pointer_pt; // the pointer sprite's list, latched at line 25

    uint32_t line;         // the line being drawn
    int32_t fetch_state;   // 0 not fetched yet, -1 nothing to fetch, 1 fetched
    int32_t modulo_at;     // colour clock at which the modulos are added, -1 when done
    uint32_t fetch_words;  // words fetched per plane on this line
    int32_t first_pixel;   // lores position of the first fetched pixel
    int32_t fetch_align;   // scroll correction for fetch starts off the fetch unit
    uint16_t plane_data[8][64];
    uint8_t fetched_pixels[16 * 64]; // plane_data as colour indices, one per pixel
    uint32_t render_pos;   // next lores position to draw
    uint32_t draw_to;      // lores position up to which the line is due to be drawn
    uint32_t line_pixels[DENISE_LINE_POSITIONS][2]; // two hires halves per lores position

    uint8_t short_frame;   // toggled every interlaced frame: 1 draws the odd rows
    uint8_t interlace;     // BPLCON0 LACE at the start of the frame
    uint8_t shown_field;   // rows the last completed frame drew: 0 even, 1 odd
};

// ---- Scheduler
void denise_begin_frame(Machine *m);
void denise_begin_line(Machine *m, uint32_t line);
// Fetches and adds modulos when due; the line is then due to be drawn up to lores position
// 2 * hpos (drawn at the latest before the next register write or at the line's end).
void denise_render_to(Machine *m, uint32_t hpos);
void denise_end_line(Machine *m);
// The colour clock at which this line's bitplane fetch reads chip RAM (or logs); -1 when it will
// not, or has already happened.
int32_t denise_next_fetch(const Machine *m);

// ---- Registers (0x08E-0x094, 0x0E0-0x1BE, 0x1E4, 0x1FC), after denise_render_to
void denise_write(Machine *m, uint32_t offset, uint16_t value);

// ---- Copper: whether bitplane DMA owns the copper slot at colour clock hpos
int denise_copper_blocked(const Machine *m, int32_t hpos);

// ---- The picture: a finished frame's pixels and the field it shows last; the machine's own, or
// one kept elsewhere (run-ahead's).
struct AmigaPicture {
    const uint32_t *pixels; // AMIGA_FRAME_W x AMIGA_FRAME_H
    int32_t field;
};
AmigaPicture denise_picture(const Machine *m);
// The lores pixel at position 120 + x on line 42 + y of the picture's last field.
uint32_t denise_capture_in(const AmigaPicture &p, int32_t x, int32_t y);
uint32_t denise_capture(const Machine *m, int32_t x, int32_t y);

// ---- Sprites
// Fetches sprite n's control words, `words` words per fetch.
void denise_sprite_control(Machine *m, int n, int words);
// The sprite colour index at lores position x, half 0 or 1, in sprite resolution r (0 lores,
// 1 hires, 2 super-hires), leaving out the sprites whose bit is set in `hide`; 0 for none.
// *pair gets the pair number of the winning sprite.
int denise_sprite(const Machine *m, int x, int half, int r, uint8_t hide, int *pair);
// The pointer position in frame coordinates (lores pixels from position 120, lines from 25);
// 0 when there is none.
int denise_pointer(const Machine *m, int32_t *x, int32_t *y);
// The centre of the image of the pointer sprite listed at pointer_pt, when `mask` names pointer
// sprites and sprite DMA is on; 0 when nothing is drawn.
int denise_sprite_pointer(const Machine *m, uint8_t mask, int32_t *x, int32_t *y);
