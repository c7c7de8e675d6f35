// denise.cpp - Denise: the AGA display and the eight hardware sprites.
//
// Every line is drawn lazily into a line buffer, up to the beam position of each register write
// (the CPU's beam position or the copper's own), so a change shows from its exact lores pixel; at
// the end of the line the buffer is copied into the frame. A line's bitplane data is fetched all
// at once, when drawing first reaches the fetch start. Horizontal positions are lores pixels
// (half colour clocks) unless they are named colour clocks.
#include <bit>
#include <cstring>

#include "amiga.h"
#include "game.h"
#include "hle.h"

namespace {

constexpr uint16_t DMA_ENABLE = 0x0200, DMA_BITPLANES = 0x0100, DMA_SPRITES = 0x0020;

constexpr uint16_t BPLCON0_HIRES = 0x8000, BPLCON0_HAM = 0x0800, BPLCON0_DPF = 0x0400,
                   BPLCON0_SHRES = 0x0040, BPLCON0_BPU3 = 0x0010, BPLCON0_LACE = 0x0004,
                   BPLCON0_ECSENA = 0x0001;
constexpr uint16_t BPLCON2_KILLEHB = 0x0200, BPLCON2_RDRAM = 0x0100;
constexpr uint16_t BPLCON3_LOCT = 0x0200, BPLCON3_BRDRBLNK = 0x0020, BPLCON3_BRDSPRT = 0x0002;
constexpr uint16_t SPRCTL_ATTACH = 0x0080;

constexpr uint32_t FIRST_DRAWN = 120;     // lores positions below are never drawn
constexpr uint32_t FIRST_FRAME_LINE = 25; // the frame's first row pair; sprite DMA starts here
constexpr uint32_t LAST_COLOUR_CLOCK = 227;

bool dma_on(const Machine *m, uint16_t channel) {
    uint16_t need = DMA_ENABLE | channel;
    return (m->paula.dmacon & need) == need;
}

// The bitplane fetch by resolution (lores, hires) and FMODE bits 1-0: colour clocks per fetch
// unit, words per plane and unit, and the width shift (16, 32 or 64 bits).
struct FetchMode {
    int32_t unit, wpu, shift;
};
constexpr FetchMode denise_fetch_modes[2][4] = {
    {{8, 1, 0}, {16, 2, 1}, {16, 2, 1}, {32, 4, 2}},
    {{8, 2, 0}, {8, 2, 1}, {8, 2, 1}, {16, 4, 2}},
};

// Byte b's bits spread one to a byte, as eight pixels in memory order (leftmost, bit 7, first).
struct SpreadTable {
    uint64_t bytes[256];
};
constexpr SpreadTable make_spread_table() {
    SpreadTable t{};
    for (int b = 0; b < 256; b++)
        for (int j = 0; j < 8; j++) {
            const int byte = std::endian::native == std::endian::little ? j : 7 - j;
            t.bytes[b] |= uint64_t(b >> (7 - j) & 1) << (8 * byte);
        }
    return t;
}
constexpr SpreadTable denise_spread = make_spread_table();

// Sprite width shift by FMODE bits 3-2: 16, 32, 32, 64 pixels.
constexpr int denise_sprite_shifts[4] = {0, 1, 1, 2};

bool hires(const Denise &d) { return d.bplcon0 & BPLCON0_HIRES; }
const FetchMode &fetch_mode(const Denise &d) { return denise_fetch_modes[hires(d)][d.fmode & 3]; }
// High resolution with the 16-bit fetch width, which carries at most four planes.
bool narrow_hires(const Denise &d) { return hires(d) && !(d.fmode & 3); }
int sprite_shift(const Denise &d) { return denise_sprite_shifts[d.fmode >> 2 & 3]; }

int plane_count(const Denise &d) {
    int bits = d.bplcon0 >> 12 & 7;
    if (d.bplcon0 & BPLCON0_BPU3) return bits || narrow_hires(d) ? 0 : 8;
    return narrow_hires(d) && bits > 4 ? 0 : bits;
}

int32_t fetch_start(const Denise &d) {
    return narrow_hires(d) ? (d.ddfstrt + 7) & 0xF8 : d.ddfstrt & 0xFC;
}
int32_t fetch_stop(const Denise &d) { return d.ddfstop & 0xFC; }

struct Window {
    int32_t hstart, hstop, vstart, vstop;
};

Window display_window(const Denise &d) {
    if (d.diwhigh_valid)
        return {(d.diwstrt & 0xFF) | (d.diwhigh >> 5 & 1) << 8, (d.diwstop & 0xFF) | (d.diwhigh >> 13 & 1) << 8,
                d.diwstrt >> 8 | (d.diwhigh & 7) << 8, d.diwstop >> 8 | (d.diwhigh >> 8 & 7) << 8};
    return {d.diwstrt & 0xFF, 0x100 + (d.diwstop & 0xFF), d.diwstrt >> 8,
            (d.diwstop >> 8) + (d.diwstop & 0x8000 ? 0 : 0x100)};
}

bool line_in_window(const Denise &d) {
    Window w = display_window(d);
    return int32_t(d.line) >= w.vstart && int32_t(d.line) < w.vstop;
}

void check_alignment(Machine *m, uint32_t key, const char *what, uint32_t pt, int bytes) {
    if (pt & uint32_t(bytes - 1))
        amiga_log_once(m, key, "%s pointer 0x%06X is not aligned to its %d-byte fetch: read as consecutive words",
                       what, pt, bytes);
}

void set_pointer_word(uint32_t &pt, bool low, uint16_t v) {
    pt = low ? (pt & 0x1F0000) | (v & 0xFFFE) : (pt & 0xFFFF) | uint32_t(v & 0x1F) << 16;
}

// ---- Bitplanes

void fetch_line(Machine *m) {
    Denise &d = m->denise;
    d.fetch_state = -1;
    if (d.bplcon0 & (BPLCON0_HAM | BPLCON0_DPF))
        amiga_log_once(m, 0x80000000 | (d.bplcon0 & (BPLCON0_HAM | BPLCON0_DPF)),
                       "BPLCON0 0x%04X: HAM and dual playfield render as a single playfield", d.bplcon0);
    if (d.bplcon0 & BPLCON0_SHRES) {
        amiga_log_once(m, 0x91000000, "BPLCON0 0x%04X: super-hires bitplanes are not drawn", d.bplcon0);
        return;
    }
    const int planes = plane_count(d);
    const int32_t start = fetch_start(d), stop = fetch_stop(d);
    if (!dma_on(m, DMA_BITPLANES) || !planes || !line_in_window(d) || stop < start) return;
    const FetchMode &f = fetch_mode(d);
    int32_t words = f.wpu * ((stop - start + f.unit - 1) / f.unit + 1);
    if (words > 64) words = 64;
    for (int k = 0; k < planes; k++) {
        check_alignment(m, 0x92000000, "bitplane", d.bplpt[k], 2 << f.shift);
        for (int32_t i = 0; i < words; i++) d.plane_data[k][i] = mem_chip16(m, d.bplpt[k] + 2 * uint32_t(i));
        d.bplpt[k] = (d.bplpt[k] + 2 * uint32_t(words)) & 0x1FFFFE;
    }
    for (int k = planes; k < 8; k++) std::memset(d.plane_data[k], 0, 2 * size_t(words));
    // The line's pixels as colour indices, plane k in bit k, drawn from by both delays: eight
    // pixels at a time, from the same byte of every plane.
    for (int32_t i = 0; i < 2 * words; i++) {
        uint64_t eight = 0;
        for (int k = 0; k < planes; k++)
            eight |= denise_spread.bytes[uint8_t(d.plane_data[k][i >> 1] >> (i & 1 ? 0 : 8))] << k;
        std::memcpy(d.fetched_pixels + 8 * i, &eight, 8);
    }
    d.fetch_words = uint32_t(words);
    d.modulo_at = start + 8 + (words / f.wpu - 1) * f.unit;
    d.first_pixel = narrow_hires(d) ? 2 * (d.ddfstrt & 0xFC) + 9 : 2 * start + 17;
    d.fetch_align = 2 * (((d.ddfstrt & 0xFC) - 0x18) & (((hires(d) ? 4 : 8) << f.shift) - 1));
    d.fetch_state = 1;
}

void add_modulos(Denise &d) {
    const int planes = plane_count(d);
    for (int k = 0; k < planes; k++)
        d.bplpt[k] = (d.bplpt[k] + uint32_t(int32_t(k & 1 ? d.bpl2mod : d.bpl1mod))) & 0x1FFFFE;
    d.modulo_at = -1;
}

// What the playfield pixels of a stretch depend on, decided once per stretch.
struct Playfield {
    uint8_t mask[2]; // the index bits of the odd and the even planes shown; 0 for none
    bool hires;
    int lookups;     // 1 when both delays are equal and mask[0] holds every plane shown, else 2
    int32_t first_pixel;
    int32_t delay[2]; // odd planes (1, 3, 5, 7), even planes, in lores pixels
    uint32_t bits;    // fetched pixels per plane
};

Playfield playfield_setup(const Denise &d) {
    Playfield p;
    const uint8_t shown = d.fetch_state == 1 ? uint8_t((1u << plane_count(d)) - 1) : 0;
    p.mask[0] = shown & 0x55;
    p.mask[1] = shown & 0xAA;
    p.hires = hires(d);
    p.first_pixel = d.first_pixel;
    p.bits = 16 * d.fetch_words;
    // AGA delays: 4 bits plus 2 high bits per playfield; the sub-pixel bits are not drawn.
    const int32_t field = (p.hires ? 8 : 16) << fetch_mode(d).shift;
    const int32_t odd = (d.bplcon1 & 0xF) | (d.bplcon1 >> 10 & 3) << 4;
    const int32_t even = (d.bplcon1 >> 4 & 0xF) | (d.bplcon1 >> 14 & 3) << 4;
    p.delay[0] = (odd - d.fetch_align) & (field - 1);
    p.delay[1] = (even - d.fetch_align) & (field - 1);
    p.lookups = p.delay[0] == p.delay[1] ? 1 : 2;
    if (p.lookups == 1) p.mask[0] |= p.mask[1];
    return p;
}

// LOOKUPS and HIRES are p.lookups and p.hires, fixed for the loops that draw a stretch.
template <int LOOKUPS, bool HIRES>
inline int playfield_index(const Denise &d, const Playfield &p, int32_t x, int half) {
    int n = 0;
    for (int parity = 0; parity < LOOKUPS; parity++) {
        int32_t i = x - p.first_pixel - p.delay[parity];
        if (HIRES) i = 2 * i + half;
        if (uint32_t(i) < p.bits) n |= d.fetched_pixels[i] & p.mask[parity];
    }
    return n;
}

int playfield_index(const Denise &d, const Playfield &p, int32_t x, int half) {
    if (p.lookups == 1)
        return p.hires ? playfield_index<1, true>(d, p, x, half) : playfield_index<1, false>(d, p, x, half);
    return p.hires ? playfield_index<2, true>(d, p, x, half) : playfield_index<2, false>(d, p, x, half);
}

struct Colours {
    int bplam;       // BPLCON4's bitplane XOR
    bool half_brite; // extra half-brite is in force
};

Colours colours_setup(const Denise &d) {
    bool ehb = (d.bplcon0 & 0x7000) == 0x6000 && !(d.bplcon0 & (BPLCON0_BPU3 | BPLCON0_HAM | BPLCON0_DPF)) &&
               !(d.bplcon2 & BPLCON2_KILLEHB) && (!hires(d) || (d.fmode & 3));
    return {d.bplcon4 >> 8, ehb};
}

inline uint32_t playfield_colour(const Denise &d, const Colours &c, int n) {
    const int m = n ^ c.bplam;
    if ((m & 0x20) && c.half_brite) return d.palette[m & 0x1F] >> 1 & 0x7F7F7F;
    return d.palette[m];
}

void palette_write(Denise &d, uint32_t n, uint16_t v) {
    if (d.bplcon2 & BPLCON2_RDRAM) return;
    uint32_t &entry = d.palette[32 * (d.bplcon3 >> 13) + n];
    const uint32_t nibbles = uint32_t(v & 0xF00) << 8 | uint32_t(v & 0xF0) << 4 | (v & 0xF);
    entry = d.bplcon3 & BPLCON3_LOCT ? (entry & 0xF0F0F0) | nibbles : nibbles * 17;
}

// ---- Sprites

int sprite_resolution(const Denise &d) {
    const int spres = d.bplcon3 >> 6 & 3;
    return spres ? spres - 1 : d.bplcon0 >> 6 & 1;
}

// A sprite's first pixel, in sprite pixels of resolution r.
int32_t sprite_start(uint16_t pos, uint16_t ctl, int r) {
    return ((((pos & 0xFF) << 1) | (ctl & 1)) + 1) << r | (ctl >> 3 & 3) >> (2 - r);
}

// The 2-bit pixel of a sprite at sample position s.
inline int sprite_bits(const Sprite &sp, int32_t s, int r, int width) {
    const uint32_t o = uint32_t(s - sprite_start(sp.pos, sp.ctl, r));
    if (o >= uint32_t(width)) return 0;
    const int bit = width - 1 - int(o);
    return int(sp.datb >> bit & 1) << 1 | int(sp.data >> bit & 1);
}

void sprite_decode(Sprite &sp) {
    sp.vstart = uint32_t(sp.pos >> 8 | (sp.ctl >> 2 & 1) << 8 | (sp.ctl >> 6 & 1) << 9);
    sp.vstop = uint32_t(sp.ctl >> 8 | (sp.ctl >> 1 & 1) << 8 | (sp.ctl >> 5 & 1) << 9);
}

// `words` chip words from pt, the first in the highest bits.
uint64_t sprite_words(const Machine *m, uint32_t pt, int words) {
    uint64_t v = 0;
    for (int i = 0; i < words; i++) v = v << 16 | mem_chip16(m, pt + 2 * uint32_t(i));
    return v;
}

void sprite_row(Machine *m, Sprite &sp, int words) {
    check_alignment(m, 0x96000000, "sprite", sp.pt, 2 * words);
    sp.data = sprite_words(m, sp.pt, words);
    sp.datb = sprite_words(m, sp.pt + 2 * uint32_t(words), words);
    sp.armed = 1;
    sp.pt = (sp.pt + 4 * uint32_t(words)) & 0x1FFFFE;
}

// A SPRxDATA or SPRxDATB word as an image row of the current width.
uint64_t sprite_register_row(Machine *m, uint16_t v) {
    const int shift = sprite_shift(m->denise);
    if (shift == 2)
        amiga_log_once(m, 0x95000000, "sprite data write with 64-bit sprites: the word is repeated across the image");
    uint64_t row = v;
    for (int i = 1; i < 1 << shift; i++) row = row << 16 | v;
    return row;
}

// A new position or control word: the DMA waits for the (new) start line.
void sprite_placed(Sprite &sp) {
    sprite_decode(sp);
    if (sp.dma == SPRITE_IDLE || sp.dma == SPRITE_WAIT) sp.dma = SPRITE_WAIT;
}

void sprite_write(Machine *m, Sprite &sp, uint32_t reg, uint16_t v) {
    switch (reg) {
    case 0: // SPRxPOS
        sp.pos = v;
        sprite_placed(sp);
        return;
    case 2: // SPRxCTL
        sp.ctl = v;
        sp.armed = 0;
        sprite_placed(sp);
        return;
    case 4: // SPRxDATA
        sp.data = sprite_register_row(m, v);
        sp.armed = 1;
        return;
    default: // SPRxDATB
        sp.datb = sprite_register_row(m, v);
        return;
    }
}

void sprite_dma(Machine *m, uint32_t line) {
    Denise &d = m->denise;
    if (!dma_on(m, DMA_SPRITES) || line < FIRST_FRAME_LINE) return;
    const int words = 1 << sprite_shift(d);
    if (line == FIRST_FRAME_LINE) {
        if (game_def.pointer_sprites) d.pointer_pt = d.sprites[__builtin_ctz(game_def.pointer_sprites)].pt;
        for (int n = 0; n < 8; n++) {
            d.sprites[n].dma = SPRITE_CONTROL;
            denise_sprite_control(m, n, words);
        }
        return;
    }
    for (int n = 0; n < 8; n++) {
        Sprite &sp = d.sprites[n];
        switch (sp.dma) {
        case SPRITE_CONTROL: denise_sprite_control(m, n, words); break;
        case SPRITE_WAIT:
            if (line != sp.vstart) break;
            sp.dma = SPRITE_SHOW;
            [[fallthrough]];
        case SPRITE_SHOW:
            if (line != sp.vstop) {
                sprite_row(m, sp, words);
                break;
            }
            denise_sprite_control(m, n, words);
            if (sp.dma == SPRITE_WAIT && line == sp.vstart) { // the next sprite starts at once
                sp.dma = SPRITE_SHOW;
                sprite_row(m, sp, words);
            }
            break;
        default: break;
        }
    }
}

// The lores positions [*lo, *hi) outside which no armed sprite has a pixel.
void sprite_span(const Denise &d, int r, int32_t *lo, int32_t *hi) {
    const int width = 16 << sprite_shift(d);
    *lo = INT32_MAX;
    *hi = 0;
    for (const Sprite &sp : d.sprites) {
        if (!sp.armed) continue;
        const int32_t h = sprite_start(sp.pos, sp.ctl, r);
        if (h >> r < *lo) *lo = h >> r;
        if (((h + width - 1) >> r) + 1 > *hi) *hi = ((h + width - 1) >> r) + 1;
    }
}

// ---- Drawing

// Positions [from, to) in one colour.
void fill(Denise &d, uint32_t from, uint32_t to, uint32_t colour) {
    for (uint32_t x = from; x < to; x++) d.line_pixels[x][0] = d.line_pixels[x][1] = colour;
}

// A stretch inside the window where no sprite shows: the playfield alone.
template <int LOOKUPS, bool HIRES>
void draw_playfield(Denise &d, const Playfield &pf, const Colours &colours, uint32_t from, uint32_t to) {
    for (uint32_t x = from; x < to; x++) {
        const int32_t xi = int32_t(x);
        const uint32_t left = playfield_colour(d, colours, playfield_index<LOOKUPS, HIRES>(d, pf, xi, 0));
        d.line_pixels[x][0] = left;
        d.line_pixels[x][1] =
            HIRES ? playfield_colour(d, colours, playfield_index<LOOKUPS, HIRES>(d, pf, xi, 1)) : left;
    }
}

void draw_playfield(Denise &d, const Playfield &pf, const Colours &colours, uint32_t from, uint32_t to) {
    if (!pf.mask[0] && !pf.mask[1]) { // no plane shown: colour 0 throughout
        fill(d, from, to, playfield_colour(d, colours, 0));
    } else if (pf.lookups == 1) {
        (pf.hires ? draw_playfield<1, true> : draw_playfield<1, false>)(d, pf, colours, from, to);
    } else {
        (pf.hires ? draw_playfield<2, true> : draw_playfield<2, false>)(d, pf, colours, from, to);
    }
}

// Draws up to `end` in stretches across which neither the window's edges nor the span of the
// sprites change; only where a sprite may show does each position go through the priorities.
void draw(Machine *m, uint32_t end) {
    Denise &d = m->denise;
    const Window w = display_window(d);
    const bool rows_inside = int32_t(d.line) >= w.vstart && int32_t(d.line) < w.vstop;
    const bool ecs = d.bplcon0 & BPLCON0_ECSENA;
    const uint32_t border = ecs && (d.bplcon3 & BPLCON3_BRDRBLNK) ? 0 : d.palette[0];
    const Playfield pf = playfield_setup(d);
    const Colours colours = colours_setup(d);
    const bool sprites_inside = m->show_sprites;
    const bool sprites_border = sprites_inside && ecs && (d.bplcon3 & BPLCON3_BRDSPRT);
    const int r = sprite_resolution(d);
    const uint8_t hide = m->system_cursor ? game_def.pointer_sprites : 0;
    const int pf2p = d.bplcon2 >> 3 & 7;
    int32_t sprite_lo = 0, sprite_hi = 0;
    if (sprites_inside) sprite_span(d, r, &sprite_lo, &sprite_hi);
    const int32_t edges[4] = {w.hstart, w.hstop, sprite_lo, sprite_hi};

    for (uint32_t from = d.render_pos; from < end;) {
        const int32_t first = int32_t(from);
        uint32_t to = end;
        for (int32_t edge : edges)
            if (edge > first && uint32_t(edge) < to) to = uint32_t(edge);
        const bool inside = rows_inside && first >= w.hstart && first < w.hstop;
        if (!(first >= sprite_lo && first < sprite_hi && (inside || sprites_border))) {
            if (inside)
                draw_playfield(d, pf, colours, from, to);
            else
                fill(d, from, to, border);
            from = to;
            continue;
        }
        for (uint32_t x = from; x < to; x++) {
            uint32_t *out = d.line_pixels[x];
            const int32_t xi = int32_t(x);
            int s[2], g[2] = {0, 0};
            s[0] = denise_sprite(m, xi, 0, r, hide, &g[0]);
            if (r) { // in low sprite resolution the second half repeats the first
                s[1] = denise_sprite(m, xi, 1, r, hide, &g[1]);
            } else {
                s[1] = s[0];
                g[1] = g[0];
            }
            if (!inside) {
                out[0] = s[0] ? d.palette[s[0]] : border;
                out[1] = s[1] ? d.palette[s[1]] : border;
                continue;
            }
            const int pf0 = playfield_index(d, pf, xi, 0);
            const int pf1 = pf.hires ? playfield_index(d, pf, xi, 1) : pf0;
            out[0] = s[0] && (pf0 == 0 || g[0] < pf2p) ? d.palette[s[0]] : playfield_colour(d, colours, pf0);
            out[1] = s[1] && (pf1 == 0 || g[1] < pf2p) ? d.palette[s[1]] : playfield_colour(d, colours, pf1);
        }
        from = to;
    }
    d.render_pos = end;
}

// Draws the positions that are due. What a position shows depends only on this block, which
// changes only through denise_write, the fetch and the line start; each of them draws what is due
// first, so a stretch may wait until then and still come out as if drawn at once.
void draw_due(Machine *m) {
    Denise &d = m->denise;
    if (d.render_pos < FIRST_DRAWN) d.render_pos = FIRST_DRAWN;
    if (d.draw_to > d.render_pos) draw(m, d.draw_to);
}

} // namespace

void denise_begin_frame(Machine *m) {
    Denise &d = m->denise;
    d.shown_field = d.interlace ? d.short_frame != 0 : 0;
    d.interlace = (d.bplcon0 & BPLCON0_LACE) != 0;
    if (d.interlace) d.short_frame ^= 1;
}

void denise_begin_line(Machine *m, uint32_t line) {
    Denise &d = m->denise;
    d.line = line;
    d.fetch_state = 0;
    d.render_pos = 0;
    d.draw_to = 0;
    sprite_dma(m, line);
}

void denise_render_to(Machine *m, uint32_t hpos) {
    Denise &d = m->denise;
    if (d.fetch_state == 0 && int32_t(hpos) >= fetch_start(d)) {
        draw_due(m);
        fetch_line(m);
    }
    if (d.fetch_state == 1 && d.modulo_at >= 0 && (int32_t(hpos) >= d.modulo_at || hpos >= LAST_COLOUR_CLOCK))
        add_modulos(d);
    const uint32_t end = 2 * hpos + 1 < DENISE_LINE_POSITIONS ? 2 * hpos + 1 : DENISE_LINE_POSITIONS;
    if (end > d.draw_to) d.draw_to = end;
}

void denise_end_line(Machine *m) {
    denise_render_to(m, LAST_COLOUR_CLOCK);
    draw_due(m);
    const Denise &d = m->denise;
    if (d.line < FIRST_FRAME_LINE || d.line >= FIRST_FRAME_LINE + AMIGA_FRAME_H / 2) return;
    // Positions 120-454 make the frame's 670 columns; an interlaced frame writes every other row.
    // Only the pixels that differ are written, and their columns marked for the rewind history.
    const uint32_t row = 2 * (d.line - FIRST_FRAME_LINE) + (d.interlace ? d.short_frame : 0);
    const uint32_t *source = d.line_pixels[FIRST_DRAWN];
    for (uint32_t r = row; r < row + (d.interlace ? 1 : 2); r++) {
        uint32_t *dst = m->frame + r * AMIGA_FRAME_W;
        if (!std::memcmp(dst, source, AMIGA_FRAME_W * sizeof *dst)) continue;
        // The equal ends, two pixels at a time, then one.
        auto same = [&](uint32_t at) { return !std::memcmp(dst + at, source + at, 2 * sizeof *dst); };
        uint32_t from = 0, to = AMIGA_FRAME_W;
        while (same(from)) from += 2;
        while (dst[from] == source[from]) from++;
        while (same(to - 2)) to -= 2;
        while (dst[to - 1] == source[to - 1]) to--;
        std::memcpy(dst + from, source + from, (to - from) * sizeof *dst);
        uint16_t(&columns)[2] = m->changed_columns[r];
        if (!m->changed_rows[r] || from < columns[0]) columns[0] = uint16_t(from);
        if (!m->changed_rows[r] || to > columns[1]) columns[1] = uint16_t(to);
        m->changed_rows[r] = 1;
    }
}

void denise_write(Machine *m, uint32_t r, uint16_t v) {
    draw_due(m);
    Denise &d = m->denise;
    if (r >= 0x0E0 && r <= 0x0FE) return set_pointer_word(d.bplpt[(r - 0x0E0) >> 2], r & 2, v);
    if (r >= 0x120 && r <= 0x13E) return set_pointer_word(d.sprites[(r - 0x120) >> 2].pt, r & 2, v);
    if (r >= 0x140 && r <= 0x17E) return sprite_write(m, d.sprites[(r - 0x140) >> 3], r & 6, v);
    if (r >= 0x180 && r <= 0x1BE) return palette_write(d, (r - 0x180) >> 1, v);
    switch (r) {
    case 0x08E: d.diwstrt = v; d.diwhigh_valid = 0; return;
    case 0x090: d.diwstop = v; d.diwhigh_valid = 0; return;
    case 0x092: d.ddfstrt = v; return;
    case 0x094: d.ddfstop = v; return;
    case 0x100: d.bplcon0 = v; return;
    case 0x102: d.bplcon1 = v; return;
    case 0x104: d.bplcon2 = v; return;
    case 0x106:
        d.bplcon3 = v;
        if ((v & 0xC0) == 0xC0)
            amiga_log_once(m, 0x94000000, "BPLCON3 0x%04X: super-hires sprites show the first pixel of each pair", v);
        return;
    case 0x108: d.bpl1mod = int16_t(v); return;
    case 0x10A: d.bpl2mod = int16_t(v); return;
    case 0x10C: d.bplcon4 = v; return;
    case 0x1E4: d.diwhigh = v; d.diwhigh_valid = 1; return;
    case 0x1FC:
        d.fmode = v;
        if (v > 0x3FFF) amiga_log_once(m, 0x93000000, "FMODE 0x%04X: scan doubling is not drawn", v);
        return;
    default: amiga_log_once(m, 0x90000000 | r, "display register 0x%03X write ignored", r); return;
    }
}

int denise_copper_blocked(const Machine *m, int32_t hpos) {
    const Denise &d = m->denise;
    // Only the 16-bit fetch width takes slots from the copper.
    if ((d.fmode & 3) || !dma_on(m, DMA_BITPLANES)) return 0;
    const int planes = plane_count(d);
    const int32_t start = fetch_start(d), stop = fetch_stop(d);
    if (!planes || stop < start || hpos < start || hpos >= start + 8 * ((stop - start + 7) / 8) + 8) return 0;
    if (!line_in_window(d)) return 0;
    const int32_t offset = hpos - start;
    if (hires(d)) return (offset % 4 == 0 && planes >= 4) || (offset % 4 == 2 && planes >= 3);
    return (offset % 8 == 2 && planes >= 6) || (offset % 8 == 6 && planes >= 5);
}

int32_t denise_next_fetch(const Machine *m) {
    const Denise &d = m->denise;
    // With bitplane DMA off the fetch reads nothing; it may still log the modes it cannot draw.
    if (d.fetch_state != 0 ||
        (!dma_on(m, DMA_BITPLANES) && !(d.bplcon0 & (BPLCON0_HAM | BPLCON0_DPF | BPLCON0_SHRES))))
        return -1;
    return fetch_start(d);
}

AmigaPicture denise_picture(const Machine *m) { return {m->frame, m->denise.shown_field}; }

uint32_t denise_capture_in(const AmigaPicture &p, int32_t x, int32_t y) {
    const int32_t row = 2 * y + 34 + p.field, column = 2 * x;
    if (row < 0 || row >= int32_t(AMIGA_FRAME_H) || column < 0 || column >= int32_t(AMIGA_FRAME_W)) return 0;
    return p.pixels[uint32_t(row) * AMIGA_FRAME_W + uint32_t(column)];
}

uint32_t denise_capture(const Machine *m, int32_t x, int32_t y) { return denise_capture_in(denise_picture(m), x, y); }

void denise_sprite_control(Machine *m, int n, int words) {
    Sprite &sp = m->denise.sprites[n];
    check_alignment(m, 0x96000000, "sprite", sp.pt, 2 * words);
    sp.pos = mem_chip16(m, sp.pt);
    sp.ctl = mem_chip16(m, sp.pt + 2 * uint32_t(words));
    sp.armed = 0;
    sp.pt = (sp.pt + 4 * uint32_t(words)) & 0x1FFFFE;
    sprite_decode(sp);
    sp.dma = sp.pos || sp.ctl ? SPRITE_WAIT : SPRITE_IDLE; // a zero pair ends the sprite's frame
}

int denise_sprite(const Machine *m, int x, int half, int r, uint8_t hide, int *pair) {
    const Denise &d = m->denise;
    const int width = 16 << sprite_shift(d);
    const int32_t s = (x << r) + ((half << r) >> 1);
    const int odd_bank = (d.bplcon4 & 0xF) << 4, even_bank = (d.bplcon4 >> 4 & 0xF) << 4;
    // Lower pairs are in front.
    for (int k = 0; k < 4; k++) {
        const Sprite &even = d.sprites[2 * k], &odd = d.sprites[2 * k + 1];
        const int hidden = hide >> (2 * k) & 3;
        const bool attached = odd.ctl & SPRCTL_ATTACH;
        if (attached && hidden) continue;
        const int ve = even.armed && !(hidden & 1) ? sprite_bits(even, s, r, width) : 0;
        const int vo = odd.armed && !(hidden & 2) ? sprite_bits(odd, s, r, width) : 0;
        int index = 0;
        if (attached)
            index = vo << 2 | ve ? odd_bank + (vo << 2 | ve) : 0;
        else if (ve)
            index = even_bank + 4 * k + ve;
        else if (vo)
            index = odd_bank + 4 * k + vo;
        if (index) {
            *pair = k;
            return index;
        }
    }
    return 0;
}

int denise_sprite_pointer(const Machine *m, uint8_t mask, int32_t *x, int32_t *y) {
    const Denise &d = m->denise;
    if (!mask || !dma_on(m, DMA_SPRITES)) return 0;
    const int words = 1 << sprite_shift(d), width = 16 << sprite_shift(d);
    Sprite sp{};
    sp.pos = mem_chip16(m, d.pointer_pt);
    sp.ctl = mem_chip16(m, d.pointer_pt + 2 * uint32_t(words));
    if (!sp.pos && !sp.ctl) return 0;
    sprite_decode(sp);
    const int32_t vstart = int32_t(sp.vstart);
    const int32_t vstop = sp.vstop < sp.vstart ? int32_t(SCHED_FRAME_LINES) : int32_t(sp.vstop);
    const Window w = display_window(d);
    const int32_t from = vstart > w.vstart ? vstart : w.vstart, to = vstop < w.vstop ? vstop : w.vstop;
    int32_t first = -1, last = -1, left = width, right = -1;
    for (int32_t l = from; l < to; l++) {
        const uint32_t row = d.pointer_pt + 4 * uint32_t(words) * uint32_t(1 + l - vstart);
        const uint64_t bits = sprite_words(m, row, words) | sprite_words(m, row + 2 * uint32_t(words), words);
        if (!bits) continue;
        if (first < 0) first = l - vstart;
        last = l - vstart;
        const int32_t leftmost = width - 1 - (63 - __builtin_clzll(bits)), rightmost = width - 1 - __builtin_ctzll(bits);
        if (leftmost < left) left = leftmost;
        if (rightmost > right) right = rightmost;
    }
    if (first < 0) return 0;
    const int r = sprite_resolution(d);
    *x = ((sprite_start(sp.pos, sp.ctl, r) + (left + right) / 2) >> r) - int32_t(FIRST_DRAWN);
    *y = vstart + (first + last) / 2 - int32_t(FIRST_FRAME_LINE);
    return 1;
}

int denise_pointer(const Machine *m, int32_t *x, int32_t *y) {
    if (hle_con_pointer(m, x, y)) { // a requester's pointer, from display to frame coordinates
        *x -= 120;
        *y -= 25;
        return 1;
    }
    return denise_sprite_pointer(m, game_def.pointer_sprites, x, y);
}
