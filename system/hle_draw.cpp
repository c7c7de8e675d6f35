// hle_draw.cpp - graphics.library's drawing half: pens and draw modes, pixels, lines, fills, text
// with disk fonts, the bitmap-to-RastPort blit, user copper lists and clip regions.
//
// The host draws one pixel at a time straight into the planar bitmaps in Amiga memory; the
// blitter is not involved. A RastPort with a Layer draws into the screen's BitMap, offset by the
// layer's top-left corner, clipped to the layer's bounds and, when it has one, to the rectangles
// of its ClipRegion. There are no ClipRects, no hidden or backed-up parts and no SuperBitMaps.
#include "hle.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// RastPort fields beyond the shared ones; TextFont; Region and RegionRectangle; the UCopList's
// current CopList block and the CopIns that CMove and CWait fill.
constexpr uint32_t RP_AREAPTRN = 8, RP_ALGOSTYLE = 56, RP_TXHEIGHT = 58, RP_TXWIDTH = 60,
                   RP_TXBASELINE = 62, RP_TXSPACING = 64;
constexpr uint32_t TF_YSIZE = 20, TF_FLAGS = 23, TF_XSIZE = 24, TF_BASELINE = 26, TF_LOCHAR = 32,
                   TF_HICHAR = 33, TF_CHARDATA = 34, TF_MODULO = 38, TF_CHARLOC = 40,
                   TF_CHARSPACE = 44, TF_CHARKERN = 48;
constexpr uint8_t FPF_PROPORTIONAL = 0x20;
constexpr uint32_t RG_BOUNDS = 0, RG_RECTS = 8, RG_SIZE = 12;
constexpr uint32_t RR_NEXT = 0, RR_PREV = 4, RR_BOUNDS = 8, RR_SIZE = 16;
constexpr uint32_t UCL_COPLIST = 8, CL_COPPTR = 16, CL_COUNT = 28, CL_MAXCOUNT = 30;
constexpr uint32_t CI_OPCODE = 0, CI_FIRST = 2, CI_SECOND = 4, CI_SIZE = 6;
constexpr uint16_t COPPER_MOVE = 0, COPPER_WAIT = 1;

// RastPort.DrawMode: bit 0 JAM2 (JAM1 when clear), bit 1 COMPLEMENT, bit 2 INVERSVID.
constexpr uint8_t JAM2 = 1, COMPLEMENT = 2, INVERSVID = 4;

constexpr uint32_t BLTCLEAR_ROWS = 2, BLTCLEAR_FILL = 4;

// The most rectangles a clip region or a region operation may hold.
constexpr uint32_t MAX_RECTS = 64;

int32_t s16(uint32_t v) { return int16_t(uint16_t(v)); }
int32_t read_s16(Machine *m, uint32_t address) { return s16(hle_r16(m, address)); }
void set_d0(Machine *m, uint32_t v) { m->cpu.d[0] = v; }

// ---- Rectangles, inclusive on all sides.

struct Rect {
    int32_t min_x, min_y, max_x, max_y;
};

bool empty(const Rect &r) { return r.max_x < r.min_x || r.max_y < r.min_y; }

bool contains(const Rect &r, int32_t x, int32_t y) {
    return x >= r.min_x && x <= r.max_x && y >= r.min_y && y <= r.max_y;
}

Rect intersect(const Rect &a, const Rect &b) {
    return {std::max(a.min_x, b.min_x), std::max(a.min_y, b.min_y), std::min(a.max_x, b.max_x),
            std::min(a.max_y, b.max_y)};
}

Rect moved(const Rect &r, int32_t dx, int32_t dy) { return {r.min_x + dx, r.min_y + dy, r.max_x + dx, r.max_y + dy}; }

// A Rectangle (MinX, MinY, MaxX, MaxY as signed words) in Amiga memory.
Rect read_rect(Machine *m, uint32_t address) {
    return {read_s16(m, address), read_s16(m, address + 2), read_s16(m, address + 4), read_s16(m, address + 6)};
}

void write_rect(Machine *m, uint32_t address, const Rect &r) {
    hle_w16(m, address, uint32_t(r.min_x));
    hle_w16(m, address + 2, uint32_t(r.min_y));
    hle_w16(m, address + 4, uint32_t(r.max_x));
    hle_w16(m, address + 6, uint32_t(r.max_y));
}

// ---- Regions.

// A region's rectangles in its own coordinates (a RegionRectangle's bounds are relative to the
// region's top-left corner); -1 after stopping the machine for a region of too many.
int32_t region_rects(Machine *m, uint32_t region, Rect out[MAX_RECTS]) {
    const int32_t x = read_s16(m, region + RG_BOUNDS), y = read_s16(m, region + RG_BOUNDS + 2);
    uint32_t n = 0;
    for (uint32_t rr = hle_r32(m, region + RG_RECTS); rr; rr = hle_r32(m, rr + RR_NEXT)) {
        if (n == MAX_RECTS) {
            amiga_fatal(m, "graphics: a Region of more than %d rectangles", int(MAX_RECTS));
            return -1;
        }
        out[n++] = moved(read_rect(m, rr + RR_BOUNDS), x, y);
    }
    return int32_t(n);
}

// Frees a region's RegionRectangles and leaves it empty, with bounds 0.
void region_clear(Machine *m, uint32_t region) {
    uint32_t rr = hle_r32(m, region + RG_RECTS);
    for (uint32_t steps = 0; rr && hle_walk_on(m, steps, "the Region", region);) {
        const uint32_t next = hle_r32(m, rr + RR_NEXT); // the freed block is the allocator's
        hle_free(m, rr, RR_SIZE);
        rr = next;
    }
    write_rect(m, region + RG_BOUNDS, {0, 0, 0, 0});
    hle_w32(m, region + RG_RECTS, 0);
}

enum class RegionOp { And, Or, Clear };

// region := region AND, OR or minus the rectangle at `rectangle`. A rectangle of the region that
// overlaps the given one is cut into the parts outside it: above, below, then left and right
// within the shared rows.
void draw_region_op(Machine *m, uint32_t region, uint32_t rectangle, RegionOp op) {
    const Rect given = read_rect(m, rectangle);
    Rect old[MAX_RECTS];
    const int32_t count = region_rects(m, region, old);
    if (count < 0) return;
    Rect out[MAX_RECTS];
    uint32_t n = 0; // counts past the table's end, to be refused below
    auto add = [&](const Rect &r) {
        if (n < MAX_RECTS) out[n] = r;
        n++;
    };
    for (int32_t k = 0; k < count; k++) {
        const Rect &r = old[k], shared = intersect(r, given);
        if (op == RegionOp::And) {
            if (!empty(shared)) add(shared);
            continue;
        }
        if (empty(shared)) {
            add(r);
            continue;
        }
        if (r.min_y < shared.min_y) add({r.min_x, r.min_y, r.max_x, shared.min_y - 1});
        if (r.max_y > shared.max_y) add({r.min_x, shared.max_y + 1, r.max_x, r.max_y});
        if (r.min_x < shared.min_x) add({r.min_x, shared.min_y, shared.min_x - 1, shared.max_y});
        if (r.max_x > shared.max_x) add({shared.max_x + 1, shared.min_y, r.max_x, shared.max_y});
    }
    if (op == RegionOp::Or && !empty(given)) add(given);
    if (n > MAX_RECTS) {
        amiga_fatal(m, "graphics: a Region of more than %d rectangles", int(MAX_RECTS));
        return;
    }

    region_clear(m, region);
    if (!n) return;
    Rect bounds = out[0];
    for (uint32_t k = 1; k < n; k++)
        bounds = {std::min(bounds.min_x, out[k].min_x), std::min(bounds.min_y, out[k].min_y),
                  std::max(bounds.max_x, out[k].max_x), std::max(bounds.max_y, out[k].max_y)};
    write_rect(m, region + RG_BOUNDS, bounds);
    uint32_t link = region + RG_RECTS, prev = 0;
    for (uint32_t k = 0; k < n; k++) {
        const uint32_t rr = hle_alloc(m, RR_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
        if (!rr) {
            amiga_fatal(m, "graphics: no memory for a RegionRectangle");
            return;
        }
        hle_w32(m, link, rr);
        hle_w32(m, rr + RR_PREV, prev);
        write_rect(m, rr + RR_BOUNDS, moved(out[k], -bounds.min_x, -bounds.min_y));
        prev = rr;
        link = rr + RR_NEXT;
    }
}

// ---- The drawing context: where a RastPort's pixels go.

struct DrawContext {
    Machine *m;
    uint32_t planes[8];
    uint32_t bytes_per_row, depth;
    uint8_t mask, mode;
    int32_t offset_x, offset_y; // the layer's top-left corner in the bitmap
    Rect clip;                  // in bitmap coordinates
    bool clip_region;           // the layer has a ClipRegion, whose rectangles follow
    int32_t region_count;
    Rect region[MAX_RECTS]; // in layer coordinates
};

// False after stopping the machine for a RastPort it cannot draw into.
bool draw_open(Machine *m, uint32_t rp, DrawContext &c) {
    const uint32_t bm = hle_r32(m, rp + RP_BITMAP);
    if (!bm) {
        amiga_fatal(m, "graphics: a RastPort with no BitMap");
        return false;
    }
    c.m = m;
    c.bytes_per_row = hle_r16(m, bm + BM_BYTESPERROW);
    c.depth = std::min<uint32_t>(hle_r8(m, bm + BM_DEPTH), 8);
    for (uint32_t n = 0; n < c.depth; n++) c.planes[n] = hle_r32(m, bm + BM_PLANES + 4 * n);
    c.mask = hle_r8(m, rp + RP_MASK);
    c.mode = hle_r8(m, rp + RP_DRAWMODE);
    c.offset_x = c.offset_y = 0;
    c.clip = {0, 0, int32_t(8 * c.bytes_per_row) - 1, int32_t(hle_r16(m, bm + BM_ROWS)) - 1};
    c.clip_region = false;
    c.region_count = 0;
    const uint32_t layer = hle_r32(m, rp + RP_LAYER);
    if (!layer) return true;
    const Rect bounds = read_rect(m, layer + LAYER_BOUNDS);
    c.offset_x = bounds.min_x;
    c.offset_y = bounds.min_y;
    c.clip = intersect(c.clip, bounds);
    if (const uint32_t region = hle_r32(m, layer + LAYER_CLIPREGION)) {
        c.clip_region = true;
        c.region_count = region_rects(m, region, c.region);
    }
    return c.region_count >= 0;
}

// Whether a layer-relative point inside the clip rectangle also lies in the clip region.
bool in_region(const DrawContext &c, int32_t x, int32_t y) {
    if (!c.clip_region) return true;
    for (int32_t k = 0; k < c.region_count; k++)
        if (contains(c.region[k], x, y)) return true;
    return false;
}

bool visible(const DrawContext &c, int32_t x, int32_t y) {
    return contains(c.clip, x + c.offset_x, y + c.offset_y) && in_region(c, x, y);
}

uint32_t byte_at(uint32_t plane, uint32_t bytes_per_row, int32_t x, int32_t y) {
    return plane + uint32_t(y) * bytes_per_row + uint32_t(x >> 3);
}

uint8_t bit_of(int32_t x) { return uint8_t(0x80 >> (x & 7)); }

bool plane_bit(Machine *m, uint32_t plane, uint32_t bytes_per_row, int32_t x, int32_t y) {
    return hle_r8(m, byte_at(plane, bytes_per_row, x, y)) & bit_of(x);
}

void put_bit(Machine *m, uint32_t plane, uint32_t bytes_per_row, int32_t x, int32_t y, bool set) {
    const uint32_t at = byte_at(plane, bytes_per_row, x, y);
    const uint8_t old = hle_r8(m, at);
    hle_w8(m, at, set ? old | bit_of(x) : old & ~bit_of(x));
}

// The pen's bit n at bitmap position (x, y) in plane n; COMPLEMENT inverts it instead.
void draw_set_plane(const DrawContext &c, uint32_t n, int32_t x, int32_t y, uint32_t pen) {
    bool set = pen >> n & 1;
    if (c.mode & COMPLEMENT) set = !plane_bit(c.m, c.planes[n], c.bytes_per_row, x, y);
    put_bit(c.m, c.planes[n], c.bytes_per_row, x, y, set);
}

// The planes drawn into: those of the mask that the bitmap has; their count.
uint32_t drawn_planes(const DrawContext &c, uint32_t planes[8]) {
    uint32_t count = 0;
    for (uint32_t n = 0; n < c.depth; n++)
        if (c.mask >> n & 1) planes[count++] = n;
    return count;
}

// A layer-relative point in plane n, or in every drawn plane (n < 0), when it may be drawn;
// whether it was.
bool draw_point(const DrawContext &c, int32_t x, int32_t y, uint32_t pen, int32_t n = -1) {
    if (!visible(c, x, y)) return false;
    for (uint32_t k = 0; k < c.depth; k++)
        if (c.mask >> k & 1 && (n < 0 || uint32_t(n) == k)) draw_set_plane(c, k, x + c.offset_x, y + c.offset_y, pen);
    return true;
}

// Whether the drawn planes hold the bitmap rectangle `on` (already clipped) in RAM; if not, the
// machine has stopped naming `call`.
bool draw_check(const DrawContext &c, const char *call, const Rect &on) {
    if (empty(on)) return true;
    uint32_t planes[8];
    const uint32_t count = drawn_planes(c, planes);
    for (uint32_t k = 0; k < count; k++)
        if (!hle_check_rows(c.m, call, hle_plane_names[planes[k]], c.planes[planes[k]], c.bytes_per_row, on.min_y,
                            on.max_y, on.min_x >> 3, on.max_x >> 3))
            return false;
    return true;
}

// A fill of a layer-relative rectangle, done a row of one plane at a time: its part in the clip
// rectangle, and the planes drawn.
struct Fill {
    Rect on; // in bitmap coordinates
    uint32_t planes[8], count;
    uint64_t units() const { return empty(on) ? 0 : uint64_t(count) * uint32_t(on.max_y - on.min_y + 1); }
};

Fill draw_fill_of(const DrawContext &c, const Rect &r) {
    Fill f;
    f.on = intersect(moved(r, c.offset_x, c.offset_y), c.clip);
    f.count = drawn_planes(c, f.planes);
    return f;
}

// Unit i of a fill: one row of one plane; gives the bytes the row spans.
uint32_t draw_fill_unit(const DrawContext &c, const Fill &f, uint32_t pen, uint64_t i) {
    const uint32_t rows = uint32_t(f.on.max_y - f.on.min_y + 1), n = f.planes[i / rows];
    const int32_t y = f.on.min_y + int32_t(i % rows);
    for (int32_t x = f.on.min_x; x <= f.on.max_x; x++)
        if (in_region(c, x - c.offset_x, y - c.offset_y)) draw_set_plane(c, n, x, y, pen);
    return uint32_t((f.on.max_x >> 3) - (f.on.min_x >> 3) + 1);
}

// SetRast and RectFill: the fill's rows done so far are pushed while the call is parked.
int draw_fill_call(Machine *m, const char *call, const DrawContext &c, const Rect &r, uint32_t pen, uint32_t done) {
    const Fill f = draw_fill_of(c, r);
    if (!draw_check(c, call, f.on)) return 0;
    done = uint32_t(hle_work(m, done, f.units(), [&](uint64_t i) { return draw_fill_unit(c, f, pen, i); }));
    if (done == f.units()) return 0;
    hle_push32(m, done);
    return hle_resume_later(m);
}

// The refusal of INVERSVID by `call`; true when it stopped the machine.
bool refuse_inversvid(Machine *m, const char *call, uint8_t mode) {
    if (!(mode & INVERSVID)) return false;
    amiga_fatal(m, "graphics %s in draw mode 0x%02X (INVERSVID) is not implemented", call, mode);
    return true;
}

// ---- Text.

struct Glyph {
    uint32_t loc; // bit offset in the font's rows << 16 | width
    int32_t kern, space;
};

// The glyph of character `ch`; one outside LoChar..HiChar gets the font's extra glyph after them.
Glyph draw_glyph(Machine *m, uint32_t font, uint8_t ch) {
    const uint32_t lo = hle_r8(m, font + TF_LOCHAR), hi = hle_r8(m, font + TF_HICHAR);
    const uint32_t g = ch >= lo && ch <= hi ? ch - lo : hi - lo + 1;
    Glyph glyph{hle_r32(m, hle_r32(m, font + TF_CHARLOC) + 4 * g), 0, hle_r16(m, font + TF_XSIZE)};
    if (const uint32_t kern = hle_r32(m, font + TF_CHARKERN)) glyph.kern = read_s16(m, kern + 2 * g);
    const uint32_t space = hle_r32(m, font + TF_CHARSPACE);
    if (space && hle_r8(m, font + TF_FLAGS) & FPF_PROPORTIONAL) glyph.space = read_s16(m, space + 2 * g);
    return glyph;
}

// What Text advances the pen by for `count` characters at `string` (65535 advances of up to three
// times 32767 pixels each overflow 32 bits).
int64_t text_width(Machine *m, uint32_t rp, uint32_t font, uint32_t string, uint32_t count) {
    const int32_t spacing = read_s16(m, rp + RP_TXSPACING);
    int64_t width = 0;
    for (uint32_t i = 0; i < count; i++) {
        const Glyph g = draw_glyph(m, font, hle_r8(m, string + i));
        width += g.space + g.kern + spacing;
    }
    return width;
}

// A pen position far outside any bitmap, kept far outside within 32 bits.
int32_t bounded(int64_t x) { return int32_t(std::clamp<int64_t>(x, -0x40000000, 0x40000000)); }

// The RastPort's font; 0 after stopping the machine, as there is no ROM font to fall back on.
uint32_t text_font(Machine *m, uint32_t rp) {
    const uint32_t font = hle_r32(m, rp + RP_FONT);
    if (!font) amiga_fatal(m, "graphics Text with no font: Kickstart's ROM font (topaz) is not in this runtime");
    return font;
}

// ---- The LVOs.

int lvo_text_length(Machine *m) {
    const Cpu &c = m->cpu;
    const uint32_t font = text_font(m, c.a[1]);
    if (font) set_d0(m, uint16_t(text_width(m, c.a[1], font, c.a[0], c.d[0] & 0xFFFF)));
    return 0;
}

// A Text's characters are drawn a glyph row at a time: the rows of the font that fall in the clip
// rectangle are the same for every character.
struct TextRun {
    uint32_t font, string, data, modulo, fg;
    int32_t top, height, spacing;
    int64_t first_row, last_row; // of the glyphs, in the clip (none when first > last)
    uint64_t units_per_char() const { return first_row <= last_row ? uint64_t(last_row - first_row + 1) : 1; }
};

// Row `first_row + j` of a character's glyph, with its pen position before the kern: the glyph's
// points there that fall in the clip rectangle (no others are read), in the pen; its first row
// checks that all its rows' data lie in RAM. Gives the bytes of the planes the row spans.
uint32_t text_glyph_row(const DrawContext &c, const TextRun &t, const Glyph &g, int64_t x, uint64_t j) {
    Machine *m = c.m;
    const int64_t left = bounded(x + g.kern);
    const uint32_t first = g.loc >> 16, width = g.loc & 0xFFFF;
    const int64_t i0 = std::max<int64_t>(0, int64_t(c.clip.min_x) - c.offset_x - left);
    const int64_t i1 = std::min<int64_t>(int64_t(width) - 1, int64_t(c.clip.max_x) - c.offset_x - left);
    if (t.first_row > t.last_row || i0 > i1) return 1;
    if (!j && !hle_check_rows(m, "graphics Text", "the font's glyph data", t.data, t.modulo, t.first_row, t.last_row,
                              (first + i0) / 8, (first + i1) / 8))
        return 1;
    const int64_t r = t.first_row + int64_t(j);
    const uint32_t row = t.data + uint32_t(r) * t.modulo;
    for (int64_t i = i0; i <= i1; i++) {
        const uint32_t bit = first + uint32_t(i);
        if (hle_r8(m, row + bit / 8) & bit_of(int32_t(bit))) draw_point(c, int32_t(left + i), t.top + int32_t(r), t.fg);
    }
    return uint32_t(((i1 - i0) / 8 + 1) * c.depth);
}

// The JAM2 background's fill, then a glyph row at a time. While the call is parked it has pushed
// the pen position before the current character and the whole advance (as 64-bit values) and the
// units done (64 bits: 65535 characters of up to 65535 rows).
int lvo_text(Machine *m) {
    uint64_t done = 0;
    int64_t x = 0, advance = 0;
    if (hle_resumed(m)) {
        const uint32_t done_high = hle_pop32(m), done_low = hle_pop32(m);
        done = uint64_t(done_high) << 32 | done_low;
        const uint32_t x_high = hle_pop32(m), x_low = hle_pop32(m), a_high = hle_pop32(m), a_low = hle_pop32(m);
        x = int64_t(uint64_t(x_high) << 32 | x_low);
        advance = int64_t(uint64_t(a_high) << 32 | a_low);
    }
    const Cpu &cpu = m->cpu;
    const uint32_t rp = cpu.a[1], count = cpu.d[0] & 0xFFFF;
    const uint32_t font = text_font(m, rp);
    if (!font) return 0;
    if (const uint8_t style = hle_r8(m, rp + RP_ALGOSTYLE)) {
        amiga_fatal(m, "graphics Text with algorithmic style 0x%02X is not implemented", style);
        return 0;
    }
    if (const uint8_t mode = hle_r8(m, rp + RP_DRAWMODE); mode & INVERSVID) {
        amiga_fatal(m, "graphics Text in draw mode 0x%02X (INVERSVID) is not implemented", mode);
        return 0;
    }
    DrawContext c;
    if (!draw_open(m, rp, c)) return 0;
    const int64_t start = read_s16(m, rp + RP_CP_X);
    const int32_t top = read_s16(m, rp + RP_CP_Y) - hle_r16(m, font + TF_BASELINE), height = hle_r16(m, font + TF_YSIZE);
    const TextRun t{font,
                    cpu.a[0],
                    hle_r32(m, font + TF_CHARDATA),
                    hle_r16(m, font + TF_MODULO),
                    hle_r8(m, rp + RP_FGPEN),
                    top,
                    height,
                    read_s16(m, rp + RP_TXSPACING),
                    std::max<int64_t>(0, int64_t(c.clip.min_y) - c.offset_y - top),
                    std::min<int64_t>(height - 1, int64_t(c.clip.max_y) - c.offset_y - top)};
    if (!hle_resumed(m)) {
        x = start;
        advance = text_width(m, rp, font, t.string, count);
    }
    // The background is filled only where the text's rows are in the clip; the glyphs fall there.
    const Rect box{bounded(start), t.top, bounded(start + advance - 1), t.top + t.height - 1};
    const Fill background = draw_fill_of(c, (c.mode & (JAM2 | COMPLEMENT)) == JAM2 ? box : Rect{0, 0, -1, -1});
    const Rect rows = intersect(moved({c.clip.min_x, t.top, c.clip.max_x, t.top + t.height - 1}, 0, c.offset_y), c.clip);
    if (!draw_check(c, "graphics Text", rows)) return 0;
    const uint32_t bg = hle_r8(m, rp + RP_BGPEN);
    const uint64_t fills = background.units(), per_char = t.units_per_char(), total = fills + count * per_char;
    uint64_t glyph_char = ~uint64_t(0);
    Glyph g{};
    done = hle_work(m, done, total, [&](uint64_t i) {
        if (i < fills) return draw_fill_unit(c, background, bg, i);
        const uint64_t k = (i - fills) / per_char, j = (i - fills) % per_char;
        if (k != glyph_char) g = draw_glyph(m, font, hle_r8(m, t.string + uint32_t(k))), glyph_char = k;
        const uint32_t bytes = text_glyph_row(c, t, g, x, j);
        if (j == per_char - 1) x += g.kern + g.space + t.spacing;
        return bytes;
    });
    if (m->fatal) return 0;
    if (done < total) {
        hle_push32(m, uint32_t(uint64_t(advance)));
        hle_push32(m, uint32_t(uint64_t(advance) >> 32));
        hle_push32(m, uint32_t(uint64_t(x)));
        hle_push32(m, uint32_t(uint64_t(x) >> 32));
        hle_push32(m, uint32_t(done));
        hle_push32(m, uint32_t(done >> 32));
        return hle_resume_later(m);
    }
    hle_w16(m, rp + RP_CP_X, uint32_t(uint64_t(start + advance)));
    return 0;
}

int lvo_set_font(Machine *m) {
    const uint32_t rp = m->cpu.a[1], font = m->cpu.a[0];
    hle_w32(m, rp + RP_FONT, font);
    if (font) {
        hle_w16(m, rp + RP_TXHEIGHT, hle_r16(m, font + TF_YSIZE));
        hle_w16(m, rp + RP_TXWIDTH, hle_r16(m, font + TF_XSIZE));
        hle_w16(m, rp + RP_TXBASELINE, hle_r16(m, font + TF_BASELINE));
    }
    hle_w8(m, rp + RP_ALGOSTYLE, 0);
    return 0;
}

// The whole clip rectangle in the pen, in every plane: neither the mask nor the region applies.
int lvo_set_rast(Machine *m) {
    const uint32_t done = hle_resumed(m) ? hle_pop32(m) : 0;
    DrawContext c;
    if (!draw_open(m, m->cpu.a[1], c)) return 0;
    c.mask = 0xFF;
    c.mode = JAM2;
    c.clip_region = false;
    return draw_fill_call(m, "graphics SetRast", c, moved(c.clip, -c.offset_x, -c.offset_y), m->cpu.d[0] & 0xFF, done);
}

int lvo_move(Machine *m) {
    hle_w16(m, m->cpu.a[1] + RP_CP_X, m->cpu.d[0]);
    hle_w16(m, m->cpu.a[1] + RP_CP_Y, m->cpu.d[1]);
    return 0;
}

// A Bresenham line from the pen position to (x, y), both ends drawn, one plane at a time; the
// planes done are pushed while the call is parked.
int lvo_draw(Machine *m) {
    const uint32_t done = hle_resumed(m) ? hle_pop32(m) : 0;
    const uint32_t rp = m->cpu.a[1];
    const int32_t x1 = s16(m->cpu.d[0]), y1 = s16(m->cpu.d[1]);
    if (const uint16_t pattern = hle_r16(m, rp + RP_LINEPTRN); pattern != 0xFFFF) {
        amiga_fatal(m, "graphics Draw with a line pattern (0x%04X) is not implemented", pattern);
        return 0;
    }
    if (refuse_inversvid(m, "Draw", hle_r8(m, rp + RP_DRAWMODE))) return 0;
    DrawContext c;
    if (!draw_open(m, rp, c)) return 0;
    const uint32_t pen = hle_r8(m, rp + RP_FGPEN);
    const int32_t x0 = read_s16(m, rp + RP_CP_X), y0 = read_s16(m, rp + RP_CP_Y);
    const Rect box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    if (!draw_check(c, "graphics Draw", intersect(moved(box, c.offset_x, c.offset_y), c.clip))) return 0;
    uint32_t planes[8];
    const uint32_t count = drawn_planes(c, planes);
    const uint32_t now = uint32_t(hle_work(m, done, count, [&](uint64_t k) {
        int32_t x = x0, y = y0;
        const int32_t dx = std::abs(x1 - x), dy = std::abs(y1 - y), sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
        for (int32_t err = dx - dy;;) {
            draw_point(c, x, y, pen, int32_t(planes[k]));
            if (x == x1 && y == y1) break;
            const int32_t e2 = 2 * err;
            if (e2 > -dy) {
                err -= dy;
                x += sx;
            }
            if (e2 < dx) {
                err += dx;
                y += sy;
            }
        }
        return uint32_t(std::max(dx, dy) + 1); // a byte of the plane a point
    }));
    if (now < count) {
        hle_push32(m, now);
        return hle_resume_later(m);
    }
    hle_w16(m, rp + RP_CP_X, uint32_t(x1));
    hle_w16(m, rp + RP_CP_Y, uint32_t(y1));
    return 0;
}

int lvo_blt_clear(Machine *m) {
    const uint32_t memory = m->cpu.a[1], count = m->cpu.d[0], flags = m->cpu.d[1];
    if (flags & BLTCLEAR_FILL) {
        amiga_fatal(m, "BltClear with a fill value (V36) is not implemented");
        return 0;
    }
    const uint32_t bytes = flags & BLTCLEAR_ROWS ? (count >> 16) * (count & 0xFFFF) : count;
    if (!bytes || !hle_check_ram(m, "graphics BltClear", "the memory", memory, bytes)) return 0;
    // The scan line's share at a time; A1, D0 and D1 (scratch) carry a plain count of what is left.
    const uint32_t n = hle_work_bytes(m, bytes);
    std::memset(mem_ram_span(m, memory, n), 0, n);
    m->cpu.a[1] += n, m->cpu.d[0] = bytes - n, m->cpu.d[1] &= ~BLTCLEAR_ROWS;
    return n < bytes ? hle_resume_later(m) : 0;
}

int lvo_rect_fill(Machine *m) {
    const uint32_t done = hle_resumed(m) ? hle_pop32(m) : 0;
    const Cpu &cpu = m->cpu;
    const uint32_t rp = cpu.a[1];
    if (hle_r32(m, rp + RP_AREAPTRN)) {
        amiga_fatal(m, "graphics RectFill with an area pattern is not implemented");
        return 0;
    }
    if (refuse_inversvid(m, "RectFill", hle_r8(m, rp + RP_DRAWMODE))) return 0;
    DrawContext c;
    if (!draw_open(m, rp, c)) return 0;
    return draw_fill_call(m, "graphics RectFill", c, {s16(cpu.d[0]), s16(cpu.d[1]), s16(cpu.d[2]), s16(cpu.d[3])},
                          hle_r8(m, rp + RP_FGPEN), done);
}

int lvo_read_pixel(Machine *m) {
    const int32_t x = s16(m->cpu.d[0]), y = s16(m->cpu.d[1]);
    DrawContext c;
    if (!draw_open(m, m->cpu.a[1], c)) return 0;
    if (!visible(c, x, y)) {
        set_d0(m, 0xFFFFFFFF);
        return 0;
    }
    const int32_t bx = x + c.offset_x, by = y + c.offset_y;
    uint32_t pen = 0;
    for (uint32_t n = 0; n < c.depth; n++) {
        if (!hle_check_rows(m, "graphics ReadPixel", hle_plane_names[n], c.planes[n], c.bytes_per_row, by, by, bx >> 3,
                            bx >> 3))
            return 0;
        if (plane_bit(m, c.planes[n], c.bytes_per_row, bx, by)) pen |= 1u << n;
    }
    set_d0(m, pen);
    return 0;
}

int lvo_write_pixel(Machine *m) {
    const uint32_t rp = m->cpu.a[1];
    if (refuse_inversvid(m, "WritePixel", hle_r8(m, rp + RP_DRAWMODE))) return 0;
    DrawContext c;
    if (!draw_open(m, rp, c)) return 0;
    const int32_t x = s16(m->cpu.d[0]), y = s16(m->cpu.d[1]);
    if (visible(c, x, y) &&
        !draw_check(c, "graphics WritePixel", moved({x, y, x, y}, c.offset_x, c.offset_y)))
        return 0;
    const bool drawn = draw_point(c, x, y, hle_r8(m, rp + RP_FGPEN));
    set_d0(m, drawn ? 0 : 0xFFFFFFFF);
    return 0;
}

int lvo_set_apen(Machine *m) {
    hle_w8(m, m->cpu.a[1] + RP_FGPEN, m->cpu.d[0] & 0xFF);
    return 0;
}

int lvo_set_bpen(Machine *m) {
    hle_w8(m, m->cpu.a[1] + RP_BGPEN, m->cpu.d[0] & 0xFF);
    return 0;
}

int lvo_set_drmd(Machine *m) {
    hle_w8(m, m->cpu.a[1] + RP_DRAWMODE, m->cpu.d[0] & 0xFF);
    return 0;
}

// The UCopList's current block; the instruction at its CopPtr is the one CMove and CWait fill.
uint32_t ucop_block(Machine *m) { return hle_r32(m, m->cpu.a[1] + UCL_COPLIST); }

void ucop_fill(Machine *m, uint16_t opcode) {
    const uint32_t ins = hle_r32(m, ucop_block(m) + CL_COPPTR);
    hle_w16(m, ins + CI_OPCODE, opcode);
    hle_w16(m, ins + CI_FIRST, m->cpu.d[0]);
    hle_w16(m, ins + CI_SECOND, m->cpu.d[1]);
}

// The next instruction; a full block would need another one chained on, which is not built.
int lvo_cbump(Machine *m) {
    const uint32_t cl = ucop_block(m), count = hle_r16(m, cl + CL_COUNT), max = hle_r16(m, cl + CL_MAXCOUNT);
    if (count + 1 >= max) {
        amiga_fatal(m, "CBump past a CopList block's MaxCount (%u) is not implemented", max);
        return 0;
    }
    hle_w16(m, cl + CL_COUNT, count + 1);
    hle_w32(m, cl + CL_COPPTR, hle_r32(m, cl + CL_COPPTR) + CI_SIZE);
    return 0;
}

int lvo_cmove(Machine *m) {
    ucop_fill(m, COPPER_MOVE);
    return 0;
}

int lvo_cwait(Machine *m) {
    ucop_fill(m, COPPER_WAIT);
    return 0;
}

int lvo_and_rect_region(Machine *m) {
    draw_region_op(m, m->cpu.a[0], m->cpu.a[1], RegionOp::And);
    return 0;
}

int lvo_or_rect_region(Machine *m) {
    draw_region_op(m, m->cpu.a[0], m->cpu.a[1], RegionOp::Or);
    set_d0(m, 1);
    return 0;
}

int lvo_new_region(Machine *m) {
    set_d0(m, hle_alloc(m, RG_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0));
    return 0;
}

int lvo_clear_rect_region(Machine *m) {
    draw_region_op(m, m->cpu.a[0], m->cpu.a[1], RegionOp::Clear);
    set_d0(m, 1);
    return 0;
}

int lvo_clear_region(Machine *m) {
    region_clear(m, m->cpu.a[0]);
    return 0;
}

int lvo_dispose_region(Machine *m) {
    region_clear(m, m->cpu.a[0]);
    hle_free(m, m->cpu.a[0], RG_SIZE);
    return 0;
}

// The new destination bit from source s and old destination d: minterm bits 7-4 select s AND d,
// s AND NOT d, NOT s AND d, NOT s AND NOT d.
bool minterm_bit(uint8_t minterm, bool s, bool d) {
    return minterm >> (4 + 2 * s + d) & 1;
}

// Every drawable point of the destination rectangle, in the planes of the mask, a row of a plane
// at a time (the rows done are pushed while the call is parked). When the source plane lies before
// the destination in the same layout, points go backwards so that a region moved onto itself is
// read before it is overwritten.
int lvo_blt_bitmap_rastport(Machine *m) {
    const uint32_t done = hle_resumed(m) ? hle_pop32(m) : 0;
    const Cpu &cpu = m->cpu;
    const uint32_t src = cpu.a[0], rp = cpu.a[1];
    const int32_t src_x = s16(cpu.d[0]), src_y = s16(cpu.d[1]), dst_x = s16(cpu.d[2]), dst_y = s16(cpu.d[3]),
                  width = s16(cpu.d[4]), height = s16(cpu.d[5]);
    const uint8_t minterm = uint8_t(cpu.d[6]);
    if (width < 1 || height < 1) {
        set_d0(m, 1);
        return 0;
    }
    DrawContext c;
    if (!draw_open(m, rp, c)) return 0;
    const uint32_t src_bpr = hle_r16(m, src + BM_BYTESPERROW), src_depth = hle_r8(m, src + BM_DEPTH);
    // The destination's corner in the bitmap, and the offsets (i, j) from it that are inside the clip.
    const int32_t left = dst_x + c.offset_x, top = dst_y + c.offset_y;
    const Rect on = moved(intersect({left, top, left + width - 1, top + height - 1}, c.clip), -left, -top);
    if (empty(on)) {
        set_d0(m, 1);
        return 0;
    }
    if (!draw_check(c, "graphics BltBitMapRastPort", moved(on, left, top))) return 0;
    uint32_t planes[8];
    const uint32_t count = drawn_planes(c, planes);
    for (uint32_t k = 0; k < count; k++) {
        const uint32_t n = planes[k];
        if (n < src_depth &&
            !hle_check_rows(m, "graphics BltBitMapRastPort", hle_plane_names[n], hle_r32(m, src + BM_PLANES + 4 * n),
                            src_bpr, int64_t(src_y) + on.min_y, int64_t(src_y) + on.max_y,
                            (int64_t(src_x) + on.min_x) >> 3, (int64_t(src_x) + on.max_x) >> 3))
            return 0;
    }
    const uint32_t rows = uint32_t(on.max_y - on.min_y + 1);
    const uint32_t now = uint32_t(hle_work(m, done, uint64_t(count) * rows, [&](uint64_t u) {
        const uint32_t n = planes[u / rows], row = uint32_t(u % rows);
        const uint32_t source = n < src_depth ? hle_r32(m, src + BM_PLANES + 4 * n) : 0, plane = c.planes[n];
        const int64_t from = 8 * (int64_t(source) + int64_t(src_y) * src_bpr) + src_x;
        const int64_t to = 8 * (int64_t(plane) + int64_t(top) * c.bytes_per_row) + left;
        const bool backwards = n < src_depth && src_bpr == c.bytes_per_row && from < to;
        const int32_t j = backwards ? on.max_y - int32_t(row) : on.min_y + int32_t(row);
        for (int32_t col = 0; col <= on.max_x - on.min_x; col++) {
            const int32_t i = backwards ? on.max_x - col : on.min_x + col;
            if (!in_region(c, dst_x + i, dst_y + j)) continue;
            const bool s = n < src_depth && plane_bit(m, source, src_bpr, src_x + i, src_y + j);
            const bool d = plane_bit(m, plane, c.bytes_per_row, left + i, top + j);
            put_bit(m, plane, c.bytes_per_row, left + i, top + j, minterm_bit(minterm, s, d));
        }
        return uint32_t(((left + on.max_x) >> 3) - ((left + on.min_x) >> 3) + 1);
    }));
    if (now < uint64_t(count) * rows) {
        hle_push32(m, now);
        return hle_resume_later(m);
    }
    set_d0(m, 1);
    return 0;
}

struct LvoEntry {
    uint16_t offset;
    int (*fn)(Machine *);
};
constexpr LvoEntry draw_lvo_list[] = {
    {54, lvo_text_length}, {60, lvo_text}, {66, lvo_set_font}, {234, lvo_set_rast}, {240, lvo_move},
    {246, lvo_draw}, {300, lvo_blt_clear}, {306, lvo_rect_fill}, {318, lvo_read_pixel},
    {324, lvo_write_pixel}, {342, lvo_set_apen}, {348, lvo_set_bpen}, {354, lvo_set_drmd},
    {366, lvo_cbump}, {372, lvo_cmove}, {378, lvo_cwait}, {504, lvo_and_rect_region},
    {510, lvo_or_rect_region}, {516, lvo_new_region}, {522, lvo_clear_rect_region},
    {528, lvo_clear_region}, {534, lvo_dispose_region}, {606, lvo_blt_bitmap_rastport},
};

constexpr auto draw_lvos = [] {
    std::array<int (*)(Machine *), 606 / 6 + 1> table{};
    for (const LvoEntry &e : draw_lvo_list) table[e.offset / 6] = e.fn;
    return table;
}();

} // namespace

int hle_draw_call(Machine *m, uint32_t offset) {
    if (offset % 6 == 0 && offset / 6 < draw_lvos.size() && draw_lvos[offset / 6]) return draw_lvos[offset / 6](m);
    return -1;
}
