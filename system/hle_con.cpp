// hle_con.cpp - the console: a self-drawn 640 x 256 Workbench screen of two planes, one CON:
// window on it with a text interpreter (control codes, ESC and CSI sequences, wrapping, scrolling,
// a cursor) and line input from the keyboard, and EasyRequestArgs requesters with a pointer that
// follows the mouse.
//
// There is no ROM font, Workbench or console.device behind it: host code draws every pixel with
// the built-in 8 x 8 font straight into the screen's planes in chip RAM, and the screen is shown
// through a copper list and View of its own, loaded like any other View.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hle.h"

namespace {

// The Workbench screen: 640 x 256, two planes of 80 bytes a row, in one chip block whose planes
// start at its first 8-byte boundary.
constexpr int32_t WB_WIDTH = 640, WB_HEIGHT = 256, WB_ROW = 80;
// One plane is 80 * 256 = 20480 bytes, so the block is 40968. Rounding its address up to an 8-byte
// boundary moves the planes by at most 7 bytes, which the 8 spare bytes cover.
constexpr uint32_t WB_PLANE = WB_ROW * WB_HEIGHT, WB_BLOCK = 2 * WB_PLANE + 8;
static_assert(2 * WB_PLANE == Hle::CON_PLANES_BYTES);
constexpr uint8_t PEN_GREY = 0, PEN_BLACK = 1, PEN_WHITE = 2, PEN_BLUE = 3;

// The View block: the copper list, the View and its copper list head.
constexpr uint32_t VB_LIST = 0, VB_LIST_BYTES = 256, VB_VIEW = 256, VB_CPRLIST = 274, VB_SIZE = 286;
// Byte offsets inside the copper list head at VB_CPRLIST: the address of the list, then its length
// in instructions.
constexpr uint32_t CPR_START = 4, CPR_MAXCOUNT = 8;

constexpr uint16_t DIWSTRT = 0x08E, DIWSTOP = 0x090, DDFSTRT = 0x092, DDFSTOP = 0x094,
                   BPL1PTH = 0x0E0, BPLCON0 = 0x100, BPLCON1 = 0x102, BPLCON2 = 0x104,
                   BPLCON3 = 0x106, BPL1MOD = 0x108, BPL2MOD = 0x10A, BPLCON4 = 0x10C,
                   SPR0PTH = 0x120, COLOR00 = 0x180, DIWHIGH = 0x1E4, FMODE = 0x1FC;
// Copper moves in the order they are written. DIWHIGH has to follow DIWSTRT and DIWSTOP, since a
// write to either of those cancels it, and BPLCON3 comes before the colours because it selects the
// bank they go to. The modulo 0xFFF8 is -8: the wide fetch reads 88 bytes a line and stepping back
// 8 leaves the pointer 80 further on, one WB_ROW. The four colours follow the PEN_ numbers, so pen
// 2 is COLOR00 + 4.
constexpr struct { uint16_t reg, value; } con_regs[] = {
    {DIWSTRT, 0x2C81}, {DIWSTOP, 0x2CC1}, {DIWHIGH, 0x2100}, {DDFSTRT, 0x0038},
    {DDFSTOP, 0x00D8}, {BPLCON0, 0xA200}, {BPLCON1, 0x0000}, {BPLCON2, 0x0224},
    {BPLCON3, 0x0C40}, {BPLCON4, 0x0011}, {BPL1MOD, 0xFFF8}, {BPL2MOD, 0xFFF8},
    {FMODE, 0x0003},   {COLOR00, 0x0AAA}, {COLOR00 + 2, 0x0000}, {COLOR00 + 4, 0x0FFF},
    {COLOR00 + 6, 0x068B},
};
// Colours 17 and 19, at COLOR00 + 2 * 17 and COLOR00 + 2 * 19. Colour 18 is left out because no
// row of the pointer sets a bit in its second word alone.
constexpr struct { uint16_t reg, value; } con_pointer_colours[] = {{COLOR00 + 34, 0x0E44}, {COLOR00 + 38, 0x0EEC}};
constexpr uint32_t DMACON = 0xDFF096;
// Bit 15 of a DMACON write means "set the bits given", so each of these switches its channels on
// and leaves the others as they are.
constexpr uint16_t DMACON_SHOW = 0x8300, DMACON_SPRITES = 0x8020;

// The pointer block: an empty sprite, then the pointer's sprite (control words, 11 rows, end).
constexpr uint32_t PTR_EMPTY = 0, PTR_SPRITE = 8, PTR_BLOCK = 60, PTR_ROWS = 11, PTR_HOT = 5;
// Bit 10 is pixel 5 counted from the left and 0xFFE0 covers pixels 0 to 10, so in 11 rows the arms
// cross at pixel 5 of row 5, which is PTR_HOT in both directions.
constexpr uint16_t PTR_LINE = 0x0400, PTR_BAR = 0xFFE0; // a cross: a line in bit 10, a bar on row 5

// The depth gadget's image: two overlapping boxes, 16 pixels wide.
constexpr uint16_t con_depth_image[7] = {0xFF00, 0x8100, 0x87FC, 0xFC04, 0x0404, 0x0404, 0x07FC};

// US keyboard: raw keys 0x00-0x3F unshifted and shifted (0: no character).
constexpr char con_keys[2][64] = {
    {'`', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', '\\', 0, '0',
     'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']', 0, '1', '2', '3',
     'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', 0, 0, '4', '5', '6',
     0, 'z', 'x', 'c', 'v', 'b', 'n', 'm', ',', '.', '/', 0, '.', '7', '8', '9'},
    {'~', '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+', '|', 0, '0',
     'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '{', '}', 0, '1', '2', '3',
     'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', ':', '"', 0, 0, '4', '5', '6',
     0, 'Z', 'X', 'C', 'V', 'B', 'N', 'M', '<', '>', '?', 0, '.', '7', '8', '9'},
};
constexpr uint8_t KEY_SPACE = 0x40, KEY_BACKSPACE = 0x41, KEY_ENTER = 0x43, KEY_RETURN = 0x44,
                  KEY_LSHIFT = 0x60, KEY_RSHIFT = 0x61, KEY_LAMIGA = 0x66, KEY_V = 0x34, KEY_B = 0x35;

// Where the interpreter stands in a sequence. It is held in Hle between calls, so a sequence cut
// in two by separate writes goes on where it stopped.
enum : uint8_t { ESC_NONE, ESC_SEEN, ESC_CSI };
// The final byte is ORed into this key, which gives every unsupported sequence a log key of its
// own.
constexpr uint32_t LOG_CSI = 0xD0000000;

constexpr uint32_t ES_TITLE = 8, ES_TEXTFORMAT = 12, ES_GADGETFORMAT = 16;
constexpr uint32_t IDCMP_DISKINSERTED = 0x8000;
constexpr int REQ_LINES = 16, GADGET_HEIGHT = 14;
// Lies outside the gadget indexes and still fits the uint8_t that holds the pressed gadget.
constexpr uint8_t NO_GADGET = 255;

Hle &hle(Machine *m) { return m->hle; }

// ---- Pixels on the Workbench screen.

uint32_t plane(Machine *m, int n) { return hle(m).con_planes + uint32_t(n) * WB_PLANE; }

// The drawing helpers above the scroll and background copies all end here, and points off the
// screen are dropped here, so those helpers need no clipping of their own.
void pixel(Machine *m, int32_t x, int32_t y, uint8_t pen) {
    if (x < 0 || y < 0 || x >= WB_WIDTH || y >= WB_HEIGHT) return;
    // For example x = 10, y = 2 gives byte 2 * 80 + 1 = 161 and bit 0x80 >> 2 = 0x20.
    uint32_t at = uint32_t(y * WB_ROW + x / 8);
    uint8_t bit = uint8_t(0x80 >> (x & 7));
    for (int n = 0; n < 2; n++) {
        const uint32_t address = plane(m, n) + at;
        const uint32_t byte = hle_r8(m, address);
        // Bit n of the pen goes to plane n: pen 2 clears the bit in plane 0 and sets it in plane
        // 1.
        hle_w8(m, address, pen >> n & 1 ? byte | bit : byte & ~uint32_t(bit));
    }
}

// The bytes of both planes that a rectangle's rows span, the measure of the console's drawing time.
uint32_t plane_bytes(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Both corners are inclusive and nothing is clipped. A glyph at x = 4 spans two bytes a row
    // and counts 2 * 8 * 2 = 32, while one at x = 8 fits a single byte and counts 16.
    return x1 < x0 || y1 < y0 ? 0 : uint32_t(2 * (y1 - y0 + 1) * ((x1 >> 3) - (x0 >> 3) + 1));
}

// Both corners belong to the rectangle, so equal coordinates draw a line one pixel thick. A corner
// pair in reverse order draws nothing and costs 0.
uint32_t fill(Machine *m, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t pen) {
    for (int32_t y = y0; y <= y1; y++)
        for (int32_t x = x0; x <= x1; x++) pixel(m, x, y, pen);
    return plane_bytes(x0, y0, x1, y1);
}

// A character cell: bytes 0xA0-0xFF show the font's last glyph, other non-printing bytes a blank.
uint32_t glyph(Machine *m, int32_t x, int32_t y, uint8_t c, uint8_t fg, uint8_t bg) {
    // The font starts at the space: 'A' (0x41) is glyph 33, at font bytes 264 to 271. Glyph 0 is
    // the blank and glyph 95 is the one for 0x7F.
    uint32_t g = c >= 0x20 && c < 0x80 ? c - 0x20u : c >= 0xA0 ? 95u : 0u;
    for (int32_t r = 0; r < 8; r++) {
        uint8_t bits = hle_font8[g * 8 + uint32_t(r)];
        for (int32_t i = 0; i < 8; i++) pixel(m, x + i, y + r, bits & (0x80 >> i) ? fg : bg);
    }
    return plane_bytes(x, y, x + 7, y + 7);
}

// `right` is the last column that may be touched. A character that would cross it is left out
// whole, along with the rest of the string.
void text(Machine *m, int32_t x, int32_t y, const char *s, uint8_t fg, uint8_t bg, int32_t right = WB_WIDTH - 1) {
    for (; *s && x + 7 <= right; s++, x += 8) glyph(m, x, y, uint8_t(*s), fg, bg);
}

// Bit 15 is the leftmost pixel. Clear bits are skipped, so what lies beneath shows through.
void image(Machine *m, int32_t x, int32_t y, const uint16_t *rows, int n, uint8_t pen) {
    for (int r = 0; r < n; r++)
        for (int i = 0; i < 16; i++)
            if (rows[r] & (0x8000 >> i)) pixel(m, x + i, y + r, pen);
}

// A raised box: light top and left edges, dark bottom and right.
void frame(Machine *m, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The dark edges are drawn after the light ones and so own the two shared corners, top right
    // and bottom left.
    fill(m, x0, y0, x1, y0, PEN_WHITE);
    fill(m, x0, y0, x0, y1, PEN_WHITE);
    fill(m, x0, y1, x1, y1, PEN_BLACK);
    fill(m, x1, y0, x1, y1, PEN_BLACK);
}

// A window: cleared inside, a title bar of 11 lines with the title and a depth gadget, and, for
// a CON: window, a right border 18 pixels wide.
void window(Machine *m, int32_t x, int32_t y, int32_t w, int32_t h, const char *title, bool right_border) {
    const int32_t x1 = x + w - 1, y1 = y + h - 1, depth = x1 - 22;
    // The order matters: the clear wipes the whole rectangle, the frame goes on top of it, and the
    // title bar is then filled one pixel inside the frame so that the edges survive.
    fill(m, x, y, x1, y1, PEN_GREY);
    frame(m, x, y, x1, y1);
    fill(m, x + 1, y + 1, x1 - 1, y + 9, PEN_BLUE);
    fill(m, x + 1, y + 10, x1 - 1, y + 10, PEN_BLACK);
    // The title ends before the depth gadget. In a window 640 wide at x = 0 the gadget starts at
    // 617, the limit is 615, and 75 characters fit from x = 11.
    text(m, x + 11, y + 2, title, PEN_WHITE, PEN_BLUE, depth - 2);
    fill(m, depth, y + 1, x1 - 1, y + 9, PEN_GREY);
    fill(m, depth, y + 1, depth, y + 9, PEN_BLACK);
    image(m, depth + 3, y + 2, con_depth_image, 7, PEN_BLACK);
    if (right_border) fill(m, x1 - 17, y + 11, x1 - 17, y1 - 1, PEN_BLACK);
}

// ---- The screen and its View.

uint32_t view_of(Machine *m) { return hle(m).con_view_block + VB_VIEW; }

// The screen's copper list, with the pointer's sprites when the requester's pointer exists,
// hung into the console's View and loaded.
void con_view(Machine *m) {
    Hle &h = hle(m);
    uint32_t at = h.con_view_block + VB_LIST;
    // Appends one copper instruction, register word then value word, and steps `at` by its 4
    // bytes. With the pointer the list has 17 + 4 + 2 + 16 + 1 = 40 instructions, 160 of the
    // VB_LIST_BYTES; added registers must stay within the 256, as the View follows directly.
    auto move = [&](uint16_t reg, uint16_t value) {
        hle_w16(m, at, reg);
        hle_w16(m, at + 2, value);
        at += 4;
    };
    for (const auto &r : con_regs) move(r.reg, r.value);
    for (uint32_t p = 0; p < 2; p++) {
        uint32_t address = h.con_planes + p * WB_PLANE;
        move(uint16_t(BPL1PTH + 4 * p), uint16_t(address >> 16));
        move(uint16_t(BPL1PTH + 4 * p + 2), uint16_t(address));
    }
    // The first call comes from con_workbench, before a pointer need exist. hle_con_request calls
    // again after make_pointer, and that rebuild brings the sprites in.
    if (h.req_pointer) {
        for (const auto &r : con_pointer_colours) move(r.reg, r.value);
        for (uint32_t s = 0; s < 8; s++) {
            // Sprite 0 is the cross. The other seven get the empty sprite, so that their pointers
            // do not lead to stray memory.
            uint32_t sprite = h.req_pointer + (s ? PTR_EMPTY : PTR_SPRITE);
            move(uint16_t(SPR0PTH + 4 * s), uint16_t(sprite >> 16));
            move(uint16_t(SPR0PTH + 4 * s + 2), uint16_t(sprite));
        }
    }
    // A wait for a beam position that never comes, the usual end of a copper list.
    move(0xFFFF, 0xFFFE);
    const uint32_t length = at - (h.con_view_block + VB_LIST), view = view_of(m), cpr = h.con_view_block + VB_CPRLIST;
    hle_gfx_init_view(m, view);
    hle_w32(m, cpr + CPR_START, h.con_view_block + VB_LIST);
    // The length already includes the end instruction, and one more is added: 160 bytes give 41.
    hle_w16(m, cpr + CPR_MAXCOUNT, (length + 4) / 4);
    hle_w32(m, view + VIEW_LOFCPRLIST, cpr);
    hle_gfx_load_view(m, view);
    hle_w16(m, DMACON, DMACON_SHOW);
}

// Opens the Workbench screen at first need; false after the fatal stop.
bool con_workbench(Machine *m) {
    Hle &h = hle(m);
    // A non-zero con_planes stands for "the screen is open". The screen is not closed again, so
    // later windows and requesters draw on the same one.
    if (h.con_planes) return true;
    uint32_t bitmap = hle_alloc(m, WB_BLOCK, MEMF_CHIP | MEMF_CLEAR, 0);
    // The second block is only asked for when the first was granted, so `block` alone tells
    // whether both exist. If only the first does, it is given back before the stop.
    uint32_t block = bitmap ? hle_alloc(m, VB_SIZE, MEMF_CHIP | MEMF_CLEAR, 0) : 0;
    if (!block) {
        if (bitmap) hle_free(m, bitmap, WB_BLOCK);
        amiga_fatal(m, "console: no chip memory for the Workbench screen");
        return false;
    }
    // For example 0x1004 becomes 0x1008. Only the rounded address is kept, not the one hle_alloc
    // gave.
    h.con_planes = (bitmap + 7) & ~7u;
    h.con_view_block = block;
    // The title bar is drawn before con_view loads the View, so the screen first appears complete.
    fill(m, 0, 0, WB_WIDTH - 1, 9, PEN_WHITE);
    text(m, 5, 1, "Workbench Screen", PEN_BLACK, PEN_WHITE);
    fill(m, 0, 10, WB_WIDTH - 1, 10, PEN_BLACK);
    fill(m, 618, 0, 638, 9, PEN_GREY);
    fill(m, 639, 0, 639, 9, PEN_BLACK);
    image(m, 621, 2, con_depth_image, 7, PEN_BLACK);
    amiga_logf(m, "console: the Workbench screen is open");
    con_view(m);
    return true;
}

// ---- The CON: window's text.

int32_t cell_x(Machine *m, int32_t column) { return hle(m).con_x + 4 + 8 * column; }
int32_t cell_y(Machine *m, int32_t row) { return hle(m).con_y + 11 + 8 * row; }

// The cursor is a solid block and the cell is left blank when it goes, so a character beneath it
// is not kept. That is how Backspace erases: its echo only moves left, and the cursor then paints
// over the character.
void cursor(Machine *m, bool show) {
    Hle &h = hle(m);
    // con_column equals con_columns while a wrap is pending. That cell lies in the right border,
    // so no cursor is drawn there.
    if (!h.con_cursor_shown || h.con_column >= h.con_columns) return;
    int32_t x = cell_x(m, h.con_column), y = cell_y(m, h.con_row);
    fill(m, x, y, x + 7, y + 7, show ? PEN_BLUE : PEN_GREY);
}

uint32_t clear_cells(Machine *m, int32_t column0, int32_t row0, int32_t column1, int32_t row1) {
    // Empty ranges do occur: 'J' on the last row asks for the rows below it, and 'K' with a wrap
    // pending starts past the last column.
    if (column1 < column0 || row1 < row0) return 0;
    return fill(m, cell_x(m, column0), cell_y(m, row0), cell_x(m, column1) + 7, cell_y(m, row1) + 7, PEN_GREY);
}

// The text area moves up one row, a byte of a plane at a time (the bits outside the area kept in
// the bytes at its edges); the last row is cleared.
uint32_t con_scroll(Machine *m) {
    const Hle &h = hle(m);
    const int32_t x0 = cell_x(m, 0), x1 = cell_x(m, h.con_columns) - 1;
    const int32_t y0 = cell_y(m, 0), y1 = cell_y(m, h.con_rows) - 1;
    // Lines go from top to bottom. Each one is read from 8 lines further down before that line is
    // itself overwritten, so no buffer is needed.
    for (int n = 0; n < 2; n++)
        for (int32_t y = y0; y + 8 <= y1; y++)
            for (int32_t b = x0 >> 3; b <= x1 >> 3; b++) {
                // The text starts 4 pixels into the window, so its edges can fall within a byte.
                // With con_x = 0 and 77 columns it covers x = 4 to 619: the mask is 0x0F in byte
                // 0, 0xF0 in byte 77 and 0xFF between them.
                const uint32_t inside = (0xFFu >> std::max(0, x0 - 8 * b)) & (0xFFu << std::max(0, 8 * b + 7 - x1)) & 0xFF;
                const uint32_t to = plane(m, n) + uint32_t(y * WB_ROW + b), from = to + 8 * WB_ROW;
                hle_w8(m, to, (hle_r8(m, to) & ~inside) | (hle_r8(m, from) & inside));
            }
    return plane_bytes(x0, y0, x1, y1 - 8) + clear_cells(m, 0, h.con_rows - 1, h.con_columns - 1, h.con_rows - 1);
}

// Also returns to column 0, so a newline needs no carriage return. On the last row the text moves
// instead and con_row stays. The result is the plane bytes drawn, 0 without a scroll.
uint32_t line_feed(Machine *m) {
    Hle &h = hle(m);
    h.con_column = 0;
    if (h.con_row + 1 >= h.con_rows) return con_scroll(m);
    h.con_row++;
    return 0;
}

// A parameter given as 0 counts as missing and takes the fallback. Where 0 has a meaning of its
// own, as in the cursor sequence, con_params is read directly.
int32_t param(const Hle &h, int i, int32_t fallback) {
    return i < h.con_param_count && h.con_params[i] ? h.con_params[i] : fallback;
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

uint32_t csi_final(Machine *m, uint8_t c) {
    Hle &h = hle(m);
    // The count for the four cursor moves, 1 when missing. The moves stop at the edges and neither
    // wrap nor scroll.
    const int32_t n = param(h, 0, 1), last_row = h.con_rows - 1, last_column = h.con_columns - 1;
    switch (c) {
    case 'A': h.con_row = int16_t(clamp(h.con_row - n, 0, last_row)); break;
    case 'B': h.con_row = int16_t(clamp(h.con_row + n, 0, last_row)); break;
    case 'C': h.con_column = int16_t(clamp(h.con_column + n, 0, last_column)); break;
    case 'D': h.con_column = int16_t(clamp(h.con_column - n, 0, last_column)); break;
    case 'H':
        // Positions count from 1 in the sequence and from 0 here: "5;10H" goes to row 4, column 9,
        // and a bare "H" to the top left.
        h.con_row = int16_t(clamp(param(h, 0, 1) - 1, 0, last_row));
        h.con_column = int16_t(clamp(param(h, 1, 1) - 1, 0, last_column));
        break;
    // Clears the rest of the cursor's row, then the full rows below it. Parameters are not looked
    // at, and the cursor stays where it is.
    case 'J':
        return clear_cells(m, h.con_column, h.con_row, last_column, h.con_row) +
               clear_cells(m, 0, h.con_row + 1, last_column, last_row);
    case 'K': return clear_cells(m, h.con_column, h.con_row, last_column, h.con_row);
    case 'p':
        // The space before 'p' is what makes this the cursor switch: "0 p" hides the cursor, while
        // " p" and "1 p" show it. Without the space it is logged as unknown. The caller has
        // already painted the cursor away, so a change takes effect at its closing cursor() call.
        if (h.con_space_seen) {
            h.con_cursor_shown = h.con_param_count == 0 || h.con_params[0] != 0;
            break;
        }
        [[fallthrough]];
    default: amiga_log_once(m, LOG_CSI | c, "console: CSI sequence ending '%c' ignored", c);
    }
    return 0;
}

// One byte through the interpreter; the caller has taken the cursor away. Gives the bytes of the
// planes it drew.
uint32_t con_put(Machine *m, uint8_t c) {
    Hle &h = hle(m);
    if (h.con_escape == ESC_SEEN) {
        // Any byte other than '[' is swallowed together with the ESC. The parameters are cleared
        // for the sequence that may follow.
        h.con_escape = c == '[' ? ESC_CSI : ESC_NONE;
        h.con_param_count = 0;
        h.con_space_seen = 0;
        return 0;
    }
    if (h.con_escape == ESC_CSI) {
        if (c >= '0' && c <= '9') {
            if (!h.con_param_count) h.con_params[h.con_param_count++] = 0;
            uint16_t &p = h.con_params[h.con_param_count - 1];
            p = uint16_t(p < 10000 ? p * 10 + (c - '0') : p);
        } else if (c == ';') {
            // A leading ';' stands for an empty first parameter: ";5H" stores 0 and 5, which means
            // row 1, column 5. A ';' beyond the CON_PARAMS slots opens no new one, so the array is
            // not overrun.
            if (!h.con_param_count) h.con_params[h.con_param_count++] = 0;
            if (h.con_param_count < Hle::CON_PARAMS) h.con_params[h.con_param_count++] = 0;
        } else if (c == ' ') {
            h.con_space_seen = 1;
        } else {
            // The state is reset before the sequence acts, so the next byte is plain text again,
            // even after an unknown sequence.
            h.con_escape = ESC_NONE;
            return csi_final(m, c);
        }
        return 0;
    }
    switch (c) {
    case 8:
        // Only moves, and stops at column 0 without going back to the row above.
        if (h.con_column > 0) h.con_column--;
        return 0;
    case 9: {
        // Tab stops are 8 columns apart: column 3 goes to 8, and column 8 to 16. The cells passed
        // over are not cleared, and a stop past the last column becomes a line feed.
        int32_t next = (h.con_column / 8 + 1) * 8;
        if (next >= h.con_columns) return line_feed(m);
        h.con_column = int16_t(next);
        return 0;
    }
    case 10: return line_feed(m);
    case 11:
        if (h.con_row > 0) h.con_row--;
        return 0;
    case 12: {
        const uint32_t bytes = clear_cells(m, 0, 0, h.con_columns - 1, h.con_rows - 1);
        h.con_column = h.con_row = 0;
        return bytes;
    }
    case 13: h.con_column = 0; return 0;
    case 27: h.con_escape = ESC_SEEN; return 0;
    // The one-byte form of ESC '[', which enters the same state.
    case 0x9B:
        h.con_escape = ESC_CSI;
        h.con_param_count = 0;
        h.con_space_seen = 0;
        return 0;
    }
    if (c < 32 || (c >= 0x80 && c < 0xA0)) return 0;
    // Wrapping waits for the next printable character. In a window of 77 columns a line of exactly
    // 77 characters leaves con_column at 77, and a newline after it then moves down one row, not
    // two.
    const uint32_t scrolled = h.con_column >= h.con_columns ? line_feed(m) : 0;
    const uint32_t drawn = glyph(m, cell_x(m, h.con_column), cell_y(m, h.con_row), c, PEN_BLACK, PEN_GREY);
    h.con_column++;
    return scrolled + drawn;
}

void put_bytes(Machine *m, const uint8_t *bytes, uint32_t n) {
    cursor(m, false);
    for (uint32_t i = 0; i < n; i++) con_put(m, bytes[i]);
    cursor(m, true);
}

// Takes up to `length` bytes of the complete line into Amiga memory; the rest stays for the
// next read.
uint32_t take_line(Machine *m, uint32_t buffer, uint32_t length) {
    Hle &h = hle(m);
    // For a line "dir\n" a read of 3 bytes takes "dir" and leaves the newline, which the next read
    // gets alone. con_line_done is cleared when the last byte goes, and only then does hle_con_key
    // accept typing again.
    uint32_t n = length < h.con_line_length ? length : h.con_line_length;
    for (uint32_t i = 0; i < n; i++) hle_w8(m, buffer + i, h.con_line[i]);
    std::memmove(h.con_line, h.con_line + n, h.con_line_length - n);
    h.con_line_length = uint8_t(h.con_line_length - n);
    if (!h.con_line_length) h.con_line_done = 0;
    return n;
}

// ---- The requester.

bool over_gadget(const Hle &h, int i) {
    return h.req_pointer_x >= h.req_gadget_left[i] && h.req_pointer_x < h.req_gadget_left[i] + h.req_gadget_width[i] &&
           h.req_pointer_y >= h.req_gadget_top && h.req_pointer_y < h.req_gadget_top + GADGET_HEIGHT;
}

int gadget_under_pointer(const Hle &h) {
    for (int i = 0; i < h.req_gadget_count; i++)
        if (over_gadget(h, i)) return i;
    return NO_GADGET;
}

// Only records the answer. The requester stays on the screen until hle_con_request_park next runs,
// takes it down and hands the value over.
void answer(Machine *m, int32_t value) {
    Hle &h = hle(m);
    h.req_answered = 1;
    h.req_answer = value;
}

bool waiting(const Hle &h) { return h.req_open && !h.req_answered; }

// Places the pointer's sprite with its hot spot on the pointer, or hides it while the host
// draws its own pointer.
void con_pointer(Machine *m) {
    const Hle &h = hle(m);
    uint32_t sprite = h.req_pointer + PTR_SPRITE;
    uint16_t pos = 0, ctl = 0;
    if (!m->host_cursor && waiting(h)) {
        // The screen is 640 pixels wide but sprites move in steps of two of them, hence the
        // halving. 129 and 44 are 0x81 and 0x2C, the display window's start in DIWSTRT.
        int32_t x = h.req_pointer_x / 2 + 129 - PTR_HOT - 1, y = h.req_pointer_y + 44 - PTR_HOT;
        int32_t end = y + int32_t(PTR_ROWS);
        // The position is split over two words: the low eight bits of each line, x without its
        // lowest bit, and the leftover bits in ctl. A pointer at 0,0 gives x = 123, y = 39, end =
        // 50, so pos = 0x273D and ctl = 0x3201.
        pos = uint16_t((y & 0xFF) << 8 | ((x >> 1) & 0xFF));
        ctl = uint16_t((end & 0xFF) << 8 | (y >> 8 & 1) << 2 | (end >> 8 & 1) << 1 | (x & 1));
    }
    // Two zero words make an empty sprite, which hides the pointer. req_pointer has to be set by
    // now, so make_pointer comes before the first call.
    hle_w16(m, sprite, pos);
    hle_w16(m, sprite + 2, ctl);
}

// The pointer's chip block at first use: an empty sprite and the cross.
bool make_pointer(Machine *m) {
    Hle &h = hle(m);
    if (h.req_pointer) return true;
    uint32_t block = hle_alloc(m, PTR_BLOCK, MEMF_CHIP | MEMF_CLEAR, 0);
    if (!block) {
        amiga_fatal(m, "intuition: no chip memory for the pointer");
        return false;
    }
    for (uint32_t r = 0; r < PTR_ROWS; r++) {
        // Rows of two words follow the 4 bytes of control words. 8 + 4 + 11 * 4 + 4 for the end
        // makes the 60 bytes of PTR_BLOCK, and the end words are zero from MEMF_CLEAR.
        uint32_t row = block + PTR_SPRITE + 4 + 4 * r;
        bool bar = r == PTR_HOT;
        hle_w16(m, row, bar ? PTR_BAR : PTR_LINE);
        hle_w16(m, row + 2, bar ? PTR_BAR : 0); // the bar in colour 19, the line in colour 17
    }
    h.req_pointer = block;
    return true;
}

// The requester's rectangle of both planes, saved or put back, a row of bytes at a time.
void background(Machine *m, bool save) {
    const Hle &h = hle(m);
    // Whole bytes are enough because the requester sits at the screen's left edge and
    // hle_con_request rounds its width up to a multiple of 8.
    const uint32_t bytes = h.req_width / 8u;
    for (uint32_t p = 0; p < 2; p++)
        for (uint32_t y = 0; y < h.req_height; y++)
            for (uint32_t i = 0; i < bytes; i++) {
                const uint32_t screen = plane(m, int(p)) + y * WB_ROW + i;
                // The copy holds all rows of plane 0, then all rows of plane 1, without the
                // screen's 80-byte stride.
                const uint32_t saved = h.req_save + (p * h.req_height + y) * bytes + i;
                if (save) hle_w8(m, saved, hle_r8(m, screen));
                else hle_w8(m, screen, hle_r8(m, saved));
            }
}

// Splits `text` in place at `separator` into at most `max` parts; -1 when there are more.
int split(char *text, char separator, char **parts, int max) {
    // The parts point into `text`, which must outlive them. Empty parts count: "a||b" gives three,
    // and an empty string gives one.
    int n = 0;
    for (char *p = text;; p++) {
        if (n == max) return -1;
        parts[n++] = p;
        p = std::strchr(p, separator);
        if (!p) return n;
        *p = 0;
    }
}

void draw_requester(Machine *m, const char *title, char **lines, int line_count, char **gadgets) {
    Hle &h = hle(m);
    window(m, 0, 0, h.req_width, h.req_height, title, false);
    for (int i = 0; i < line_count; i++) text(m, 12, 19 + 8 * i, lines[i], PEN_BLACK, PEN_GREY, h.req_width - 12);
    h.req_gadget_top = uint16_t(8 * line_count + 27);
    const int n = h.req_gadget_count;
    int32_t total = 0;
    for (int i = 0; i < n; i++) total += h.req_gadget_width[i];
    for (int i = 0, x = 12; i < n; i++) {
        // One gadget is centred; several are spread with 12 pixels free at each side. At width
        // 200, gadgets of 40 and 60 leave 76 to share, so they start at 12 and 128 and the second
        // ends at 187.
        int32_t left = n == 1 ? (h.req_width - h.req_gadget_width[0]) / 2
                              : x + i * (h.req_width - 24 - total) / (n - 1);
        // Kept for over_gadget, so that clicks are tested against the place drawn.
        h.req_gadget_left[i] = uint16_t(left);
        x += h.req_gadget_width[i];
        const int32_t top = h.req_gadget_top;
        frame(m, left, top, left + h.req_gadget_width[i] - 1, top + GADGET_HEIGHT - 1);
        text(m, left + 8, top + 3, gadgets[i], PEN_BLACK, PEN_GREY);
    }
}

} // namespace

// ---- The CON: window.

int hle_con_open(Machine *m, const char *name) {
    Hle &h = hle(m);
    if (h.con_open) {
        amiga_fatal(m, "console: a second CON: window (\"%.200s\") is not implemented", name);
        return 0;
    }
    int x, y, w, ht, used = 0;
    // The name is expected to begin with "CON:", which is skipped. sscanf does not count %n, so a
    // missing last slash still gives 4; `used` staying 0 is what reveals it. The title may be
    // empty.
    if (std::sscanf(name + 4, "%d/%d/%d/%d/%n", &x, &y, &w, &ht, &used) != 4 || !used) {
        amiga_fatal(m, "console: \"%.200s\" is not CON:x/y/width/height/title", name);
        return 0;
    }
    // The sums are taken wide: a program's numbers may be as large as an int holds.
    if (x < 0 || y <= 10 || w < 30 || ht <= 20 || int64_t(x) + w > WB_WIDTH || int64_t(y) + ht > WB_HEIGHT) {
        amiga_fatal(m, "console: the window of \"%.200s\" does not fit the Workbench screen", name);
        return 0;
    }
    if (!con_workbench(m)) return 0;
    const char *title = name + 4 + used;
    window(m, x, y, w, ht, title, true);
    h.con_open = 1;
    h.con_x = int16_t(x), h.con_y = int16_t(y), h.con_width = int16_t(w), h.con_height = int16_t(ht);
    // 4 pixels on the left and 18 on the right are not text, nor are 11 lines above and 3 below:
    // 640 x 200 gives 77 columns and 23 rows.
    h.con_columns = int16_t((w - 22) / 8), h.con_rows = int16_t((ht - 14) / 8);
    h.con_column = h.con_row = 0;
    h.con_cursor_shown = 1;
    h.con_escape = ESC_NONE;
    h.con_line_length = h.con_line_done = 0;
    cursor(m, true);
    amiga_logf(m, "console: window %d,%d %dx%d \"%.200s\", %d columns and %d lines", x, y, w, ht, title,
               h.con_columns, h.con_rows);
    return 1;
}

// With no window open the bytes are dropped and reported as written. Otherwise the cursor is taken
// away once for the whole run, not for each byte.
uint32_t hle_con_write(Machine *m, uint32_t buffer, uint32_t length) {
    if (!hle(m).con_open || !length) return length;
    cursor(m, false);
    // con_put's result passes the plane bytes drawn to hle_work, and the count hle_work gives back
    // becomes the result of the write.
    const uint64_t n = hle_work(m, 0, length, [&](uint64_t i) { return con_put(m, hle_r8(m, buffer + uint32_t(i))); });
    cursor(m, true);
    return uint32_t(n);
}

int32_t hle_con_read(Machine *m, uint32_t buffer, uint32_t length) {
    Hle &h = hle(m);
    if (!h.con_open) {
        amiga_fatal(m, "console: Read with no CON: window open");
        return 0;
    }
    // A length of 0 is answered at once and must not wait, because a non-zero con_read_length is
    // how hle_con_park knows that a read is pending. Otherwise -1 says that the read waits there
    // for a line.
    if (h.con_line_done || !length) return int32_t(take_line(m, buffer, length));
    h.con_read_buffer = buffer;
    h.con_read_length = length;
    return -1;
}

int hle_con_park(Machine *m) {
    Hle &h = hle(m);
    // A waiting read always wants at least one byte; the length is cleared when it completes.
    if (!h.con_read_length) {
        amiga_fatal(m, "console: the read entry (0x%06X) reached with no Read waiting", HLE_CON_PARK);
        return 0;
    }
    // 1 means still waiting. Once a line is complete, its bytes go to the buffer remembered by
    // hle_con_read, the count goes to D0 and D1, and hle_rts ends the call.
    if (!h.con_line_done) return 1;
    uint32_t n = take_line(m, h.con_read_buffer, h.con_read_length);
    h.con_read_buffer = h.con_read_length = 0;
    m->cpu.d[0] = m->cpu.d[1] = n;
    hle_rts(m);
    return 0;
}

void hle_con_close(Machine *m) {
    Hle &h = hle(m);
    if (!h.con_open) return;
    // Only the window's rectangle is painted over; the Workbench screen stays open.
    fill(m, h.con_x, h.con_y, h.con_x + h.con_width - 1, h.con_y + h.con_height - 1, PEN_GREY);
    h.con_open = 0;
}

void hle_con_key(Machine *m, uint8_t raw_key) {
    Hle &h = hle(m);
    const uint8_t code = raw_key & 0x7F;
    const bool press = !(raw_key & 0x80);
    // Shift and left Amiga are followed before releases are dropped, since their release matters
    // too. Bit 7 of the raw key marks a release.
    if (code == KEY_LSHIFT || code == KEY_RSHIFT) h.con_shift = press;
    if (code == KEY_LAMIGA) h.con_left_amiga = press;
    if (!press) return;
    if (waiting(h)) {
        // The keys stand for the first and the last gadget. The last one answers 0, so with a
        // single gadget this key gives 0 as well. While a requester waits, no key reaches the line
        // input.
        if (h.con_left_amiga && code == KEY_V) answer(m, h.req_gadget_count > 1 ? 1 : 0);
        if (h.con_left_amiga && code == KEY_B) answer(m, 0);
        return;
    }
    // After Return, typing is ignored until reads have taken the whole line.
    if (!h.con_open || h.con_line_done) return;
    uint8_t echo[1];
    if (code == KEY_BACKSPACE) {
        if (!h.con_line_length) return;
        h.con_line_length--;
        echo[0] = 8;
    } else if (code == KEY_ENTER || code == KEY_RETURN) {
        // There is always room for the newline, because characters stop at CON_LINE - 1.
        h.con_line[h.con_line_length++] = '\n';
        h.con_line_done = 1;
        echo[0] = '\n';
    } else if (code == KEY_SPACE || code < 0x40) {
        char c = code == KEY_SPACE ? ' ' : con_keys[h.con_shift][code];
        if (!c || h.con_line_length >= Hle::CON_LINE - 1) return;
        h.con_line[h.con_line_length++] = uint8_t(c);
        echo[0] = uint8_t(c);
    } else {
        return;
    }
    put_bytes(m, echo, 1);
}

// ---- Requesters.

int hle_con_request(Machine *m, uint32_t window_ptr, uint32_t easy, uint32_t idcmp, uint32_t args) {
    Hle &h = hle(m);
    uint32_t flags = idcmp ? hle_r32(m, idcmp) : 0;
    if (window_ptr) {
        amiga_fatal(m, "EasyRequestArgs on a window's screen is not implemented (only the Workbench screen)");
        return 0;
    }
    if (h.req_open) {
        amiga_fatal(m, "EasyRequestArgs: a second requester is not implemented");
        return 0;
    }
    if (flags & ~IDCMP_DISKINSERTED) {
        amiga_fatal(m, "EasyRequestArgs: IDCMP flags 0x%08X are not implemented (only IDCMP_DISKINSERTED)", flags);
        return 0;
    }
    char title[64], body[512], gadget_text[256];
    if (uint32_t t = hle_r32(m, easy + ES_TITLE)) hle_name(m, t, title);
    else std::snprintf(title, sizeof title, "System Request");
    // The gadgets take the arguments the body left (a null argument array stays null).
    uint32_t rest = hle_fmt(m, hle_r32(m, easy + ES_TEXTFORMAT), args, body, sizeof body);
    // A failed format sets m->fatal, so the second one is skipped and the buffers are not used
    // afterwards.
    if (!m->fatal) hle_fmt(m, hle_r32(m, easy + ES_GADGETFORMAT), rest, gadget_text, sizeof gadget_text);
    if (m->fatal) return 0;
    char *lines[REQ_LINES], *gadgets[Hle::REQ_GADGETS];
    int line_count = split(body, '\n', lines, REQ_LINES);
    int gadget_count = split(gadget_text, '|', gadgets, Hle::REQ_GADGETS);
    if (line_count < 0 || gadget_count < 0) {
        amiga_fatal(m, "EasyRequestArgs: more than %d lines or %d gadgets is not implemented", REQ_LINES,
                    int(Hle::REQ_GADGETS));
        return 0;
    }

    int32_t gadgets_width = 8 * (gadget_count - 1), longest = 0;
    for (int i = 0; i < gadget_count; i++) {
        // 8 pixels a character and 8 on each side; draw_requester starts the label at left + 8.
        // Gadgets are at least 8 pixels apart, which the sum above begins with.
        h.req_gadget_width[i] = uint16_t(8 * std::strlen(gadgets[i]) + 16);
        gadgets_width += h.req_gadget_width[i];
    }
    for (int i = 0; i < line_count; i++) longest = std::max(longest, int32_t(8 * std::strlen(lines[i])));
    int32_t width = std::max(gadgets_width, longest) + 24;
    width = std::max(width, int32_t(8 * std::strlen(title) + 31));
    width = (width + 7) & ~7;
    const int32_t height = 8 * line_count + 52;
    // Only the width needs a check: 16 lines, the most split allows, make a height of 8 * 16 + 52
    // = 180.
    if (width > WB_WIDTH) {
        amiga_fatal(m, "EasyRequestArgs: a %d x %d requester does not fit the Workbench screen", width, height);
        return 0;
    }

    // Read before con_workbench, which loads the console's own View when it first opens the screen
    // and would hide which one the program had shown.
    h.req_previous_view = hle_r32(m, HLE_GFX_BASE + GB_ACTIVIEW);
    if (!con_workbench(m)) return 0;
    const uint32_t save_bytes = 2 * uint32_t(width / 8 * height);
    uint32_t save = hle_alloc(m, save_bytes, MEMF_PUBLIC, 0);
    if (!save) {
        amiga_fatal(m, "EasyRequestArgs: no memory for the requester");
        return 0;
    }
    if (!make_pointer(m)) {
        hle_free(m, save, save_bytes);
        return 0;
    }
    h.req_open = 1;
    h.req_answered = 0;
    h.req_width = uint16_t(width), h.req_height = uint16_t(height);
    h.req_save = save;
    h.req_idcmp = idcmp;
    h.req_idcmp_flags = flags;
    h.req_gadget_count = uint8_t(gadget_count);
    h.req_pressed = NO_GADGET;
    // Movement is measured from these counters, so the first vertical blank does not make the
    // pointer jump. A button already held now is not taken for a press, and its release answers
    // nothing.
    h.req_last_mouse_x = uint8_t(m->paula.mouse_x), h.req_last_mouse_y = uint8_t(m->paula.mouse_y);
    h.req_last_left = m->paula.mouse_left;
    con_view(m);
    hle_w16(m, DMACON, DMACON_SPRITES);
    // Must come before draw_requester, or the requester itself would be saved and put back later.
    background(m, true);
    draw_requester(m, title, lines, line_count, gadgets);
    con_pointer(m);

    char summary[512];
    int n = 0;
    for (int i = 0; i < line_count; i++)
        n += std::snprintf(summary + n, sizeof summary - size_t(n), "%s%s", i ? " / " : "", lines[i]);
    for (int i = 0; i < gadget_count && n < int(sizeof summary); i++)
        n += std::snprintf(summary + n, sizeof summary - size_t(n), "%s%s", i ? "|" : " [", gadgets[i]);
    amiga_logf(m, "intuition: EasyRequestArgs \"%s\": %s]", title, summary);
    return 1;
}

void hle_con_vblank(Machine *m) {
    Hle &h = hle(m);
    if (!waiting(h)) return;
    const Paula &p = m->paula;
    // The counters wrap at 256, and the signed 8-bit difference bridges that: from 250 to 4 is
    // +10. It holds as long as the mouse moves less than 128 counts between two calls.
    h.req_pointer_x = int16_t(clamp(h.req_pointer_x + int8_t(uint8_t(p.mouse_x - h.req_last_mouse_x)), 0, WB_WIDTH - 1));
    h.req_pointer_y = int16_t(clamp(h.req_pointer_y + int8_t(uint8_t(p.mouse_y - h.req_last_mouse_y)), 0, WB_HEIGHT - 1));
    h.req_last_mouse_x = uint8_t(p.mouse_x), h.req_last_mouse_y = uint8_t(p.mouse_y);
    if (p.mouse_left && !h.req_last_left) {
        h.req_pressed = uint8_t(gadget_under_pointer(h));
    } else if (!p.mouse_left && h.req_last_left) {
        // A click counts only when the button goes down and comes up on the same gadget, so
        // sliding off cancels it. Three gadgets answer 1, 2 and 0 from left to right.
        if (h.req_pressed != NO_GADGET && over_gadget(h, h.req_pressed))
            answer(m, h.req_pressed + 1 == h.req_gadget_count ? 0 : h.req_pressed + 1);
        h.req_pressed = NO_GADGET;
    }
    h.req_last_left = p.mouse_left;
    // When the click has just answered, waiting() is already false and this hides the pointer.
    con_pointer(m);
}

void hle_con_disk_inserted(Machine *m) {
    Hle &h = hle(m);
    // -1 tells this event from the gadgets, whose answers are 0 or more. A click that came first
    // keeps its answer.
    if (waiting(h) && h.req_idcmp_flags & IDCMP_DISKINSERTED) answer(m, -1);
}

int hle_con_request_park(Machine *m) {
    Hle &h = hle(m);
    if (!h.req_open) {
        amiga_fatal(m, "intuition: the requester entry (0x%06X) reached with no EasyRequestArgs open", HLE_REQUEST_PARK);
        return 0;
    }
    if (!h.req_answered) return 1;
    // The background returns while the saved copy and the size are still valid. The size freed
    // below must equal the one hle_con_request allocated, 3400 bytes for 200 x 68.
    background(m, false);
    h.req_open = 0;
    con_pointer(m);
    hle_free(m, h.req_save, 2u * (h.req_width / 8u) * h.req_height);
    h.req_save = 0;
    // If the console's View was already showing when the requester opened, there is nothing to
    // switch back to.
    if (h.req_previous_view != view_of(m)) hle_gfx_load_view(m, h.req_previous_view);
    // The caller's flags are replaced by the event that happened, and only when it was the disk
    // that answered.
    if (h.req_answer == -1 && h.req_idcmp) hle_w32(m, h.req_idcmp, IDCMP_DISKINSERTED);
    amiga_logf(m, "intuition: EasyRequestArgs answered %d", h.req_answer);
    m->cpu.d[0] = uint32_t(h.req_answer);
    hle_rts(m);
    return 0;
}

int hle_con_pointer(const Machine *m, int32_t *x, int32_t *y) {
    const Hle &h = m->hle;
    // While a requester waits, gives the hot spot in the display coordinates con_pointer uses;
    // otherwise x and y are left untouched.
    if (!waiting(h)) return 0;
    *x = h.req_pointer_x / 2 + 129;
    *y = h.req_pointer_y + 44;
    return 1;
}
