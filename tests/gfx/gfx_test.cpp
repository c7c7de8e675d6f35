// gfx_test.cpp - graphics.library's display half, driven by the 68k programs of the test disk
// (programs/*.c): a View compiled, merged, loaded and shown, recoloured, with a sprite over it and
// taken away; user copper lists and a ViewPort below line 255; sprites, colour maps, rasters and
// the Init calls; BltBitMap; WaitTOF and VBeamPos; the refusals that stop the machine; and the
// built-in font. A program pauses with "pause <what> <address>" while the host looks at chip RAM
// and at the picture, and goes on when the host writes that address.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "system_fixture.h"

namespace {

constexpr uint32_t GB = HLE_GFX_BASE;
constexpr uint32_t CL_COPPTR = 16, CL_COPLSTART = 20, CL_COUNT = 28, CPR_START = 4, CPR_MAXCOUNT = 8;

using Words = std::vector<uint32_t>;

uint32_t r32(uint32_t a) { return mem_read32(&system_machine, a); }
uint16_t r16(uint32_t a) { return mem_read16(&system_machine, a); }

Words words(uint32_t a, uint32_t n) {
    Words w;
    for (uint32_t i = 0; i < n; i++) w.push_back(r32(a + 4 * i));
    return w;
}

// A pixel of a ViewPort at the View's standard offsets (0x81, 0x2C), as the last frame showed it.
uint32_t pixel(int x, int y) { return denise_capture(&system_machine, 9 + x, 2 + y); }

uint32_t move(uint16_t reg, uint16_t value) { return uint32_t(reg) << 16 | value; }
uint32_t wait(uint32_t line) { return (line & 0xFF) << 24 | 0x0001FFFE; }
constexpr uint32_t WRAP = 0xFFDFFFFE, END = 0xFFFFFFFE;

// What MakeVPort puts between the colours and the planes for a 320-pixel ViewPort at 0x81 whose
// rows are exactly as wide.
const Words window = {0x008E0581, 0x01000200, 0x01040024, 0x009040C1, 0x00920038, 0x009400D0, 0x01020000,
                      0x01080000, 0x010A0000};

void add(Words &w, const Words &more) { w.insert(w.end(), more.begin(), more.end()); }

void add_plane(Words &w, int p, uint32_t address) {
    w.push_back(move(uint16_t(0x0E0 + 4 * p), uint16_t(address >> 16)));
    w.push_back(move(uint16_t(0x0E2 + 4 * p), uint16_t(address)));
}

// Colours 0 and 1, the window and the one plane of a 320-pixel ViewPort of low.c or ucop.c.
Words one_plane(uint16_t c0, uint16_t c1, uint32_t plane) {
    Words w = {move(0x180, c0), move(0x182, c1)};
    add(w, window);
    add_plane(w, 0, plane);
    return w;
}

// The instructions in a ViewPort's DspIns block.
Words vport_block(uint32_t vp) {
    uint32_t dsp = r32(vp + VP_DSPINS);
    return dsp ? words(r32(dsp + CL_COPLSTART), r16(dsp + CL_COUNT)) : Words{};
}

int log_count(const std::string &text) { return int(std::count(system_log.begin(), system_log.end(), text)); }

// Lines logging a colour change that found no MOVE to patch.
int lost_colours() {
    return int(std::count_if(system_log.begin(), system_log.end(),
                             [](const std::string &l) { return l.rfind("SetRGB4/LoadRGB4: ", 0) == 0; }));
}

// The colours view.c loads.
uint16_t view_colour(int n) { return uint16_t((n * 0x0481 + 0x0123) & 0x0FFF); }

// Boots the disk with `script` and runs it until the machine stops; what the programs printed.
std::vector<std::string> run_script(const char *script) {
    Machine *m = boot_disk(GFX_DISK, script);
    run_until(m, [] { return false; });
    EXPECT_STREQ(m->fatal_text, SCRIPT_END) << log_text();
    return console_lines();
}

} // namespace

TEST(GfxView, MadeMergedLoadedRecolouredAndBlanked) {
    Machine *m = boot_disk(GFX_DISK, "view\n");
    uint32_t go = until_pause(m, "shown");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    unsigned view, vp, planes[5];
    ASSERT_EQ(std::sscanf(printed_line("view ").c_str(), "view %x vp %x planes %x %x %x %x %x", &view, &vp, &planes[0],
                          &planes[1], &planes[2], &planes[3], &planes[4]),
              7);

    // 320 x 256 x 5 with 32 colours: its own 57 instructions, and the end WAIT in the View's list.
    Words expected = {wait(0x2A)};
    for (int n = 0; n < 32; n++) expected.push_back(move(uint16_t(0x180 + 2 * n), view_colour(n)));
    add(expected, window);
    for (int p = 0; p < 5; p++) add_plane(expected, p, planes[p]);
    add(expected, {wait(0x2C), move(0x100, 0x5200), WRAP, wait(0x2C), move(0x100, 0x0200)});
    ASSERT_EQ(expected.size(), 57u);
    EXPECT_EQ(vport_block(vp), expected);
    const uint32_t cpr = r32(view + VIEW_LOFCPRLIST), list = r32(cpr + CPR_START), dsp = r32(vp + VP_DSPINS);
    expected.push_back(END);
    EXPECT_EQ(words(list, 58), expected);
    EXPECT_EQ(r16(cpr + CPR_MAXCOUNT), 61);
    EXPECT_EQ(r32(dsp + CL_COPPTR), list);
    EXPECT_EQ(r32(GB + GB_ACTIVIEW), view);
    EXPECT_EQ(r32(GB + GB_LOFLIST), list);

    // The next frame shows the planes the program drew into, in the ViewPort's colours.
    run_frames(m, 1);
    EXPECT_EQ(m->copper.cop2lc, list);
    EXPECT_EQ(pixel(0, 0), rgb(view_colour(31)));
    EXPECT_EQ(pixel(1, 0), rgb(view_colour(0)));
    EXPECT_EQ(pixel(-1, 0), rgb(view_colour(0))) << "left of the window";
    EXPECT_EQ(pixel(0, -1), rgb(view_colour(0))) << "above the ViewPort";
    for (int x : {16, 23, 31}) EXPECT_EQ(pixel(x, 10), rgb(view_colour(5))) << x;
    EXPECT_EQ(pixel(15, 10), rgb(view_colour(0)));
    EXPECT_EQ(pixel(32, 10), rgb(view_colour(0)));
    EXPECT_EQ(pixel(100, 100), rgb(view_colour(1)));
    EXPECT_EQ(pixel(319, 255), rgb(view_colour(18)));
    EXPECT_EQ(pixel(319, 256), rgb(view_colour(0))) << "below the ViewPort";

    // SetRGB4 on the live View: the MOVE in both lists, the picture from the next frame.
    resume(m, go);
    go = until_pause(m, "recoloured");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    EXPECT_EQ(r32(list + 4 * 6), move(0x18A, 0x0F80));
    EXPECT_EQ(vport_block(vp)[6], move(0x18A, 0x0F80));
    EXPECT_EQ(r16(r32(r32(vp + VP_COLORMAP) + CM_COLORTABLE) + 10), 0x0F80);
    run_frames(m, 1);
    EXPECT_EQ(pixel(20, 10), rgb(0xF80));
    EXPECT_EQ(pixel(100, 100), rgb(view_colour(1)));

    // Sprite 2 (0 and 1 taken) through the initialisation list, at x 41, y 230 of the ViewPort:
    // start line 0x112 and an odd start position need the control word's low bits.
    resume(m, go);
    go = until_pause(m, "sprite");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    int first, second, free_one;
    unsigned data;
    ASSERT_EQ(std::sscanf(printed_line("sprites ").c_str(), "sprites %d %d %d data %x", &first, &second, &free_one,
                          &data),
              4);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(free_one, 2);
    EXPECT_EQ(r16(HLE_COPINIT + 26), data >> 16); // the values of SPR2PTH and SPR2PTL
    EXPECT_EQ(r16(HLE_COPINIT + 30), data & 0xFFFF);
    EXPECT_EQ(r16(data), 0x1254);
    EXPECT_EQ(r16(data + 2), 0x1607);
    run_frames(m, 1);
    const uint32_t pen1 = rgb(view_colour(21)); // sprite 2's first colour with BPLCON4's banks at 1
    for (int x : {41, 56}) {
        EXPECT_EQ(pixel(x, 230), pen1) << x;
        EXPECT_EQ(pixel(x, 233), pen1) << x;
    }
    EXPECT_EQ(pixel(40, 230), rgb(view_colour(0)));
    EXPECT_EQ(pixel(57, 230), rgb(view_colour(0)));
    EXPECT_EQ(pixel(41, 229), rgb(view_colour(0)));
    EXPECT_EQ(pixel(41, 234), rgb(view_colour(0)));

    // LoadView(NULL), twice: no bitplanes from the next frame on, only COLOR00; logged once.
    resume(m, go);
    go = until_pause(m, "blank");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    EXPECT_EQ(r32(GB + GB_ACTIVIEW), 0u);
    EXPECT_EQ(r32(GB + GB_LOFLIST), 0u);
    EXPECT_EQ(m->copper.cop2lc, HLE_COPINIT_END);
    EXPECT_EQ(log_count("LoadView(NULL): ActiView cleared, COP2LC blank"), 1);
    run_frames(m, 2);
    for (int y : {-18, 0, 10, 100, 230, 255, 268})
        for (int x : {-9, 0, 20, 41, 100, 319, 325}) EXPECT_EQ(pixel(x, y), rgb(view_colour(0))) << x << "," << y;
    resume(m, go);
    run_frames(m, 20);
    EXPECT_STREQ(m->fatal_text, SCRIPT_END);
}

TEST(GfxCopper, UserListsAndAViewPortBelowLine255) {
    Machine *m = boot_disk(GFX_DISK, "ucop\n");
    uint32_t go = until_pause(m, "single");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    unsigned vp, plane;
    ASSERT_EQ(std::sscanf(printed_line("single ").c_str(), "single vp %x plane %x", &vp, &plane), 2);
    // The user MOVEs and WAITs between the planes' start and end; the WAIT for line 250 of the
    // ViewPort (294) needs the wrap first; the WAIT at its height drops the rest.
    Words expected = {wait(0x2A)};
    add(expected, one_plane(0x000, 0xFFF, plane));
    add(expected, {wait(0x2C), move(0x100, 0x1200), move(0x180, 0x0F00), wait(0x2C + 10), move(0x180, 0x00F0), WRAP,
                   wait(0x2C + 250), move(0x180, 0x000F), wait(0x2C + 256), move(0x100, 0x0200)});
    EXPECT_EQ(vport_block(vp), expected);
    run_frames(m, 1);
    EXPECT_EQ(pixel(160, -1), rgb(0x000));
    EXPECT_EQ(pixel(160, 1), rgb(0xF00));
    EXPECT_EQ(pixel(160, 9), rgb(0xF00));
    EXPECT_EQ(pixel(160, 11), rgb(0x0F0));
    EXPECT_EQ(pixel(160, 249), rgb(0x0F0));
    EXPECT_EQ(pixel(160, 251), rgb(0x00F));
    EXPECT_EQ(pixel(160, 260), rgb(0x00F)) << "the dropped MOVE";

    // Two ViewPorts: lines 44-243, and 260-299 whose first WAITs are already past line 255.
    resume(m, go);
    go = until_pause(m, "pair");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    unsigned pair, upper, lower, upper_plane, lower_plane;
    ASSERT_EQ(std::sscanf(printed_line("pair ").c_str(), "pair %x vps %x %x planes %x %x", &pair, &upper, &lower,
                          &upper_plane, &lower_plane),
              5);
    Words first = {wait(0x2A)};
    add(first, one_plane(0x000, 0xFFF, upper_plane));
    add(first, {wait(0x2C), move(0x100, 0x1200), wait(0x2C + 200), move(0x100, 0x0200)});
    Words second = {WRAP, wait(258)};
    add(second, one_plane(0x000, 0xF00, lower_plane));
    add(second, {wait(260), move(0x100, 0x1200), wait(265), move(0x182, 0x00F), wait(300), move(0x100, 0x0200)});
    EXPECT_EQ(vport_block(upper), first);
    EXPECT_EQ(vport_block(lower), second);
    const uint32_t list = r32(r32(pair + VIEW_LOFCPRLIST) + CPR_START);
    Words merged = first;
    add(merged, second);
    merged.push_back(END);
    EXPECT_EQ(words(list, uint32_t(merged.size())), merged);
    EXPECT_EQ(r32(r32(upper + VP_DSPINS) + CL_COPPTR), list);
    EXPECT_EQ(r32(r32(lower + VP_DSPINS) + CL_COPPTR), list + 4 * uint32_t(first.size()));
    run_frames(m, 1);
    for (int y : {0, 100, 199}) EXPECT_EQ(pixel(160, y), rgb(0xFFF)) << y;
    for (int y : {201, 206, 215}) EXPECT_EQ(pixel(160, y), rgb(0x000)) << y;
    for (int y : {217, 220}) EXPECT_EQ(pixel(160, y), rgb(0xF00)) << y;
    for (int y : {222, 255}) EXPECT_EQ(pixel(160, y), rgb(0x00F)) << y;
    EXPECT_EQ(pixel(160, 257), rgb(0x000));
    resume(m, go);
    run_frames(m, 20);
    EXPECT_STREQ(m->fatal_text, SCRIPT_END);
}

TEST(GfxCopper, ViewPortsPastLine255ShowAtTheirOwnLines) {
    Machine *m = boot_disk(GFX_DISK, "low\n");
    uint32_t go = until_pause(m, "lone");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    unsigned view, vp, plane;
    ASSERT_EQ(std::sscanf(printed_line("lone ").c_str(), "lone view %x vp %x plane %x", &view, &vp, &plane), 3);
    // Lines 270-299 alone: everything after the wrap WAIT, from line 268 on; colour 1 changed
    // after the View was shown.
    Words lone = {WRAP, wait(268)};
    add(lone, one_plane(0x00F, 0xF80, plane));
    add(lone, {wait(270), move(0x100, 0x1200), wait(300), move(0x100, 0x0200)});
    EXPECT_EQ(vport_block(vp), lone);
    lone.push_back(END);
    EXPECT_EQ(words(r32(r32(view + VIEW_LOFCPRLIST) + CPR_START), uint32_t(lone.size())), lone);
    run_frames(m, 2); // the rows above show its COLOR00 from the frame before, and no planes
    for (int y : {0, 100, 225, 256}) EXPECT_EQ(pixel(160, y), rgb(0x00F)) << y;
    for (int y : {226, 255}) EXPECT_EQ(pixel(160, y), rgb(0xF80)) << y;

    // Lines 44-266 behind, 270-299 in front: one wrap WAIT in the merged list, the back one's; the
    // front one's colour 1 set after the View was shown.
    resume(m, go);
    go = until_pause(m, "pair");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    unsigned pair, back, front, back_plane, front_plane;
    ASSERT_EQ(std::sscanf(printed_line("pair ").c_str(), "pair view %x vps %x %x planes %x %x", &pair, &back, &front,
                          &back_plane, &front_plane),
              5);
    Words back_words = {wait(42)};
    add(back_words, one_plane(0x000, 0x0F0, back_plane));
    add(back_words, {wait(44), move(0x100, 0x1200), WRAP, wait(267), move(0x100, 0x0200)});
    auto front_words = [&](uint16_t c0, uint16_t c1) {
        Words w = {WRAP, wait(268)};
        add(w, one_plane(c0, c1, front_plane));
        add(w, {wait(270), move(0x100, 0x1200), wait(300), move(0x100, 0x0200)});
        return w;
    };
    // The merged list of a View of the two, in whichever order they are listed.
    auto merged = [&](uint32_t of_view, uint16_t c0, uint16_t c1) {
        const Words f = front_words(c0, c1);
        EXPECT_EQ(vport_block(back), back_words);
        EXPECT_EQ(vport_block(front), f);
        Words all = back_words;
        all.insert(all.end(), f.begin() + 1, f.end());
        all.push_back(END);
        const uint32_t list = r32(r32(of_view + VIEW_LOFCPRLIST) + CPR_START);
        EXPECT_EQ(words(list, uint32_t(all.size())), all);
        EXPECT_EQ(r32(r32(back + VP_DSPINS) + CL_COPPTR), list);
        EXPECT_EQ(r32(r32(front + VP_DSPINS) + CL_COPPTR), list + 4 * uint32_t(back_words.size()));
    };
    // Rows of both ViewPorts and the lines between them.
    auto shows = [&](uint16_t front_c0, uint16_t front_c1) {
        for (int y : {0, 100, 222}) EXPECT_EQ(pixel(160, y), rgb(0x0F0)) << y;
        EXPECT_EQ(pixel(160, 223), rgb(0x000));
        for (int y : {224, 225}) EXPECT_EQ(pixel(160, y), rgb(front_c0)) << y;
        for (int y : {226, 240, 255}) EXPECT_EQ(pixel(160, y), rgb(front_c1)) << y;
    };
    merged(pair, 0x00F, 0xFF0);
    run_frames(m, 1);
    shows(0x00F, 0xFF0);

    // LoadRGB4 a step at a time: each in the picture at the next frame.
    const uint16_t fades[3][2] = {{0x00C, 0xC00}, {0x008, 0x800}, {0x004, 0x400}};
    for (int step = 0; step < 3; step++) {
        SCOPED_TRACE(step);
        resume(m, go);
        go = until_pause(m, "fade" + std::to_string(step));
        ASSERT_NE(go, 0u) << m->fatal_text << log_text();
        run_frames(m, 1);
        shows(fades[step][0], fades[step][1]);
    }
    EXPECT_EQ(lost_colours(), 0);

    // Listed front first: merged by their lines all the same.
    resume(m, go);
    go = until_pause(m, "reverse");
    ASSERT_NE(go, 0u) << m->fatal_text << log_text();
    unsigned reverse;
    ASSERT_EQ(std::sscanf(printed_line("reverse ").c_str(), "reverse view %x", &reverse), 1);
    EXPECT_EQ(r32(reverse + VIEW_VIEWPORT), front);
    merged(reverse, 0x004, 0x0FF);
    run_frames(m, 1);
    shows(0x004, 0x0FF);
    resume(m, go);
    run_frames(m, 20);
    EXPECT_STREQ(m->fatal_text, SCRIPT_END);
}

TEST(GfxCalls, SpritesColourMapsRastersAndInits) {
    std::vector<std::string> lines = run_script("calls\n");
    ASSERT_FALSE(lines.empty()) << log_text();
    // WaitTOF from line L0 >= 100 returns early in the next frame: CIA-B's line counter has
    // advanced by the rest of that frame and the lines of the new one, give or take the line
    // between reading the beam and reading the counter.
    auto tof =
        std::find_if(lines.begin(), lines.end(), [](const std::string &l) { return l.rfind("waittof:", 0) == 0; });
    ASSERT_NE(tof, lines.end());
    int from = -1, to = -1;
    unsigned counted = 0;
    ASSERT_EQ(std::sscanf(tof->c_str(), "waittof: from %d to %d, %u lines", &from, &to, &counted), 3);
    EXPECT_GE(from, 100);
    EXPECT_LT(from, 313);
    EXPECT_GE(to, 0);
    EXPECT_LT(to, 4);
    EXPECT_NEAR(double(counted), double(313 - from + to), 1.0);
    lines.erase(tof);
    unsigned data = 0;
    for (const std::string &l : lines) std::sscanf(l.c_str(), "changesprite: copinit %*x %*x at %x", &data);
    char copinit[80];
    std::snprintf(copinit, sizeof copinit, "changesprite: copinit %04x %04x at %x, control 1405 1900", data >> 16,
                  data & 0xFFFF, data);
    const std::vector<std::string> expected = {
        "sprites: 0 1 2 num 2, taken -1 -1, rest 3 4 5 6 7 -1, freed 4 num 4, reserved ff",
        copinit,
        "movesprite: 301 250, control fa96 0403",
        "movesprite in a viewport: control 0a05 1400",
        "rgb4: 0, 222 abc 444, past -1, none -1, count 4",
        "not compiled: abc, in its place 008e 0581",
        "colormap: 72 72",
        "raster: 296 296, huge 0",
        "mrgcop: 96 0 64, result 0, max 36",   // 12 + 17 x 4 + 12; 33 x 4 + 12 for 80
        "coplists: 552 552, result 0, count 16, dspins 0", // 38 + 512
        "bitmap: 42 9 0 3 0, plane 55555555",
        "rastport: mask ff fg ff bg 00 aol ff mode 1 pattern ffff font 0, zeros 72, kept 22",
        "initview: dy 44 dx 129 zeros 16; initvport: priorities 24 zeros 39",
        "chiprev: 1f, bits 13 then 1f, memtype 3",
        "calls done",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(log_count("InitRastPort: rp_Font left 0, there is no ROM font"), 1);
    EXPECT_EQ(lost_colours(), 1) << "the colour compiled with no MOVE, said once";
}

TEST(GfxCalls, BltBitMap) {
    // Pixels 0-47 of rows 0-1 one pixel right and one row down onto themselves, then back; each
    // minterm on pixels 4-23 of a 4-byte row into pixels 3-22 of an 8-byte row of 3333 5555 7777
    // 9999; planes chosen by the mask and by the smaller depth; empty sizes.
    const std::vector<std::string> expected = {
        "shift: 1, 8001 f00f 1234 0000 c000 f807 891a 0000 6001 87f8 55e6 8000 0000 0000 0000 0000",
        "back: 1, 8001 f00f 1234 0000 8001 f00f 1234 0000 c003 0ff0 abcd 8000 0000 0000 0000 0000",
        "minterm c0: 1, 3e1e 7955 7777 9999", // copy
        "minterm 30: 1, 21e1 8755 7777 9999", // inverted copy
        "minterm 50: 1, 2ccc ab55 7777 9999", // inverted destination, through bit 4
        "minterm 60: 1, 2d2d 2d55 7777 9999", // exclusive or
        "minterm 80: 1, 3212 5155 7777 9999", // and
        "minterm 00: 1, 2000 0155 7777 9999", // clear
        "mask 05: 2, ffff 0000 ffff",
        "depth 1: 1, ffff 0000 0000",
        "empty: 0 0, 0000",
        "blit done",
    };
    EXPECT_EQ(run_script("blit\n"), expected) << log_text();
}

TEST(GfxStops, RefusedRequestsStopTheMachine) {
    struct Case {
        const char *script;
        const char *fatal;
    } cases[] = {
        {"refuse modes\n", "MakeVPort: ViewPort modes 0xC000 are not implemented"},
        {"refuse halfbrite 5\n", "MakeVPort: EXTRA_HALFBRITE with 5 bitplanes"},
        {"refuse halfbrite 6\n", SCRIPT_END},
        {"refuse rxoffset\n", "MakeVPort: a horizontal RxOffset of 8 is not implemented"},
        {"refuse hwait\n", "MakeVPort: a user copper WAIT at horizontal position 32 is not implemented"},
        {"refuse opcode\n", "MakeVPort: user copper instruction 2 is not implemented"},
        {"refuse moves 112\n", SCRIPT_END}, // 16 of the ViewPort's own: 128 in all
        {"refuse moves 113\n", "MakeVPort: more than 128 copper instructions"},
        {"refuse viewports 313\n", SCRIPT_END},
        {"refuse viewports 314\n",
         "MrgCop: a View of more than 313 ViewPorts with copper lists, more than a frame has lines"},
        {"refuse chiprev\n", "graphics SetChipRev(0x00000003) is not implemented; only SETCHIPREV_BEST is"},
        {"refuse overlap\n", "BltBitMap between overlapping planes of strides 8 and 10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        Machine *m = boot_disk(GFX_DISK, c.script);
        run_until(m, [] { return false; });
        EXPECT_STREQ(m->fatal_text, c.fatal) << log_text();
        unsigned vp = 0;
        if (std::sscanf(printed_line("vp ").c_str(), "vp %x", &vp) == 1) {
            bool made = std::strcmp(c.fatal, SCRIPT_END) == 0;
            EXPECT_EQ(r32(vp + VP_DSPINS) != 0, made) << "a refused MakeVPort stores nothing";
            EXPECT_EQ(printed_line("made ") != "", made);
        }
        if (std::strstr(c.script, "overlap")) {
            EXPECT_EQ(printed_line("blit "), "");
        }
    }
}

TEST(GfxFont, BuiltInGlyphs) {
    for (int c = 0x20; c < 0x80; c++) {
        const uint8_t *glyph = hle_font8 + 8 * (c - 0x20);
        EXPECT_EQ(glyph[7], 0) << "row 7 of " << c;
        int set = 0;
        for (int row = 0; row < 7; row++) set += __builtin_popcount(glyph[row]);
        if (c == ' ')
            EXPECT_EQ(set, 0);
        else
            EXPECT_GT(set, 2) << c;
    }
    // Distinct shapes: no two printable characters look alike.
    for (int a = 0x21; a < 0x80; a++)
        for (int b = a + 1; b < 0x80; b++)
            EXPECT_NE(std::memcmp(hle_font8 + 8 * (a - 0x20), hle_font8 + 8 * (b - 0x20), 8), 0) << a << " " << b;
}
