// hle_gfx.cpp - graphics.library's display half: Views and ViewPorts compiled into copper lists
// and shown through the copper initialisation list's jump to COP2LC, colours, simple sprites,
// rasters and colour maps, and the software BltBitMap. Calls it does not serve go on to the
// drawing half.
//
// MakeVPort turns one ViewPort into a block of finished copper instructions kept in its DspIns
// CopList; MrgCop joins the blocks of a View's ViewPorts, ordered by their first lines, into one
// chip-RAM list held by the View's cprlist, with a single wrap WAIT for the lines past 255;
// LoadView makes it GfxBase's LOFlist, which the vertical-blank server writes to COP2LC every
// frame, and has FMODE set back to 16-bit fetches there. Only low-resolution, non-interlaced
// ViewPorts of up to six planes are made.
#include "hle.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr uint32_t GB = HLE_GFX_BASE;

// CopList (a ViewPort's DspIns and the blocks of user copper lists), the View's cprlist,
// UCopList, CopIns, SimpleSprite; the BitMap's pad word.
constexpr uint32_t CL_NEXT = 0, CL_COPINS = 12, CL_COPPTR = 16, CL_COPLSTART = 20, CL_COUNT = 28,
                   CL_SIZE = 38;
constexpr uint32_t CPR_START = 4, CPR_MAXCOUNT = 8, CPR_SIZE = 12;
constexpr uint32_t UCL_NEXT = 0, UCL_FIRSTCOPLIST = 4;
constexpr uint32_t CI_OPCODE = 0, CI_DESTADDR = 2, CI_DESTDATA = 4, CI_VWAITPOS = 2, CI_HWAITPOS = 4,
                   CI_SIZE = 6;
constexpr uint32_t SS_POSCTLDATA = 0, SS_HEIGHT = 4, SS_X = 6, SS_Y = 8, SS_NUM = 10;
constexpr uint32_t BM_PAD = 6;

constexpr uint16_t COPPER_MOVE = 0, COPPER_WAIT = 1;
constexpr uint16_t MODE_SPRITES = 0x4000, MODE_EXTRA_HALFBRITE = 0x0080;
constexpr uint32_t SETCHIPREV_BEST = 0xFFFFFFFF;

// A ViewPort's finished instructions: at most 128, in a block of its own.
constexpr uint32_t GFX_MAX_INS = 128, INS_BLOCK = GFX_MAX_INS * 4;

// Custom registers as copper MOVE destinations.
constexpr uint16_t DIWSTRT = 0x08E, DIWSTOP = 0x090, DDFSTRT = 0x092, DDFSTOP = 0x094,
                   BPL1PTH = 0x0E0, BPLCON0 = 0x100, BPLCON1 = 0x102, BPLCON2 = 0x104,
                   BPL1MOD = 0x108, BPL2MOD = 0x10A, COLOR00 = 0x180;
constexpr uint16_t BPLCON0_COLOR = 0x0200; // composite colour on, no planes
constexpr uint32_t COP2LC = 0xDFF084, FMODE = 0xDFF1FC;

// The WAIT for the end of line 255, after which WAITs compare against lines 256-312; the WAIT
// that ends a list.
constexpr uint32_t WRAP_WAIT = 0xFFDFFFFE, END_WAIT = 0xFFFFFFFE;
// The value word of SPR0PTH in the copper initialisation list; each sprite's SPRnPTH and SPRnPTL
// pair follows 8 bytes further on.
constexpr uint32_t COPINIT_SPRPT = HLE_COPINIT + 10;

constexpr uint32_t LOG_GRAPHICS = 0xC0000000; // log-once class, with the LVO offset

int32_t s16(uint32_t v) { return int16_t(uint16_t(v)); }
int32_t read_s16(Machine *m, uint32_t address) { return s16(hle_r16(m, address)); }

void clear(Machine *m, uint32_t address, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; i++) hle_w8(m, address + i, 0);
}

uint32_t move(uint16_t reg, uint32_t value) { return uint32_t(reg) << 16 | (value & 0xFFFF); }

// WAIT for the start of a line (its low 8 bits), any horizontal position, full masks.
uint32_t wait_line(int32_t line) { return uint32_t(line & 0xFF) << 24 | 0x0001FFFE; }

// The instructions of one ViewPort as MakeVPort compiles them into `gfx_ins`.
struct CopperBuild {
    Machine *m;
    uint32_t *ins;
    uint32_t count = 0;
    bool wrapped = false; // the WAIT for the end of line 255 is in the list

    void add(uint32_t instruction) {
        if (count == GFX_MAX_INS) {
            amiga_fatal(m, "MakeVPort: more than %d copper instructions", int(GFX_MAX_INS));
            return;
        }
        ins[count++] = instruction;
    }
    // The copper compares only 8 bits of the line: lines past 255 need the wrap WAIT first.
    void wait(int32_t line) {
        if (line > 255 && !wrapped) {
            add(WRAP_WAIT);
            wrapped = true;
        }
        add(wait_line(line));
    }
};

// The user copper lists of a ViewPort whose first line is `top` and whose height is `height`.
void add_user_lists(Machine *m, CopperBuild &list, uint32_t vp, int32_t top, int32_t height) {
    for (uint32_t ucl = hle_r32(m, vp + VP_UCOPINS), lists = 0;
         ucl && hle_walk_on(m, lists, "the ViewPort's UCopList chain", vp); ucl = hle_r32(m, ucl + UCL_NEXT)) {
        for (uint32_t cl = hle_r32(m, ucl + UCL_FIRSTCOPLIST), blocks = 0;
             cl && hle_walk_on(m, blocks, "the UCopList's CopList chain", ucl); cl = hle_r32(m, cl + CL_NEXT)) {
            uint32_t ins = hle_r32(m, cl + CL_COPINS);
            for (int32_t i = 0, n = read_s16(m, cl + CL_COUNT); i < n && !m->fatal; i++, ins += CI_SIZE) {
                uint16_t op = hle_r16(m, ins + CI_OPCODE);
                if (op == COPPER_MOVE) {
                    list.add(move(hle_r16(m, ins + CI_DESTADDR) & 0x1FE, hle_r16(m, ins + CI_DESTDATA)));
                } else if (op == COPPER_WAIT) {
                    int32_t v = read_s16(m, ins + CI_VWAITPOS);
                    uint16_t h = hle_r16(m, ins + CI_HWAITPOS);
                    if (v >= height) return; // the rest lies below the ViewPort
                    if (h) {
                        amiga_fatal(m, "MakeVPort: a user copper WAIT at horizontal position %u is not implemented", h);
                        return;
                    }
                    list.wait(top + v);
                } else {
                    amiga_fatal(m, "MakeVPort: user copper instruction %u is not implemented", op);
                    return;
                }
            }
            if (m->fatal) return;
        }
    }
}

// The DspIns CopList with its instruction block, allocated at the first MakeVPort; 0 after the
// machine stopped for want of memory.
uint32_t vport_block(Machine *m, uint32_t vp) {
    uint32_t dsp = hle_r32(m, vp + VP_DSPINS);
    if (!dsp) {
        dsp = hle_alloc(m, CL_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
        uint32_t block = dsp ? hle_alloc(m, INS_BLOCK, MEMF_PUBLIC, 0) : 0;
        if (!block) {
            if (dsp) hle_free(m, dsp, CL_SIZE);
            amiga_fatal(m, "MakeVPort: out of memory");
            return 0;
        }
        hle_w32(m, dsp + CL_COPLSTART, block);
        hle_w32(m, vp + VP_DSPINS, dsp);
    }
    return dsp;
}

// The MOVE of COLORnn among `count` instructions of a ViewPort's list from `at`: the colours run
// in order from COLOR00 behind the ViewPort's first WAITs (two when its first line lies past 255);
// 0 when the list has no such MOVE (it was compiled before the ColorMap held that entry).
uint32_t color_move(Machine *m, uint32_t at, uint32_t count, uint32_t n) {
    uint32_t i = 0;
    while (i < count && hle_r16(m, at + 4 * i) & 1) i++;
    for (uint32_t k = 0; k <= n; k++, i++)
        if (i >= count || hle_r16(m, at + 4 * i) != COLOR00 + 2 * k) return 0;
    return at + 4 * (i - 1);
}

// The line a ViewPort's compiled block waits for first, counting the wrap WAIT before it; 0 for a
// block that does not begin with a WAIT.
int32_t first_line(Machine *m, uint32_t dsp) {
    const uint32_t block = hle_r32(m, dsp + CL_COPLSTART), count = hle_r16(m, dsp + CL_COUNT);
    uint32_t first = count ? hle_r32(m, block) : 0, past = 0;
    if (first == WRAP_WAIT && count > 1) {
        first = hle_r32(m, block + 4);
        past = 256;
    }
    return first & 0x10000 ? int32_t(past + (first >> 24)) : 0;
}

void set_cop2lc(Machine *m, uint32_t list) {
    hle_w16(m, COP2LC, list >> 16);
    hle_w16(m, COP2LC + 2, list & 0xFFFF);
}

// A raster's rows are whole words; a size beyond 32 bits cannot be allocated.
uint64_t raster_bytes(uint32_t width, uint32_t height) {
    return uint64_t(height) * (((uint64_t(width) + 15) >> 3) & ~uint64_t(1));
}

// ---- BltBitMap.

int32_t floor_div(int32_t a, int32_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

struct BlitArgs {
    int32_t src_x, dst_x, width, height;
    uint32_t src_bpr, dst_bpr;
    uint8_t minterm;
};

uint32_t plane_row(Machine *m, uint32_t bm, uint32_t plane, int32_t y) {
    return hle_r32(m, bm + BM_PLANES + 4 * plane) + uint32_t(y) * hle_r16(m, bm + BM_BYTESPERROW);
}

bool bit_at(Machine *m, uint32_t row, int32_t x) {
    return hle_r8(m, row + uint32_t(floor_div(x, 8))) & (0x80 >> (x & 7));
}

// The new destination word from source s, old destination d and the mask of the pixels written:
// minterm bits 7-5 select s AND d, s AND NOT d, NOT s AND d; bit 4 adds NOT s AND NOT d.
uint16_t minterm_word(uint8_t minterm, uint16_t s, uint16_t d, uint16_t mask) {
    uint16_t q = uint16_t((minterm & 0x80 ? s & d : 0) | (minterm & 0x40 ? s & ~d : 0) |
                          (minterm & 0x20 ? ~s & d : 0) | (minterm & 0x10 ? ~(s | d) : 0));
    return uint16_t((q & mask) | (d & ~mask));
}

// Row r of one plane's blit from source start s to destination start t. When the source lies
// before the destination in the same layout, rows and words go backwards so that a region moved
// onto itself is read before it is overwritten. Gives the bytes written.
uint32_t blit_row(Machine *m, const BlitArgs &b, uint32_t s, uint32_t t, int32_t r) {
    const bool descending = b.src_bpr == b.dst_bpr && 8 * int64_t(s) + b.src_x < 8 * int64_t(t) + b.dst_x;
    const int32_t first_word = floor_div(b.dst_x, 16), last_word = floor_div(b.dst_x + b.width - 1, 16);
    const int32_t row = descending ? b.height - 1 - r : r;
    const uint32_t src_row = s + uint32_t(row) * b.src_bpr, dst_row = t + uint32_t(row) * b.dst_bpr;
    for (int32_t k = 0; k <= last_word - first_word; k++) {
        const int32_t word = descending ? last_word - k : first_word + k;
        uint16_t source = 0, mask = 0;
        for (int32_t i = 0; i < 16; i++) {
            const int32_t x = 16 * word + i;
            if (x < b.dst_x || x >= b.dst_x + b.width) continue;
            mask |= uint16_t(0x8000 >> i);
            if (bit_at(m, src_row, b.src_x + x - b.dst_x)) source |= uint16_t(0x8000 >> i);
        }
        const uint32_t at = dst_row + 2 * uint32_t(word);
        hle_w16(m, at, minterm_word(b.minterm, source, hle_r16(m, at), mask));
    }
    return 2 * uint32_t(last_word - first_word + 1);
}

// ---- The LVOs.

void set_d0(Machine *m, uint32_t v) { m->cpu.d[0] = v; }

int lvo_nothing(Machine *) { return 0; }

// A row of a plane at a time; the rows done so far are pushed while the call is parked.
int lvo_blt_bitmap(Machine *m) {
    const uint32_t done = hle_resumed(m) ? hle_pop32(m) : 0;
    const Cpu &c = m->cpu;
    const uint32_t src = c.a[0], dst = c.a[1];
    const int32_t src_y = s16(c.d[1]), dst_y = s16(c.d[3]);
    BlitArgs b{s16(c.d[0]), s16(c.d[2]), s16(c.d[4]), s16(c.d[5]), hle_r16(m, src + BM_BYTESPERROW),
               hle_r16(m, dst + BM_BYTESPERROW), uint8_t(c.d[6])};
    const uint8_t mask = uint8_t(c.d[7]);
    if (b.width <= 0 || b.height <= 0) {
        set_d0(m, 0);
        return 0;
    }
    const uint32_t depth = std::min({hle_r8(m, src + BM_DEPTH), hle_r8(m, dst + BM_DEPTH), uint8_t(8)});
    uint32_t planes[8], count = 0;
    for (uint32_t j = 0; j < depth; j++)
        if (mask >> j & 1) planes[count++] = j;
    for (uint32_t k = 0; k < count; k++) {
        const uint32_t j = planes[k], s = hle_r32(m, src + BM_PLANES + 4 * j), t = hle_r32(m, dst + BM_PLANES + 4 * j);
        const int32_t dst_word = floor_div(b.dst_x, 16);
        if (!hle_check_rows(m, "graphics BltBitMap", hle_plane_names[j], s, b.src_bpr, src_y, int64_t(src_y) + b.height - 1,
                             floor_div(b.src_x, 8), floor_div(b.src_x + b.width - 1, 8)) ||
            !hle_check_rows(m, "graphics BltBitMap", hle_plane_names[j], t, b.dst_bpr, dst_y, int64_t(dst_y) + b.height - 1,
                             2 * int64_t(dst_word), 2 * int64_t(floor_div(b.dst_x + b.width - 1, 16)) + 1))
            return 0;
        // Planes of different layouts that share memory cannot be ordered; refuse before writing any.
        const uint64_t s_row = plane_row(m, src, j, src_y), t_row = plane_row(m, dst, j, dst_y);
        if (b.src_bpr != b.dst_bpr && s_row < t_row + uint64_t(b.height) * b.dst_bpr &&
            t_row < s_row + uint64_t(b.height) * b.src_bpr) {
            amiga_fatal(m, "BltBitMap between overlapping planes of strides %u and %u", b.src_bpr, b.dst_bpr);
            return 0;
        }
    }
    const uint32_t rows = uint32_t(b.height);
    const uint64_t now = hle_work(m, done, uint64_t(count) * rows, [&](uint64_t i) {
        const uint32_t j = planes[i / rows];
        return blit_row(m, b, plane_row(m, src, j, src_y), plane_row(m, dst, j, dst_y), int32_t(i % rows));
    });
    if (now < uint64_t(count) * rows) {
        hle_push32(m, uint32_t(now));
        return hle_resume_later(m);
    }
    set_d0(m, count);
    return 0;
}

int lvo_load_rgb4(Machine *m) {
    const Cpu &c = m->cpu;
    const int32_t count = std::min(s16(c.d[0]), 32);
    for (int32_t n = 0; n < count; n++) gfx_set_color(m, c.a[0], uint32_t(n), hle_r16(m, c.a[1] + 2 * uint32_t(n)));
    return 0;
}

int lvo_init_rastport(Machine *m) {
    hle_gfx_init_rastport(m, m->cpu.a[1]);
    return 0;
}

int lvo_init_vport(Machine *m) {
    hle_gfx_init_vport(m, m->cpu.a[0]);
    return 0;
}

int lvo_mrgcop(Machine *m) {
    hle_gfx_mrgcop(m, m->cpu.a[1]);
    set_d0(m, 0); // MCOP_OK
    return 0;
}

int lvo_make_vport(Machine *m) {
    hle_gfx_make_vport(m, m->cpu.a[0], m->cpu.a[1]);
    set_d0(m, 0); // MVP_OK
    return 0;
}

int lvo_load_view(Machine *m) {
    hle_gfx_load_view(m, m->cpu.a[1]);
    return 0;
}

// The caller sleeps on the frame-wait entry until the next frame has begun.
int lvo_wait_tof(Machine *m) {
    m->hle.tof_frame = m->frame_count + 1;
    m->cpu.pc = HLE_WAIT_TOF;
    return 1;
}

int lvo_set_rgb4(Machine *m) {
    const Cpu &c = m->cpu;
    uint16_t value = uint16_t((c.d[1] & 0xF) << 8 | (c.d[2] & 0xF) << 4 | (c.d[3] & 0xF));
    gfx_set_color(m, c.a[0], c.d[0] & 0x1F, value);
    return 0;
}

int lvo_init_view(Machine *m) {
    hle_gfx_init_view(m, m->cpu.a[1]);
    return 0;
}

int lvo_vbeampos(Machine *m) {
    set_d0(m, sched_line(m, amiga_now(m)));
    return 0;
}

int lvo_init_bitmap(Machine *m) {
    const Cpu &c = m->cpu;
    hle_gfx_init_bitmap(m, c.a[0], c.d[0], c.d[1], c.d[2]);
    return 0;
}

int lvo_get_sprite(Machine *m) {
    const uint32_t sprite = m->cpu.a[0];
    const int32_t pick = s16(m->cpu.d[0]);
    const uint8_t reserved = hle_r8(m, GB + GB_SPRITERESERVED);
    int32_t number = -1;
    if (pick >= 0) {
        if (pick <= 7 && !(reserved >> pick & 1)) number = pick;
    } else {
        for (int32_t n = 0; n < 8 && number < 0; n++)
            if (!(reserved >> n & 1)) number = n;
    }
    if (number >= 0) {
        hle_w8(m, GB + GB_SPRITERESERVED, reserved | 1u << number);
        hle_w16(m, sprite + SS_NUM, uint32_t(number));
    }
    set_d0(m, uint32_t(number));
    return 0;
}

int lvo_free_sprite(Machine *m) {
    const int32_t pick = s16(m->cpu.d[0]);
    if (pick >= 0 && pick < 8)
        hle_w8(m, GB + GB_SPRITERESERVED, hle_r8(m, GB + GB_SPRITERESERVED) & ~(1u << pick));
    return 0;
}

int lvo_change_sprite(Machine *m) {
    const Cpu &c = m->cpu;
    const uint32_t sprite = c.a[1], data = c.a[2];
    hle_w32(m, sprite + SS_POSCTLDATA, data);
    uint32_t n = hle_r16(m, sprite + SS_NUM);
    if (n <= 7) { // the copper loads the sprite's pointer from the initialisation list every frame
        hle_w16(m, COPINIT_SPRPT + 8 * n, data >> 16);
        hle_w16(m, COPINIT_SPRPT + 8 * n + 4, data & 0xFFFF);
    }
    gfx_sprite_position(m, c.a[0], sprite);
    return 0;
}

int lvo_move_sprite(Machine *m) {
    const Cpu &c = m->cpu;
    hle_w16(m, c.a[1] + SS_X, c.d[0]);
    hle_w16(m, c.a[1] + SS_Y, c.d[1]);
    gfx_sprite_position(m, c.a[0], c.a[1]);
    return 0;
}

int lvo_alloc_raster(Machine *m) {
    set_d0(m, hle_gfx_alloc_raster(m, m->cpu.d[0], m->cpu.d[1]));
    return 0;
}

int lvo_free_raster(Machine *m) {
    hle_gfx_free_raster(m, m->cpu.a[0], m->cpu.d[0], m->cpu.d[1]);
    return 0;
}

int lvo_free_vport_coplists(Machine *m) {
    hle_gfx_free_vport_coplists(m, m->cpu.a[0]);
    return 0;
}

int lvo_get_color_map(Machine *m) {
    set_d0(m, hle_gfx_color_map(m, m->cpu.d[0]));
    return 0;
}

int lvo_free_color_map(Machine *m) {
    hle_gfx_free_color_map(m, m->cpu.a[0]);
    return 0;
}

int lvo_get_rgb4(Machine *m) {
    const uint32_t cm = m->cpu.a[0];
    const int32_t entry = int32_t(m->cpu.d[0]);
    uint32_t value = 0xFFFFFFFF;
    if (cm && entry >= 0 && entry < int32_t(hle_r16(m, cm + CM_COUNT)))
        value = hle_r16(m, hle_r32(m, cm + CM_COLORTABLE) + 2 * uint32_t(entry));
    set_d0(m, value);
    return 0;
}

int lvo_set_chip_rev(Machine *m) {
    const uint32_t want = m->cpu.d[0];
    if (want != SETCHIPREV_BEST) {
        amiga_fatal(m, "graphics SetChipRev(0x%08X) is not implemented; only SETCHIPREV_BEST is", want);
        return 0;
    }
    hle_w8(m, GB + GB_CHIPREVBITS0, 0x1F); // ECS Agnus and Denise, Alice, Lisa, the AA Lisa
    hle_w8(m, GB + GB_MEMTYPE, 3);         // BUS_32 | DBL_CAS: four times the bandwidth
    set_d0(m, 0x1F);
    return 0;
}

struct LvoEntry {
    uint16_t offset;
    int (*fn)(Machine *);
};
constexpr LvoEntry gfx_lvo_list[] = {
    {30, lvo_blt_bitmap}, {192, lvo_load_rgb4}, {198, lvo_init_rastport}, {204, lvo_init_vport},
    {210, lvo_mrgcop}, {216, lvo_make_vport}, {222, lvo_load_view}, {228, lvo_nothing},
    {270, lvo_wait_tof}, {288, lvo_set_rgb4}, {360, lvo_init_view}, {384, lvo_vbeampos},
    {390, lvo_init_bitmap}, {408, lvo_get_sprite}, {414, lvo_free_sprite}, {420, lvo_change_sprite},
    {426, lvo_move_sprite}, {456, lvo_nothing}, {462, lvo_nothing}, {492, lvo_alloc_raster},
    {498, lvo_free_raster}, {540, lvo_free_vport_coplists}, {570, lvo_get_color_map},
    {576, lvo_free_color_map}, {582, lvo_get_rgb4}, {888, lvo_set_chip_rev},
};

constexpr auto gfx_lvos = [] {
    std::array<int (*)(Machine *), 1076 / 6 + 1> table{};
    for (const LvoEntry &e : gfx_lvo_list) table[e.offset / 6] = e.fn;
    return table;
}();

} // namespace

// ---- Entry points.

int hle_gfx_call(Machine *m, uint32_t offset) {
    if (offset % 6 == 0 && offset / 6 < gfx_lvos.size() && gfx_lvos[offset / 6]) return gfx_lvos[offset / 6](m);
    return hle_draw_call(m, offset);
}

void hle_gfx_vblank(Machine *m) {
    uint32_t list = hle_r32(m, GB + GB_LOFLIST);
    if (list) set_cop2lc(m, list);
    if (m->hle.gfx_fmode_reset) {
        m->hle.gfx_fmode_reset = 0;
        hle_w16(m, FMODE, 0);
    }
}

// Every CPU write is the program's: the system writes FMODE only here, at the vertical blank. The
// system's lists run behind the initialisation list, so a copper write while COP1LC points
// elsewhere comes from the program's own list.
void hle_gfx_fmode_written(Machine *m, bool from_copper) {
    if (!from_copper || m->copper.cop1lc != HLE_COPINIT) m->hle.gfx_fmode_reset = 0;
}

void hle_gfx_make_vport(Machine *m, uint32_t view, uint32_t vp) {
    const uint32_t ri = hle_r32(m, vp + VP_RASINFO), bm = hle_r32(m, ri + RI_BITMAP);
    const uint16_t modes = hle_r16(m, vp + VP_MODES);
    const int32_t depth = hle_r8(m, bm + BM_DEPTH), rx = read_s16(m, ri + RI_RXOFFSET),
                  ry = read_s16(m, ri + RI_RYOFFSET);
    if (modes & ~(MODE_SPRITES | MODE_EXTRA_HALFBRITE)) {
        amiga_fatal(m, "MakeVPort: ViewPort modes 0x%04X are not implemented", modes);
        return;
    }
    if (modes & MODE_EXTRA_HALFBRITE && depth != 6) {
        amiga_fatal(m, "MakeVPort: EXTRA_HALFBRITE with %d bitplanes", depth);
        return;
    }
    if (rx % 16) {
        amiga_fatal(m, "MakeVPort: a horizontal RxOffset of %d is not implemented", rx);
        return;
    }
    const int32_t top = read_s16(m, view + VIEW_DYOFFSET) + read_s16(m, vp + VP_DYOFFSET),
                  left = read_s16(m, view + VIEW_DXOFFSET) + read_s16(m, vp + VP_DXOFFSET),
                  width = read_s16(m, vp + VP_DWIDTH), height = read_s16(m, vp + VP_DHEIGHT);

    uint32_t gfx_ins[GFX_MAX_INS];
    CopperBuild list{m, gfx_ins};
    list.wait(top - 2);
    if (uint32_t cm = hle_r32(m, vp + VP_COLORMAP)) {
        const uint32_t table = hle_r32(m, cm + CM_COLORTABLE);
        const uint32_t colours = std::min(hle_r16(m, cm + CM_COUNT), uint16_t(32));
        for (uint32_t n = 0; n < colours; n++) list.add(move(uint16_t(COLOR00 + 2 * n), hle_r16(m, table + 2 * n)));
    }
    // The window spans the whole frame's height; planes are switched on and off by BPLCON0 at the
    // ViewPort's first and last lines.
    list.add(move(DIWSTRT, 0x0500 | (left & 0xFF)));
    list.add(move(BPLCON0, BPLCON0_COLOR));
    list.add(move(BPLCON2, hle_r8(m, vp + VP_SPRITEPRIORITIES)));
    list.add(move(DIWSTOP, 0x4000 | ((left + width) & 0xFF)));
    const int32_t fetch = ((left - 17) / 2) & 0xF8;
    list.add(move(DDFSTRT, uint32_t(fetch)));
    list.add(move(DDFSTOP, uint32_t(fetch - 8 + width / 16 * 8)));
    list.add(move(BPLCON1, 0));
    const uint32_t bytes_per_row = hle_r16(m, bm + BM_BYTESPERROW), modulo = bytes_per_row - uint32_t(width / 8);
    list.add(move(BPL1MOD, modulo));
    list.add(move(BPL2MOD, modulo));
    for (uint32_t p = 0; p < uint32_t(std::min(depth, 6)); p++) {
        uint32_t address = hle_r32(m, bm + BM_PLANES + 4 * p) + bytes_per_row * uint32_t(ry) + uint32_t(rx / 8);
        list.add(move(uint16_t(BPL1PTH + 4 * p), address >> 16));
        list.add(move(uint16_t(BPL1PTH + 4 * p + 2), address));
    }
    list.wait(top);
    list.add(move(BPLCON0, uint32_t(depth) << 12 | BPLCON0_COLOR));
    add_user_lists(m, list, vp, top, height);
    list.wait(top + height);
    list.add(move(BPLCON0, BPLCON0_COLOR));
    if (m->fatal) return;

    const uint32_t dsp = vport_block(m, vp);
    if (!dsp) return;
    const uint32_t block = hle_r32(m, dsp + CL_COPLSTART);
    for (uint32_t i = 0; i < list.count; i++) hle_w32(m, block + 4 * i, gfx_ins[i]);
    hle_w16(m, dsp + CL_COUNT, list.count);
}

// The ViewPorts MrgCop merges: a frame's lines could not show more, each starting on a line of its
// own.
constexpr uint32_t MRGCOP_MAX_VPORTS = SCHED_FRAME_LINES;

void hle_gfx_mrgcop(Machine *m, uint32_t view) {
    // The copper's lines must never go back, so the ViewPorts with compiled blocks go by their
    // first lines, and in list order where those are equal.
    struct Placed {
        int32_t line;
        uint32_t dsp;
    } placed[MRGCOP_MAX_VPORTS];
    uint32_t n = 1, vports = 0; // the end WAIT
    for (uint32_t vp = hle_r32(m, view + VIEW_VIEWPORT), steps = 0;
         vp && hle_walk_on(m, steps, "the View's ViewPort chain", view); vp = hle_r32(m, vp + VP_NEXT)) {
        const uint32_t dsp = hle_r32(m, vp + VP_DSPINS);
        if (!dsp) continue;
        if (vports == MRGCOP_MAX_VPORTS) {
            amiga_fatal(m, "MrgCop: a View of more than %u ViewPorts with copper lists, more than a frame has lines",
                        MRGCOP_MAX_VPORTS);
            return;
        }
        // In order as they come, after those of the same line or before (no host memory to sort in).
        const Placed next{first_line(m, dsp), dsp};
        uint32_t at = vports++;
        for (; at && placed[at - 1].line > next.line; at--) placed[at] = placed[at - 1];
        placed[at] = next;
        n += hle_r16(m, dsp + CL_COUNT);
    }
    if (m->fatal) return;
    uint32_t cpr = hle_r32(m, view + VIEW_LOFCPRLIST);
    if (!cpr) {
        cpr = hle_alloc(m, CPR_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
        if (!cpr) {
            amiga_fatal(m, "MrgCop: out of memory");
            return;
        }
        hle_w32(m, view + VIEW_LOFCPRLIST, cpr);
    }
    uint32_t start = hle_r32(m, cpr + CPR_START);
    const uint32_t max_count = hle_r16(m, cpr + CPR_MAXCOUNT);
    if (!start || max_count < n + 3) {
        if (start) hle_free(m, start, max_count * 4);
        start = hle_alloc(m, n * 4 + 12, MEMF_CHIP, 0);
        hle_w32(m, cpr + CPR_START, start);
        if (!start) {
            amiga_fatal(m, "MrgCop: out of chip memory");
            return;
        }
        hle_w16(m, cpr + CPR_MAXCOUNT, n + 3);
    }
    // Each block holds the wrap WAIT before its first line past 255; the merged list holds the
    // first of them only, since the copper, comparing 8 bits of the line, would wait at a second
    // one for the rest of the frame.
    uint32_t at = start;
    bool wrapped = false;
    for (uint32_t k = 0; k < vports; k++) {
        const uint32_t dsp = placed[k].dsp;
        const uint32_t block = hle_r32(m, dsp + CL_COPLSTART), count = hle_r16(m, dsp + CL_COUNT);
        hle_w32(m, dsp + CL_COPPTR, at);
        for (uint32_t i = 0; i < count; i++) {
            const uint32_t instruction = hle_r32(m, block + 4 * i);
            if (instruction == WRAP_WAIT && std::exchange(wrapped, true)) continue;
            hle_w32(m, at, instruction);
            at += 4;
        }
    }
    hle_w32(m, at, END_WAIT);
}

void hle_gfx_load_view(Machine *m, uint32_t view) {
    hle_w32(m, GB + GB_ACTIVIEW, view);
    // MakeVPort's fetch window is for 16-bit bitplane fetches, and a program that takes the
    // display with LoadView(NULL) expects them too; a View shown before (the console's fetches 64
    // bits) may have left FMODE otherwise. It goes back to 0 at the next vertical blank, with the
    // new list, unless the program writes FMODE itself before then.
    m->hle.gfx_fmode_reset = 1;
    if (!view) {
        hle_w32(m, GB + GB_LOFLIST, 0);
        set_cop2lc(m, HLE_COPINIT_END);
        amiga_log_once(m, LOG_GRAPHICS | 222, "LoadView(NULL): ActiView cleared, COP2LC blank");
        return;
    }
    if (uint32_t cpr = hle_r32(m, view + VIEW_LOFCPRLIST)) hle_w32(m, GB + GB_LOFLIST, hle_r32(m, cpr + CPR_START));
}

void hle_gfx_init_view(Machine *m, uint32_t view) {
    clear(m, view, VIEW_SIZE);
    hle_w16(m, view + VIEW_DYOFFSET, 0x2C);
    hle_w16(m, view + VIEW_DXOFFSET, 0x81);
}

void hle_gfx_init_vport(Machine *m, uint32_t vp) {
    clear(m, vp, VP_SIZE);
    hle_w8(m, vp + VP_SPRITEPRIORITIES, 0x24);
}

void hle_gfx_init_bitmap(Machine *m, uint32_t bm, uint32_t depth, uint32_t width, uint32_t height) {
    hle_w16(m, bm + BM_BYTESPERROW, ((width + 15) >> 3) & 0xFFFE);
    hle_w16(m, bm + BM_ROWS, height);
    hle_w8(m, bm + BM_FLAGS, 0);
    hle_w8(m, bm + BM_DEPTH, depth);
    hle_w16(m, bm + BM_PAD, 0);
}

void hle_gfx_init_rastport(Machine *m, uint32_t rp) {
    clear(m, rp, 78); // up to the reserved words
    hle_w8(m, rp + RP_MASK, 0xFF);
    hle_w8(m, rp + RP_FGPEN, 0xFF);
    hle_w8(m, rp + RP_AOLPEN, 0xFF);
    hle_w8(m, rp + RP_DRAWMODE, 1); // JAM2
    hle_w16(m, rp + RP_LINEPTRN, 0xFFFF);
    amiga_log_once(m, LOG_GRAPHICS | 198, "InitRastPort: rp_Font left 0, there is no ROM font");
}

uint32_t hle_gfx_color_map(Machine *m, uint32_t entries) {
    if (entries > 0xFFFF) return 0; // more than Count can hold
    const uint32_t cm = hle_alloc(m, CM_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    const uint32_t table = cm ? hle_alloc(m, entries * 2, MEMF_PUBLIC | MEMF_CLEAR, 0) : 0;
    if (!table) {
        if (cm) hle_free(m, cm, CM_SIZE);
        return 0;
    }
    hle_w16(m, cm + CM_COUNT, entries);
    hle_w32(m, cm + CM_COLORTABLE, table);
    return cm;
}

void hle_gfx_free_color_map(Machine *m, uint32_t cm) {
    if (!cm) return;
    if (uint32_t table = hle_r32(m, cm + CM_COLORTABLE)) hle_free(m, table, hle_r16(m, cm + CM_COUNT) * 2u);
    hle_free(m, cm, CM_SIZE);
}

uint32_t hle_gfx_alloc_raster(Machine *m, uint32_t width, uint32_t height) {
    const uint64_t bytes = raster_bytes(width, height);
    return bytes > 0xFFFFFFFF ? 0 : hle_alloc(m, uint32_t(bytes), MEMF_CHIP, 0);
}

void hle_gfx_free_raster(Machine *m, uint32_t planes, uint32_t width, uint32_t height) {
    if (planes) hle_free(m, planes, uint32_t(raster_bytes(width, height)));
}

void hle_gfx_free_vport_coplists(Machine *m, uint32_t vp) {
    const uint32_t dsp = hle_r32(m, vp + VP_DSPINS);
    if (!dsp) return;
    if (uint32_t block = hle_r32(m, dsp + CL_COPLSTART)) hle_free(m, block, INS_BLOCK);
    hle_free(m, dsp, CL_SIZE);
    hle_w32(m, vp + VP_DSPINS, 0);
}

void gfx_set_color(Machine *m, uint32_t vp, uint32_t n, uint16_t value) {
    const uint32_t cm = hle_r32(m, vp + VP_COLORMAP);
    if (!cm || n >= hle_r16(m, cm + CM_COUNT)) return;
    hle_w16(m, hle_r32(m, cm + CM_COLORTABLE) + 2 * n, value);
    const uint32_t dsp = hle_r32(m, vp + VP_DSPINS);
    if (!dsp) return; // MakeVPort takes the colour from the table
    const uint32_t count = hle_r16(m, dsp + CL_COUNT), merged = hle_r32(m, dsp + CL_COPPTR);
    const uint32_t own = color_move(m, hle_r32(m, dsp + CL_COPLSTART), count, n);
    const uint32_t live = merged ? color_move(m, merged, count, n) : 0;
    if (own) hle_w16(m, own + 2, value);
    if (live) hle_w16(m, live + 2, value);
    if (!own || (merged && !live))
        amiga_log_once(m, LOG_GRAPHICS | 288,
                       "SetRGB4/LoadRGB4: colour %u of ViewPort 0x%06X has no MOVE in its copper lists; it shows "
                       "once MakeVPort and MrgCop make them again",
                       n, vp);
}

void gfx_sprite_position(Machine *m, uint32_t vp, uint32_t sprite) {
    const uint32_t data = hle_r32(m, sprite + SS_POSCTLDATA);
    if (!data) return;
    // Sums of 16-bit values: only bits 0-8 are used, so signed and unsigned readings agree.
    uint32_t x = hle_r16(m, sprite + SS_X), y = hle_r16(m, sprite + SS_Y);
    if (vp) {
        x += hle_r16(m, vp + VP_DXOFFSET);
        y += hle_r16(m, vp + VP_DYOFFSET);
    }
    if (uint32_t view = hle_r32(m, GB + GB_ACTIVIEW)) {
        x += hle_r16(m, view + VIEW_DXOFFSET) - 1u; // a sprite appears one position after its start
        y += hle_r16(m, view + VIEW_DYOFFSET);
    }
    const uint32_t stop = y + hle_r16(m, sprite + SS_HEIGHT);
    hle_w16(m, data, (y & 0xFF) << 8 | (x >> 1 & 0xFF));
    hle_w16(m, data + 2, (stop & 0xFF) << 8 | (y >> 8 & 1) << 2 | (stop >> 8 & 1) << 1 | (x & 1));
}
