// hle_intuition.cpp - intuition.library: custom screens without titles or gadgets, one borderless
// window per screen, IDCMP messages for the mouse, the keyboard and timer ticks, the pointer, the
// display rethink that stacks the screens' ViewPorts into intuition's View, Remember lists and the
// hand-over of EasyRequestArgs to the requester code.
//
// Anything that would need Kickstart's ROM font (titles, borders, system gadgets, the Workbench
// screen) stops the machine and says so. The display itself is graphics' work: intuition fills
// the ViewPorts and asks graphics to compile, merge and load them.
#include <cstdint>

#include "hle.h"

namespace {

// ViewLord and the three pointers are fields inside IntuitionBase, so these are Amiga addresses:
// ACTIVE_WINDOW names the cell that holds the pointer and must be read with hle_r32, while
// VIEW_LORD is itself the address of the View.
constexpr uint32_t IB = HLE_INTUITION_BASE;
constexpr uint32_t VIEW_LORD = IB + 34, ACTIVE_WINDOW = IB + 52, ACTIVE_SCREEN = IB + 56,
                   FIRST_SCREEN = IB + 60;
// One fixed node serves the whole run. hle_int_build fills it in and install_input_handler links
// it into the handler list, so it must never be linked twice.
constexpr uint32_t INPUT_HANDLER_NODE = 0xC03A60;
constexpr int8_t INPUT_HANDLER_PRI = 50;

// NewScreen and Screen.
constexpr uint32_t NS_LEFT = 0, NS_TOP = 2, NS_WIDTH = 4, NS_HEIGHT = 6, NS_DEPTH = 8,
                   NS_DETAILPEN = 10, NS_BLOCKPEN = 11, NS_VIEWMODES = 12, NS_TYPE = 14, NS_FONT = 16,
                   NS_DEFAULTTITLE = 20, NS_GADGETS = 24, NS_CUSTOMBITMAP = 28;
// The ViewPort, RastPort, BitMap and LayerInfo lie inside the Screen, so their addresses come from
// adding the offset, not from reading a pointer. In the mouse position Y comes before X.
constexpr uint32_t SC_NEXT = 0, SC_FIRSTWINDOW = 4, SC_LEFT = 8, SC_TOP = 10, SC_WIDTH = 12,
                   SC_HEIGHT = 14, SC_MOUSEY = 16, SC_MOUSEX = 18, SC_FLAGS = 20, SC_TITLE = 22,
                   SC_DEFAULTTITLE = 26, SC_FONT = 40, SC_VIEWPORT = 44, SC_RASTPORT = 84,
                   SC_BITMAP = 184, SC_LAYERINFO = 224, SC_DETAILPEN = 330, SC_BLOCKPEN = 331,
                   SC_SIZE = 346;
// OpenScreen copies the NewScreen type into SC_FLAGS, so the CUSTOMBITMAP bit survives there and
// later tells CloseScreen who owns the bitplanes.
constexpr uint16_t CUSTOMSCREEN = 0x000F, SHOWTITLE = 0x0010, CUSTOMBITMAP = 0x0040;

// NewWindow and Window.
constexpr uint32_t NW_LEFT = 0, NW_TOP = 2, NW_WIDTH = 4, NW_HEIGHT = 6, NW_DETAILPEN = 8,
                   NW_BLOCKPEN = 9, NW_IDCMPFLAGS = 10, NW_FLAGS = 14, NW_FIRSTGADGET = 18,
                   NW_TITLE = 26, NW_SCREEN = 30, NW_MINWIDTH = 38, NW_TYPE = 46;
// WD_MINWIDTH is the first of four consecutive words, which OpenWindow copies in one loop.
constexpr uint32_t WD_LEFT = 4, WD_TOP = 6, WD_WIDTH = 8, WD_HEIGHT = 10, WD_MOUSEY = 12,
                   WD_MOUSEX = 14, WD_MINWIDTH = 16, WD_FLAGS = 24, WD_TITLE = 32, WD_WSCREEN = 46,
                   WD_RPORT = 50, WD_POINTER = 74, WD_PTRHEIGHT = 78, WD_PTRWIDTH = 79,
                   WD_XOFFSET = 80, WD_YOFFSET = 81, WD_IDCMPFLAGS = 82, WD_USERPORT = 86,
                   WD_WINDOWPORT = 90, WD_DETAILPEN = 98, WD_BLOCKPEN = 99, WD_GZZWIDTH = 112,
                   WD_GZZHEIGHT = 114, WD_WLAYER = 124, WD_SIZE = 136;
// WFLG_REFRESHBITS is a two-bit field, so its values must be compared under the mask.
// WFLG_FURNITURE takes in BORDERLESS so that one comparison can demand that bit and forbid the
// rest: 0x1800 leaves 0x800 and passes, 0x0808 leaves 0x808 and is refused.
constexpr uint32_t WFLG_REPORTMOUSE = 0x200, WFLG_BORDERLESS = 0x800, WFLG_ACTIVATE = 0x1000,
                   WFLG_WINDOWACTIVE = 0x2000, WFLG_REFRESHBITS = 0xC0, WFLG_SUPER_BITMAP = 0x80,
                   WFLG_FURNITURE = 0xC0F; // gadgets, GIMMEZEROZERO, and BORDERLESS itself

// IntuiMessage, IDCMP classes and input events.
constexpr uint32_t IM_CLASS = 20, IM_CODE = 24, IM_QUALIFIER = 26, IM_MOUSEX = 32, IM_MOUSEY = 34,
                   IM_IDCMPWINDOW = 44, IM_SIZE = 52;
constexpr uint32_t IDCMP_MOUSEBUTTONS = 0x8, IDCMP_MOUSEMOVE = 0x10, IDCMP_RAWKEY = 0x400,
                   IDCMP_INTUITICKS = 0x400000;
constexpr uint32_t IE_NEXTEVENT = 0, IE_CLASS = 4, IE_CODE = 6, IE_QUALIFIER = 8, IE_X = 10, IE_Y = 12;
constexpr uint8_t IECLASS_RAWKEY = 1, IECLASS_RAWMOUSE = 2;
constexpr uint16_t IECODE_NOBUTTON = 0xFF;
// A game's handler could hand on a list that never ends; real lists hold at most 16 events.
constexpr int MAX_EVENTS = 256;

// A Remember node is three longwords: the next node at 0, the block's size at 4 and its address at
// 8.
constexpr uint32_t REMEMBER_SIZE = 12;
// Cleared memory is relied on: fields that the open calls don't write, such as a new window's
// UserPort or a new screen's first window and mouse position, must read as 0.
constexpr uint32_t CHIP_CLEAR = MEMF_PUBLIC | MEMF_CHIP | MEMF_CLEAR;
constexpr uint32_t TICK_FRAMES = 5; // ten INTUITICKS a second

// Amiga words arrive zero-extended, so a coordinate of -10 reads as 0xFFF6. This takes the low 16
// bits as a signed value and gives -10 back.
int32_t sign16(uint32_t v) { return int16_t(uint16_t(v)); }
Cpu &cpu(Machine *m) { return m->cpu; }

// amiga_fatal returns here, so the caller gets 0 and must stop by itself. The open calls chain
// these allocations, each made only if the one before it succeeded, so that one failure gives one
// message.
uint32_t alloc_or_fail(Machine *m, uint32_t size, const char *what) {
    uint32_t block = hle_alloc(m, size, CHIP_CLEAR, 0);
    if (!block) amiga_fatal(m, "intuition: no memory for %s", what);
    return block;
}

// In an exec list the head of an empty list points at the tail marker, whose successor is 0. A
// node with a nonzero successor is therefore a real entry.
bool real_node(Machine *m, uint32_t node) { return hle_r32(m, node + LN_SUCC) != 0; }

// ---- IDCMP.

void free_message(Machine *m, uint32_t message) {
    // The pending tick may come back as a reply or be thrown away unread when its window closes.
    // Both ways end here, and if the field kept the freed address hle_int_vblank would send no
    // more ticks.
    if (message == m->hle.tick_pending) m->hle.tick_pending = 0;
    hle_free(m, message, IM_SIZE);
}

// Frees every message on a port's list.
void free_messages(Machine *m, uint32_t port) {
    // A message freed twice stops the machine, which ends a list that runs in a circle.
    while (uint32_t message = m->fatal ? 0 : hle_rem_head(m, port + MP_MSGLIST)) free_message(m, message);
}

// The messages the game has replied collect on the WindowPort; they are intuition's to free.
void reclaim_replies(Machine *m, uint32_t window) { free_messages(m, hle_r32(m, window + WD_WINDOWPORT)); }

// Sets a window's IDCMP flags, making or removing its UserPort; -1 after a fatal error.
int int_set_idcmp(Machine *m, uint32_t window, uint32_t flags) {
    // Together with the branches below this keeps a rule the senders depend on: a window with
    // nonzero flags has a UserPort. Changing one nonzero set to another touches only the flags, so
    // the port, its signal and its queued messages stay.
    hle_w32(m, window + WD_IDCMPFLAGS, flags);
    uint32_t port = hle_r32(m, window + WD_USERPORT);
    if (flags && !port) {
        port = hle_alloc(m, MP_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
        if (!port) {
            amiga_fatal(m, "intuition: no memory for %s", "an IDCMP port");
            return -1;
        }
        // The signal is allocated for the running task, which is also the task the port will
        // signal. So the task that opens the window or first sets flags is the one that must wait
        // on the port.
        int32_t signal = hle_exec_alloc_signal(m, -1);
        if (signal < 0) {
            // The port isn't linked to the window yet, so it can simply be freed.
            hle_free(m, port, MP_SIZE);
            amiga_fatal(m, "intuition: no free signal for an IDCMP port");
            return -1;
        }
        hle_init_port(m, port, PA_SIGNAL, uint8_t(signal), hle_r32(m, HLE_EXEC_BASE + EB_THISTASK));
        hle_w32(m, window + WD_USERPORT, port);
    } else if (!flags && port) {
        // The port can't go while messages hang on it, which is why lvo_close_window empties it
        // before asking for flags 0.
        if (real_node(m, hle_r32(m, port + MP_MSGLIST + LH_HEAD))) {
            amiga_fatal(m, "ModifyIDCMP(0) with messages still queued");
            return -1;
        }
        // The signal number is stored in the port, so it has to be read before the port is freed.
        hle_exec_free_signal(m, hle_r8(m, port + MP_SIGBIT));
        hle_free(m, port, MP_SIZE);
        hle_w32(m, window + WD_USERPORT, 0);
    }
    return 0;
}

// Sends one IntuiMessage to the window's UserPort; returns it, or 0 after a fatal error.
uint32_t int_message(Machine *m, uint32_t window, uint32_t im_class, uint16_t code, uint16_t qualifier) {
    // The window must have a UserPort. Callers make sure of it by testing the IDCMP flags first.
    // The message belongs to intuition and is freed only by free_message, after a reply or when
    // the window closes.
    uint32_t message = hle_alloc(m, IM_SIZE, CHIP_CLEAR, 0);
    if (!message) {
        amiga_fatal(m, "intuition: no memory for an IntuiMessage");
        return 0;
    }
    hle_w8(m, message + LN_TYPE, NT_MESSAGE);
    // The reply goes to the WindowPort, where reclaim_replies finds it.
    hle_w32(m, message + MN_REPLYPORT, hle_r32(m, window + WD_WINDOWPORT));
    hle_w16(m, message + MN_LENGTH, IM_SIZE);
    hle_w32(m, message + IM_CLASS, im_class);
    hle_w16(m, message + IM_CODE, code);
    hle_w16(m, message + IM_QUALIFIER, qualifier);
    // The mouse position is copied from the window, so hle_int_input has to update it before it
    // sends.
    hle_w16(m, message + IM_MOUSEX, hle_r16(m, window + WD_MOUSEX));
    hle_w16(m, message + IM_MOUSEY, hle_r16(m, window + WD_MOUSEY));
    hle_w32(m, message + IM_IDCMPWINDOW, window);
    hle_put_msg(m, hle_r32(m, window + WD_USERPORT), message);
    return message;
}

// ---- The display.

// Stacks the screens' ViewPorts into ViewLord from the back: each screen shows down to three
// lines above the top of the one in front of it, and one hidden entirely is left out.
void int_rethink(Machine *m) {
    // The chain is rebuilt from nothing on each call, so a screen that was closed or is now
    // covered drops out of it.
    hle_w32(m, VIEW_LORD + VIEW_VIEWPORT, 0);
    // The start values lie below any normal screen, so the front screen keeps its full height.
    // From then on front_top is the top line of the last screen shown, and limit is two less, so
    // that a screen ending exactly three lines above still counts as uncut.
    int32_t front_top = 0x7FFF, limit = front_top - 2;
    for (uint32_t s = hle_r32(m, FIRST_SCREEN), steps = 0;
         s && hle_walk_on(m, steps, "IntuitionBase's screen list", FIRST_SCREEN); s = hle_r32(m, s + SC_NEXT)) {
        int32_t top = sign16(hle_r16(m, s + SC_TOP)), height = sign16(hle_r16(m, s + SC_HEIGHT));
        // With a front screen at top 100, a 200-line screen at top 0 ends at 200, not below the
        // limit of 98, so it gets 100 - 0 - 3 = 97 lines. At top 100 it would get -3 and be
        // skipped, leaving front_top and limit as they were.
        int32_t visible = top + height < limit ? height : front_top - top - 3;
        if (visible <= 0) continue;
        uint32_t vp = s + SC_VIEWPORT;
        // Only the ViewPort's height is cut; SC_HEIGHT keeps the real one, so the screen grows
        // back once the one in front of it closes.
        hle_w16(m, vp + VP_DHEIGHT, uint32_t(visible));
        hle_w16(m, vp + VP_DYOFFSET, uint32_t(top));
        hle_w16(m, vp + VP_DXOFFSET, hle_r16(m, s + SC_LEFT));
        // Screens are walked from the front and each is put at the head of the chain. As a screen
        // is shown only if it starts above the last one, the chain ends up ordered from the top of
        // the display down.
        hle_w32(m, vp + VP_NEXT, hle_r32(m, VIEW_LORD + VIEW_VIEWPORT));
        hle_w32(m, VIEW_LORD + VIEW_VIEWPORT, vp);
        front_top = top;
        limit = top - 2;
    }
    // The copper lists are built only after the heights and offsets are final, then merged, then
    // loaded. Each step works on the result of the one before, so a fatal error stops the
    // sequence.
    for (uint32_t vp = hle_r32(m, VIEW_LORD + VIEW_VIEWPORT), steps = 0;
         vp && hle_walk_on(m, steps, "the View's ViewPort chain", VIEW_LORD); vp = hle_r32(m, vp + VP_NEXT))
        hle_gfx_make_vport(m, VIEW_LORD, vp);
    if (m->fatal) return;
    hle_gfx_mrgcop(m, VIEW_LORD);
    if (!m->fatal) hle_gfx_load_view(m, VIEW_LORD);
}

// ---- Screens.

bool screen_refused(Machine *m, uint32_t ns) {
    // All checks run before anything is allocated. The result is the machine's fatal flag, so true
    // means that the machine has stopped and the caller must just return.
    uint16_t type = hle_r16(m, ns + NS_TYPE);
    int32_t width = sign16(hle_r16(m, ns + NS_WIDTH)), height = sign16(hle_r16(m, ns + NS_HEIGHT));
    int32_t depth = sign16(hle_r16(m, ns + NS_DEPTH));
    uint32_t title = hle_r32(m, ns + NS_DEFAULTTITLE);
    // Only the low four bits name the screen type, so 0x004F, a custom screen with its own bitmap,
    // passes. An empty title string counts as no title.
    if ((type & 0xF) != CUSTOMSCREEN)
        amiga_fatal(m, "OpenScreen: screen type 0x%04X is not implemented (only CUSTOMSCREEN)", type);
    else if (title && hle_r8(m, title))
        amiga_fatal(m, "OpenScreen: a screen title needs Kickstart's ROM font (topaz), which this runtime does not have");
    else if (hle_r32(m, ns + NS_GADGETS))
        amiga_fatal(m, "OpenScreen: screen gadgets are not implemented");
    else if (width < 0 || height < 0 || depth < 1 || depth > 6)
        amiga_fatal(m, "OpenScreen: a %d x %d screen of depth %d is not implemented", width, height, depth);
    return m->fatal;
}

// The screen's own bitmap: a copy of the caller's, or one raster per plane.
bool screen_bitmap(Machine *m, uint32_t ns, uint32_t screen) {
    const uint32_t bm = screen + SC_BITMAP;
    if (hle_r16(m, ns + NS_TYPE) & CUSTOMBITMAP) {
        // Only the BitMap structure is copied. Its plane pointers still lead to the caller's
        // memory, which CloseScreen leaves alone.
        uint32_t custom = hle_r32(m, ns + NS_CUSTOMBITMAP);
        for (uint32_t i = 0; i < BM_SIZE; i += 4) hle_w32(m, bm + i, hle_r32(m, custom + i));
        return true;
    }
    uint32_t width = hle_r16(m, ns + NS_WIDTH), height = hle_r16(m, ns + NS_HEIGHT);
    uint32_t depth = hle_r16(m, ns + NS_DEPTH);
    hle_gfx_init_bitmap(m, bm, depth, width, height);
    for (uint32_t p = 0; p < depth; p++) {
        // Each plane is allocated with the screen's full width and height. CloseScreen frees it
        // with SC_WIDTH and SC_HEIGHT, so those fields must go on matching the sizes used here.
        uint32_t plane = hle_gfx_alloc_raster(m, width, height);
        if (!plane) {
            amiga_fatal(m, "OpenScreen: no chip memory for the bitplanes");
            return false;
        }
        hle_w32(m, bm + BM_PLANES + 4 * p, plane);
    }
    return true;
}

void install_input_handler(Machine *m) {
    // The first OpenScreen links the handler and the flag keeps later ones from linking the same
    // node again, which would corrupt the list. The handler stays linked when screens close;
    // without an active window it passes the events on and does nothing else.
    if (m->hle.int_handler_installed) return;
    hle_enqueue(m, HLE_INPUT_HANDLERS, INPUT_HANDLER_NODE);
    // Events are collected only once the device is open, and a game that relies on IDCMP alone may
    // never open it.
    hle_input_open(m);
    m->hle.int_handler_installed = 1;
}

int lvo_open_screen(Machine *m) {
    const uint32_t ns = cpu(m).a[0];
    // D0 is cleared at the start so that every early return below reports failure to the caller.
    cpu(m).d[0] = 0;
    if (screen_refused(m, ns)) return 0;
    int32_t left = sign16(hle_r16(m, ns + NS_LEFT)), top = sign16(hle_r16(m, ns + NS_TOP));
    uint16_t width = hle_r16(m, ns + NS_WIDTH), height = hle_r16(m, ns + NS_HEIGHT);
    uint16_t depth = hle_r16(m, ns + NS_DEPTH), type = hle_r16(m, ns + NS_TYPE);
    uint16_t modes = hle_r16(m, ns + NS_VIEWMODES);
    amiga_logf(m, "intuition: OpenScreen %d x %d x %d at %d,%d, type 0x%04X, modes 0x%04X", width, height,
               depth, left, top, type, modes);
    // The chain stops at the first failure, and the single fatal test after it covers all three
    // blocks.
    uint32_t screen = alloc_or_fail(m, SC_SIZE, "a Screen");
    uint32_t rasinfo = screen ? alloc_or_fail(m, RI_SIZE, "a RasInfo") : 0;
    uint32_t colormap = rasinfo ? hle_gfx_color_map(m, 32) : 0;
    if (rasinfo && !colormap) amiga_fatal(m, "intuition: no memory for %s", "a ColorMap");
    if (m->fatal) return 0;

    hle_w16(m, screen + SC_LEFT, uint32_t(left));
    hle_w16(m, screen + SC_TOP, uint32_t(top));
    hle_w16(m, screen + SC_WIDTH, width);
    hle_w16(m, screen + SC_HEIGHT, height);
    // Keeping the whole type word here preserves CUSTOMBITMAP for lvo_close_screen.
    hle_w16(m, screen + SC_FLAGS, type | SHOWTITLE);
    hle_w32(m, screen + SC_TITLE, hle_r32(m, ns + NS_DEFAULTTITLE));
    hle_w32(m, screen + SC_DEFAULTTITLE, hle_r32(m, ns + NS_DEFAULTTITLE));
    hle_w32(m, screen + SC_FONT, hle_r32(m, ns + NS_FONT));
    hle_w8(m, screen + SC_DETAILPEN, hle_r8(m, ns + NS_DETAILPEN));
    hle_w8(m, screen + SC_BLOCKPEN, hle_r8(m, ns + NS_BLOCKPEN));
    if (!screen_bitmap(m, ns, screen)) return 0;

    // The ViewPort reaches the bitmap through the RasInfo and the RastPort points at it directly,
    // so what is drawn through the RastPort lands in the planes on display.
    const uint32_t vp = screen + SC_VIEWPORT, rp = screen + SC_RASTPORT;
    hle_w32(m, rasinfo + RI_BITMAP, screen + SC_BITMAP);
    hle_gfx_init_vport(m, vp);
    hle_w16(m, vp + VP_DWIDTH, width);
    hle_w16(m, vp + VP_DHEIGHT, height);
    hle_w16(m, vp + VP_MODES, modes);
    hle_w32(m, vp + VP_RASINFO, rasinfo);
    hle_w32(m, vp + VP_COLORMAP, colormap);
    hle_gfx_init_rastport(m, rp);
    hle_w32(m, rp + RP_BITMAP, screen + SC_BITMAP);

    // The head of the list is the front of the display. The screen must be complete and linked
    // before int_rethink runs, as that builds the display from this list.
    hle_w32(m, screen + SC_NEXT, hle_r32(m, FIRST_SCREEN));
    hle_w32(m, FIRST_SCREEN, screen);
    hle_w32(m, ACTIVE_SCREEN, screen);
    install_input_handler(m);
    int_rethink(m);
    cpu(m).d[0] = screen;
    return 0;
}

void unlink_screen(Machine *m, uint32_t screen) {
    // link is the address of the cell that points to the current screen: FIRST_SCREEN at first,
    // then the previous screen's SC_NEXT. Removing the first screen and a later one is thus the
    // same write. A screen that isn't in the list changes nothing.
    uint32_t link = FIRST_SCREEN;
    for (uint32_t s = hle_r32(m, link), steps = 0;
         s && hle_walk_on(m, steps, "IntuitionBase's screen list", FIRST_SCREEN); link = s + SC_NEXT, s = hle_r32(m, link)) {
        if (s == screen) {
            hle_w32(m, link, hle_r32(m, s + SC_NEXT));
            return;
        }
    }
}

int lvo_close_screen(Machine *m) {
    const uint32_t screen = cpu(m).a[0];
    // A window keeps pointers to its screen and draws into its bitmap, so the screen can't go
    // first.
    if (hle_r32(m, screen + SC_FIRSTWINDOW)) {
        amiga_fatal(m, "CloseScreen with windows still open");
        return 0;
    }
    // The screen leaves the list and the display is rebuilt without it before its copper lists,
    // colour map and planes are freed; otherwise the display would still be using freed memory.
    unlink_screen(m, screen);
    // The screen now in front becomes the active one, or 0 if this was the last.
    if (hle_r32(m, ACTIVE_SCREEN) == screen) hle_w32(m, ACTIVE_SCREEN, hle_r32(m, FIRST_SCREEN));
    int_rethink(m);
    const uint32_t vp = screen + SC_VIEWPORT, bm = screen + SC_BITMAP;
    hle_gfx_free_vport_coplists(m, vp);
    hle_gfx_free_color_map(m, hle_r32(m, vp + VP_COLORMAP));
    hle_free(m, hle_r32(m, vp + VP_RASINFO), RI_SIZE);
    if (!(hle_r16(m, screen + SC_FLAGS) & CUSTOMBITMAP)) {
        uint32_t width = hle_r16(m, screen + SC_WIDTH), height = hle_r16(m, screen + SC_HEIGHT);
        for (uint32_t p = 0; p < hle_r8(m, bm + BM_DEPTH); p++)
            hle_gfx_free_raster(m, hle_r32(m, bm + BM_PLANES + 4 * p), width, height);
    }
    // The ViewPort and BitMap are part of this block, so it is freed after everything that is read
    // through them.
    hle_free(m, screen, SC_SIZE);
    cpu(m).d[0] = 1;
    return 0;
}

// ---- Windows.

bool window_refused(Machine *m, uint32_t nw) {
    // The screen pointer is tested in the first condition, and the later ones that read through it
    // are reached only if it isn't 0. As with screens, true means the machine has stopped.
    uint32_t screen = hle_r32(m, nw + NW_SCREEN), flags = hle_r32(m, nw + NW_FLAGS);
    uint32_t title = hle_r32(m, nw + NW_TITLE);
    int32_t left = sign16(hle_r16(m, nw + NW_LEFT)), top = sign16(hle_r16(m, nw + NW_TOP));
    int32_t width = sign16(hle_r16(m, nw + NW_WIDTH)), height = sign16(hle_r16(m, nw + NW_HEIGHT));
    // NW_TYPE has to equal CUSTOMSCREEN exactly; no extra bits are masked off here, unlike in
    // screen_refused.
    if (hle_r16(m, nw + NW_TYPE) != CUSTOMSCREEN || !screen)
        amiga_fatal(m, "OpenWindow: only windows on a custom screen are implemented");
    else if ((flags & WFLG_FURNITURE) != WFLG_BORDERLESS || hle_r32(m, nw + NW_FIRSTGADGET) || (title && hle_r8(m, title)))
        amiga_fatal(m, "OpenWindow: borders, a title or gadgets (flags 0x%08X) are not implemented; they need Kickstart's ROM font (topaz)", flags);
    else if ((flags & WFLG_REFRESHBITS) == WFLG_SUPER_BITMAP)
        amiga_fatal(m, "OpenWindow: a SUPER_BITMAP window is not implemented");
    else if (left < 0 || top < 0 || left + width > sign16(hle_r16(m, screen + SC_WIDTH)) ||
             top + height > sign16(hle_r16(m, screen + SC_HEIGHT)))
        amiga_fatal(m, "OpenWindow: a %d x %d window at %d,%d does not fit its screen", width, height, left, top);
    else if (hle_r32(m, screen + SC_FIRSTWINDOW))
        amiga_fatal(m, "OpenWindow: a second window on one screen is not implemented");
    return m->fatal;
}

int lvo_open_window(Machine *m) {
    const uint32_t nw = cpu(m).a[0];
    cpu(m).d[0] = 0;
    if (window_refused(m, nw)) return 0;
    // Window, RastPort, Layer and WindowPort are allocated in a chain, so a nonzero port proves
    // that all four exist. lvo_close_window frees each with the same size.
    uint32_t window = alloc_or_fail(m, WD_SIZE, "a Window");
    uint32_t rp = window ? alloc_or_fail(m, RP_SIZE, "a RastPort") : 0;
    uint32_t layer = rp ? alloc_or_fail(m, LAYER_SIZE, "a Layer") : 0;
    uint32_t port = layer ? alloc_or_fail(m, MP_SIZE, "a WindowPort") : 0;
    if (!port) return 0;

    const uint32_t screen = hle_r32(m, nw + NW_SCREEN), flags = hle_r32(m, nw + NW_FLAGS);
    uint16_t left = hle_r16(m, nw + NW_LEFT), top = hle_r16(m, nw + NW_TOP);
    uint16_t width = hle_r16(m, nw + NW_WIDTH), height = hle_r16(m, nw + NW_HEIGHT);
    hle_w16(m, window + WD_LEFT, left);
    hle_w16(m, window + WD_TOP, top);
    hle_w16(m, window + WD_WIDTH, width);
    hle_w16(m, window + WD_HEIGHT, height);
    hle_w16(m, window + WD_GZZWIDTH, width);
    hle_w16(m, window + WD_GZZHEIGHT, height);
    // Eight bytes are four words: the minimum width and height, then the maximum width and height.
    for (uint32_t i = 0; i < 8; i += 2) hle_w16(m, window + WD_MINWIDTH + i, hle_r16(m, nw + NW_MINWIDTH + i));
    hle_w32(m, window + WD_FLAGS, flags);
    hle_w32(m, window + WD_TITLE, hle_r32(m, nw + NW_TITLE));
    hle_w32(m, window + WD_WSCREEN, screen);
    hle_w32(m, window + WD_RPORT, rp);
    hle_w32(m, window + WD_WLAYER, layer);
    hle_w8(m, window + WD_DETAILPEN, hle_r8(m, nw + NW_DETAILPEN));
    hle_w8(m, window + WD_BLOCKPEN, hle_r8(m, nw + NW_BLOCKPEN));
    // PA_IGNORE lets replies gather without signalling any task. Nobody waits for them;
    // reclaim_replies looks through the port from time to time.
    hle_init_port(m, port, PA_IGNORE, 0, 0);
    hle_w32(m, window + WD_WINDOWPORT, port);

    hle_gfx_init_rastport(m, rp);
    hle_w32(m, rp + RP_LAYER, layer);
    // The window has no bitmap of its own. It draws into the screen's, with the layer giving its
    // place there.
    hle_w32(m, rp + RP_BITMAP, screen + SC_BITMAP);
    hle_w32(m, layer + LAYER_RP, rp);
    hle_w16(m, layer + LAYER_BOUNDS + 0, left);
    hle_w16(m, layer + LAYER_BOUNDS + 2, top);
    // The bounds are inclusive: a window at left 0 and 320 wide ends at 319.
    hle_w16(m, layer + LAYER_BOUNDS + 4, uint32_t(left + width - 1));
    hle_w16(m, layer + LAYER_BOUNDS + 6, uint32_t(top + height - 1));
    hle_w32(m, layer + LAYER_LAYERINFO, screen + SC_LAYERINFO);
    hle_w32(m, layer + LAYER_WINDOW, window);
    hle_w32(m, screen + SC_FIRSTWINDOW, window);

    // This needs the cleared UserPort field, so that nonzero flags create a port. After a fatal
    // error D0 is still 0.
    if (int_set_idcmp(m, window, hle_r32(m, nw + NW_IDCMPFLAGS)) < 0) return 0;
    // A window that doesn't ask for activation never becomes the active one here, and so gets no
    // mouse, key or tick messages.
    if (flags & WFLG_ACTIVATE) {
        hle_w32(m, window + WD_FLAGS, flags | WFLG_WINDOWACTIVE);
        hle_w32(m, ACTIVE_WINDOW, window);
    }
    cpu(m).d[0] = window;
    return 0;
}

int lvo_close_window(Machine *m) {
    const uint32_t window = cpu(m).a[0];
    // The order matters: unread messages go first, because int_set_idcmp stops the machine if it
    // has to remove a port that still holds some. Replies are collected while the WindowPort still
    // exists.
    if (uint32_t port = hle_r32(m, window + WD_USERPORT)) free_messages(m, port);
    reclaim_replies(m, window);
    if (int_set_idcmp(m, window, 0) < 0) return 0;
    uint32_t screen = hle_r32(m, window + WD_WSCREEN);
    // Both pointers are cleared before the memory goes. ACTIVE_WINDOW above all, since the input
    // handler and the vertical blank follow it whenever it isn't 0.
    if (hle_r32(m, screen + SC_FIRSTWINDOW) == window) hle_w32(m, screen + SC_FIRSTWINDOW, 0);
    if (hle_r32(m, ACTIVE_WINDOW) == window) hle_w32(m, ACTIVE_WINDOW, 0);
    hle_free(m, hle_r32(m, window + WD_RPORT), RP_SIZE);
    hle_free(m, hle_r32(m, window + WD_WLAYER), LAYER_SIZE);
    hle_free(m, hle_r32(m, window + WD_WINDOWPORT), MP_SIZE);
    hle_free(m, window, WD_SIZE);
    return 0;
}

int lvo_modify_idcmp(Machine *m) {
    // D0 carries the new flags in and the result out: 1 for success, 0 after a fatal error.
    cpu(m).d[0] = int_set_idcmp(m, cpu(m).a[0], cpu(m).d[0]) == 0;
    return 0;
}

// ---- The pointer, titles, the View.

int lvo_clear_pointer(Machine *m) {
    hle_w32(m, cpu(m).a[0] + WD_POINTER, 0);
    return 0;
}

int lvo_set_pointer(Machine *m) {
    const Cpu &c = cpu(m);
    uint32_t window = c.a[0];
    // The image address and sizes are only recorded in the window. The offsets are kept as single
    // bytes, so -1 is stored as 0xFF.
    hle_w32(m, window + WD_POINTER, c.a[1]);
    hle_w8(m, window + WD_PTRHEIGHT, c.d[0] & 0xFF);
    hle_w8(m, window + WD_PTRWIDTH, c.d[1] & 0xFF);
    hle_w8(m, window + WD_XOFFSET, c.d[2] & 0xFF);
    hle_w8(m, window + WD_YOFFSET, c.d[3] & 0xFF);
    return 0;
}

int lvo_show_title(Machine *m) {
    uint32_t screen = cpu(m).a[0];
    uint16_t flags = hle_r16(m, screen + SC_FLAGS);
    // Only the flag changes. Screens with a title text are refused on opening, so there is no
    // title bar to redraw.
    hle_w16(m, screen + SC_FLAGS, cpu(m).d[0] ? flags | SHOWTITLE : flags & ~SHOWTITLE);
    return 0;
}

int lvo_view_address(Machine *m) {
    cpu(m).d[0] = VIEW_LORD;
    return 0;
}

int lvo_make_screen(Machine *m) {
    // This compiles one screen's ViewPort without merging or loading, so the change shows only
    // after a later rethink or an equivalent merge and load by the game.
    hle_gfx_make_vport(m, VIEW_LORD, cpu(m).a[0] + SC_VIEWPORT);
    cpu(m).d[0] = 0;
    return 0;
}

int lvo_rethink_display(Machine *m) {
    int_rethink(m);
    cpu(m).d[0] = 0;
    return 0;
}

// ---- Remember lists, time, locks, the Workbench.

int lvo_alloc_remember(Machine *m) {
    const Cpu &c = cpu(m);
    uint32_t key = c.a[0], size = c.d[0];
    // Node and block are allocated together or not at all: if the block fails, the node is given
    // back. Running out of memory here is an ordinary result of 0, not a fatal error as in
    // alloc_or_fail.
    uint32_t node = hle_alloc(m, REMEMBER_SIZE, MEMF_PUBLIC, 0);
    uint32_t block = node ? hle_alloc(m, size, c.d[1], 0) : 0;
    if (!block) {
        if (node) hle_free(m, node, REMEMBER_SIZE);
        cpu(m).d[0] = 0;
        return 0;
    }
    // The new node goes to the head of the list that starts at key, so the list runs from the
    // newest block to the oldest.
    hle_w32(m, node + 0, hle_r32(m, key));
    hle_w32(m, node + 4, size);
    hle_w32(m, node + 8, block);
    hle_w32(m, key, node);
    cpu(m).d[0] = block;
    return 0;
}

int lvo_free_remember(Machine *m) {
    uint32_t key = cpu(m).a[0];
    bool really_forget = cpu(m).d[0] != 0;
    for (uint32_t node = hle_r32(m, key); node && !m->fatal;) {
        // The link is read before the node that holds it is freed.
        uint32_t next = hle_r32(m, node);
        // With D0 zero only the nodes are freed, and the blocks stay allocated as the caller's
        // own.
        if (really_forget) hle_free(m, hle_r32(m, node + 8), hle_r32(m, node + 4));
        hle_free(m, node, REMEMBER_SIZE);
        node = next;
    }
    // Clearing the key makes a second call find an empty list and free nothing twice.
    hle_w32(m, key, 0);
    return 0;
}

int lvo_current_time(Machine *m) {
    uint32_t seconds, micros;
    hle_dos_time(m, &seconds, &micros);
    hle_w32(m, cpu(m).a[0], seconds);
    hle_w32(m, cpu(m).a[1], micros);
    return 0;
}

int lvo_lock_ibase(Machine *m) {
    // Nothing is locked, so the lock value is 0 and unlocking has nothing to undo.
    cpu(m).d[0] = 0;
    return 0;
}

int lvo_unlock_ibase(Machine *) { return 0; }

// The boot CLI's window counts as the Workbench: it closes once, after ENDCLI.
int lvo_close_workbench(Machine *m) {
    Hle &h = m->hle;
    // The result is 1 only for the call that closes the window. Calls before ENDCLI and any repeat
    // get 0.
    bool closes = h.cli_window_open && h.endcli;
    if (closes) h.cli_window_open = 0;
    cpu(m).d[0] = closes;
    return 0;
}

int lvo_open_workbench(Machine *m) {
    amiga_fatal(m, "OpenWorkBench: the Workbench screen needs Kickstart's ROM font (topaz), which this runtime does not have");
    return 0;
}

int lvo_easy_request_args(Machine *m) {
    const Cpu &c = cpu(m);
    if (!hle_con_request(m, c.a[0], c.a[1], c.a[2], c.a[3])) return 0;
    // The request isn't answered within this call, so the CPU is sent to HLE_REQUEST_PARK. This is
    // the only function in the table that sets pc, and the only one that returns 1 instead of 0.
    cpu(m).pc = HLE_REQUEST_PARK;
    return 1;
}

// lvo is the function's library offset as a positive number, and hle_int_call passes on whatever
// run returns.
struct IntuitionFunction {
    uint16_t lvo;
    int (*run)(Machine *);
};
// Offsets 384 and 390 share one function because int_rethink recompiles every ViewPort in the
// chain anyway. The table is searched from the start, so its order doesn't matter, but each offset
// may appear only once to have effect.
constexpr IntuitionFunction intuition_functions[] = {
    {60, lvo_clear_pointer},     {66, lvo_close_screen},      {72, lvo_close_window},
    {78, lvo_close_workbench},   {84, lvo_current_time},      {150, lvo_modify_idcmp},
    {198, lvo_open_screen},      {204, lvo_open_window},      {210, lvo_open_workbench},
    {270, lvo_set_pointer},      {282, lvo_show_title},       {294, lvo_view_address},
    {378, lvo_make_screen},      {384, lvo_rethink_display},  {390, lvo_rethink_display},
    {396, lvo_alloc_remember},   {408, lvo_free_remember},    {414, lvo_lock_ibase},
    {420, lvo_unlock_ibase},     {588, lvo_easy_request_args},
};

} // namespace

int hle_int_call(Machine *m, uint32_t offset) {
    for (const IntuitionFunction &f : intuition_functions)
        if (f.lvo == offset) return f.run(m);
    // -1 marks an offset that isn't in the table, distinct from the 0 and 1 the functions return.
    return -1;
}

void hle_int_build(Machine *m) {
    // This only prepares the View and the handler node; the node joins the handler list at the
    // first OpenScreen. The library's name must already be set, since the node borrows its
    // pointer.
    hle_gfx_init_view(m, VIEW_LORD);
    const uint32_t node = INPUT_HANDLER_NODE;
    hle_w8(m, node + LN_TYPE, NT_INTERRUPT);
    hle_w8(m, node + LN_PRI, uint8_t(INPUT_HANDLER_PRI));
    hle_w32(m, node + LN_NAME, hle_r32(m, IB + LN_NAME));
    hle_w32(m, node + IS_DATA, IB);
    hle_w32(m, node + IS_CODE, HLE_INPUT_HANDLER);
}

// intuition's input handler: the events go on unchanged; the active window hears of them.
void hle_int_input(Machine *m) {
    uint32_t events = cpu(m).a[0];
    // The result is set before any early return, so the next handler gets the full list even when
    // no window is active.
    cpu(m).d[0] = events;
    uint32_t window = hle_r32(m, ACTIVE_WINDOW);
    if (!window) return;
    // Answered messages are freed before new ones are allocated, which keeps a busy window from
    // piling them up.
    reclaim_replies(m, window);
    const uint32_t screen = hle_r32(m, window + WD_WSCREEN);
    int count = 0;
    for (uint32_t e = events; e && !m->fatal; e = hle_r32(m, e + IE_NEXTEVENT)) {
        if (++count > MAX_EVENTS) {
            amiga_fatal(m, "intuition: the input event list at 0x%06X does not end", events);
            return;
        }
        uint32_t idcmp = hle_r32(m, window + WD_IDCMPFLAGS);
        uint16_t code = hle_r16(m, e + IE_CODE), qualifier = hle_r16(m, e + IE_QUALIFIER);
        switch (hle_r8(m, e + IE_CLASS)) {
        case IECLASS_RAWMOUSE: {
            // The position stays within 0 to size - 1, and is 0 for a size of 0. From 310 on a
            // 320-wide screen, a move of +20 gives 330 and is held at 319.
            auto clamp = [](int32_t v, int32_t size) { return v < 0 ? 0 : v >= size ? (size > 0 ? size - 1 : 0) : v; };
            int32_t x = clamp(sign16(hle_r16(m, screen + SC_MOUSEX)) + sign16(hle_r16(m, e + IE_X)),
                              sign16(hle_r16(m, screen + SC_WIDTH)));
            int32_t y = clamp(sign16(hle_r16(m, screen + SC_MOUSEY)) + sign16(hle_r16(m, e + IE_Y)),
                              sign16(hle_r16(m, screen + SC_HEIGHT)));
            hle_w16(m, screen + SC_MOUSEX, uint32_t(x));
            hle_w16(m, screen + SC_MOUSEY, uint32_t(y));
            // The screen holds the absolute position and the window gets it relative to its own
            // corner: 319 with the window at left 100 gives 219. It is negative when the pointer
            // is left of or above the window.
            hle_w16(m, window + WD_MOUSEX, uint32_t(x - sign16(hle_r16(m, window + WD_LEFT))));
            hle_w16(m, window + WD_MOUSEY, uint32_t(y - sign16(hle_r16(m, window + WD_TOP))));
            // Movement that comes with a button change still updates the position, but only the
            // button message is sent. Plain movement needs both the IDCMP flag and REPORTMOUSE.
            if (code == IECODE_NOBUTTON) {
                if (idcmp & IDCMP_MOUSEMOVE && hle_r32(m, window + WD_FLAGS) & WFLG_REPORTMOUSE)
                    int_message(m, window, IDCMP_MOUSEMOVE, code, qualifier);
            } else if (idcmp & IDCMP_MOUSEBUTTONS) {
                int_message(m, window, IDCMP_MOUSEBUTTONS, code, qualifier);
            }
            break;
        }
        case IECLASS_RAWKEY:
            if (idcmp & IDCMP_RAWKEY) int_message(m, window, IDCMP_RAWKEY, code, qualifier);
            break;
        }
    }
}

// Every fifth frame the active window may get an INTUITICKS; never more than one unreplied.
void hle_int_vblank(Machine *m) {
    if (m->frame_count % TICK_FRAMES) return;
    uint32_t window = hle_r32(m, ACTIVE_WINDOW);
    if (!window || !(hle_r32(m, window + WD_IDCMPFLAGS) & IDCMP_INTUITICKS)) return;
    // Freeing the replies must come before the test below, because freeing the answered tick is
    // what clears tick_pending.
    reclaim_replies(m, window);
    if (m->hle.tick_pending) return;
    // The one pending tick is shared by all windows. After a failed allocation the result is 0, so
    // nothing is left marked as pending.
    m->hle.tick_pending = int_message(m, window, IDCMP_INTUITICKS, 0, m->hle.qualifiers);
}
