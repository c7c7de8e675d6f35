// hle.h - the system libraries answered by host code: the addresses of the system built in Amiga
// memory, the dispatcher's calling convention, the continuation stack through which host code
// calls 68000 code, exec's memory, list, signal and I/O helpers, and the entry points of every
// library module.
//
// Every library vector is a JMP into the window 0xF00000-0xF1FFFF: bits 16-12 of the target are
// the library index, bits 11-0 the LVO offset. Index 15 is the system's own entry block.
// A library call function reads its arguments from machine.cpu and returns <0 for an LVO it does
// not implement, 0 when done (the dispatcher performs the RTS), >0 when it has set the PC itself.
#pragma once

#include "amiga.h"

// ---- Fixed addresses of the system in Amiga memory.
constexpr uint32_t HLE_EXEC_BASE = 0xC0032A;
constexpr uint32_t HLE_GFX_BASE = 0xC05434;
constexpr uint32_t HLE_TD_BASE = 0xC02A24;
// trackdisk.device's unit structures for DF0-DF3 (the ports OpenDevice puts in io_Unit).
inline constexpr uint32_t HLE_TD_UNITS[4] = {0xC02A80, 0xC02AC0, 0xC02B80, 0xC02BC0};
constexpr uint32_t HLE_INPUT_BASE = 0xC02E24;
constexpr uint32_t HLE_INTUITION_BASE = 0xC05B3C;
constexpr uint32_t HLE_DOS_BASE = 0xC06414;
constexpr uint32_t HLE_LAYERS_BASE = 0xC068D8;
constexpr uint32_t HLE_AUDIO_BASE = 0xC03924;
constexpr uint32_t HLE_EXPANSION_BASE = 0xC034A4;
constexpr uint32_t HLE_POTGO_BASE = 0xC07014;
constexpr uint32_t HLE_CIAA_BASE = 0xC07098;
constexpr uint32_t HLE_CIAB_BASE = 0xC07158;
constexpr uint32_t HLE_TIMER_BASE = 0xC07444;
constexpr uint32_t HLE_KEYBOARD_BASE = 0xC07624;
constexpr uint32_t HLE_UTILITY_BASE = 0xC06D28;
constexpr uint32_t HLE_DISK_BASE = 0xC07824;

constexpr uint32_t HLE_MEM_HEADER = 0x000400;
constexpr uint32_t HLE_COPINIT = 0x000420;
constexpr uint32_t HLE_COPINIT_END = 0x000474; // the copper list's closing WAIT
constexpr uint32_t HLE_NULL_SPRITE = 0x000478;
constexpr uint32_t HLE_CHIP_FREE = 0x0059E8; // the first byte the allocator hands out

constexpr uint32_t HLE_THIS_TASK = 0xC01570;
constexpr uint32_t HLE_BOOT_STACK = 0xC014B2;
constexpr uint32_t HLE_BOOT_REQUEST = 0xC014E2;
constexpr uint32_t HLE_SERVER_LISTS = 0xC02B00; // PORTS, COPER, VERTB, EXTER, NMI, 16 bytes apart
constexpr uint32_t HLE_NAME_STRINGS = 0xC02C00;
constexpr uint32_t HLE_BOOT_PORT = 0xC02D00;
constexpr uint32_t HLE_CIAA_SERVER_NODE = 0xC02D40;
constexpr uint32_t HLE_CIAB_SERVER_NODE = 0xC02D60;
constexpr uint32_t HLE_INPUT_HANDLERS = 0xC02E70;
constexpr uint32_t HLE_INPUT_EVENTS = 0xC02F00;
constexpr uint32_t HLE_DOS_RESIDENT = 0xC03700;
constexpr uint32_t HLE_SYS_STACK_LOWER = 0xC7E800;
constexpr uint32_t HLE_SYS_STACK_UPPER = 0xC80000;

// ---- The system entry block (library index 15).
constexpr uint32_t HLE_ENTRY_BLOCK = 0xF0F000; // + 4n: exception vector n
constexpr uint32_t HLE_BOOT_RETURN = 0xF0F400;
constexpr uint32_t HLE_SERVER_CHAIN = 0xF0F404; // iv_Code marking a server list; never executed
constexpr uint32_t HLE_WAIT_TOF = 0xF0F408;
constexpr uint32_t HLE_CONTINUE = 0xF0F40C;
constexpr uint32_t HLE_VBLANK_SERVER = 0xF0F410;
constexpr uint32_t HLE_CIAA_SERVER = 0xF0F414;
constexpr uint32_t HLE_CIAB_SERVER = 0xF0F418;
constexpr uint32_t HLE_DOS_INIT = 0xF0F41C;
constexpr uint32_t HLE_CLI_RETURN = 0xF0F420;
constexpr uint32_t HLE_DELAY = 0xF0F424;
constexpr uint32_t HLE_WAIT = 0xF0F428;
constexpr uint32_t HLE_INPUT_HANDLER = 0xF0F42C;
constexpr uint32_t HLE_AUDIO_INTERRUPT = 0xF0F430;
constexpr uint32_t HLE_KEYBOARD_INTERRUPT = 0xF0F434;
constexpr uint32_t HLE_EMPTY_HANDLER = 0xF0F438;
constexpr uint32_t HLE_CON_PARK = 0xF0F43C;
constexpr uint32_t HLE_REQUEST_PARK = 0xF0F440;
constexpr uint32_t HLE_RESUME = 0xF0F444;

// ---- AmigaOS structure offsets and constants used across the libraries.
constexpr uint32_t LN_SUCC = 0, LN_PRED = 4, LN_TYPE = 8, LN_PRI = 9, LN_NAME = 10;
constexpr uint32_t LH_HEAD = 0, LH_TAIL = 4, LH_TAILPRED = 8, LH_TYPE = 12;
constexpr uint32_t LIB_FLAGS = 14, LIB_NEGSIZE = 16, LIB_POSSIZE = 18, LIB_VERSION = 20,
                   LIB_REVISION = 22, LIB_IDSTRING = 24, LIB_OPENCNT = 32;
constexpr uint32_t IS_DATA = 14, IS_CODE = 18;
constexpr uint32_t IV_DATA = 0, IV_CODE = 4, IV_NODE = 8;
constexpr uint32_t MP_FLAGS = 14, MP_SIGBIT = 15, MP_SIGTASK = 16, MP_MSGLIST = 20, MP_SIZE = 34;
constexpr uint32_t MN_REPLYPORT = 14, MN_LENGTH = 18;
constexpr uint32_t IO_DEVICE = 20, IO_UNIT = 24, IO_COMMAND = 28, IO_FLAGS = 30, IO_ERROR = 31,
                   IO_ACTUAL = 32, IO_LENGTH = 36, IO_DATA = 40, IO_OFFSET = 44;
constexpr uint32_t TC_STATE = 15, TC_SIGALLOC = 18, TC_SIGWAIT = 22, TC_SIGRECVD = 26,
                   TC_MEMENTRY = 74;
constexpr uint32_t EB_CHKBASE = 38, EB_SYSSTKUPPER = 54, EB_SYSSTKLOWER = 58, EB_MAXLOCMEM = 62,
                   EB_MAXEXTMEM = 78, EB_CHKSUM = 82, EB_INTVECTS = 84, EB_THISTASK = 276,
                   EB_QUANTUM = 288, EB_IDNESTCNT = 294, EB_TDNESTCNT = 295, EB_ATTNFLAGS = 296,
                   EB_TASKSIGALLOC = 316, EB_TASKTRAPALLOC = 320, EB_MEMLIST = 322,
                   EB_RESOURCELIST = 336, EB_DEVICELIST = 350, EB_INTRLIST = 364, EB_LIBLIST = 378,
                   EB_PORTLIST = 392, EB_TASKREADY = 406, EB_TASKWAIT = 420,
                   EB_VBLANKFREQUENCY = 530, EB_POWERSUPPLYFREQUENCY = 531,
                   EB_SEMAPHORELIST = 532, EB_ECLOCKFREQUENCY = 568;

constexpr uint8_t NT_TASK = 1, NT_INTERRUPT = 2, NT_DEVICE = 3, NT_MSGPORT = 4, NT_MESSAGE = 5,
                  NT_FREEMSG = 6, NT_REPLYMSG = 7, NT_RESOURCE = 8, NT_LIBRARY = 9, NT_MEMORY = 10,
                  NT_SOFTINT = 11, NT_SIGNALSEM = 15;

constexpr uint32_t MEMF_PUBLIC = 1, MEMF_CHIP = 2, MEMF_FAST = 4, MEMF_CLEAR = 0x10000,
                   MEMF_LARGEST = 0x20000;
constexpr uint32_t IOF_QUICK = 1, PA_SIGNAL = 0, PA_SOFTINT = 1, PA_IGNORE = 2, PF_ACTION = 3;

// ---- graphics structures shared by graphics, intuition, layers and the console.
constexpr uint32_t VIEW_VIEWPORT = 0, VIEW_LOFCPRLIST = 4, VIEW_DYOFFSET = 12, VIEW_DXOFFSET = 14,
                   VIEW_SIZE = 18;
constexpr uint32_t VP_NEXT = 0, VP_COLORMAP = 4, VP_DSPINS = 8, VP_UCOPINS = 20, VP_DWIDTH = 24,
                   VP_DHEIGHT = 26, VP_DXOFFSET = 28, VP_DYOFFSET = 30, VP_MODES = 32,
                   VP_SPRITEPRIORITIES = 34, VP_RASINFO = 36, VP_SIZE = 40;
constexpr uint32_t RI_BITMAP = 4, RI_RXOFFSET = 8, RI_RYOFFSET = 10, RI_SIZE = 12;
constexpr uint32_t BM_BYTESPERROW = 0, BM_ROWS = 2, BM_FLAGS = 4, BM_DEPTH = 5, BM_PLANES = 8,
                   BM_SIZE = 40;
constexpr uint32_t CM_COUNT = 2, CM_COLORTABLE = 4, CM_SIZE = 8;
constexpr uint32_t RP_LAYER = 0, RP_BITMAP = 4, RP_MASK = 24, RP_FGPEN = 25, RP_BGPEN = 26,
                   RP_AOLPEN = 27, RP_DRAWMODE = 28, RP_LINEPTRN = 34, RP_CP_X = 36, RP_CP_Y = 38,
                   RP_FONT = 52, RP_SIZE = 100;
constexpr uint32_t LAYER_RP = 12, LAYER_BOUNDS = 16, LAYER_WINDOW = 40, LAYER_LAYERINFO = 68,
                   LAYER_CLIPREGION = 126, LAYER_SIZE = 160;
// GfxBase fields.
constexpr uint32_t GB_ACTIVIEW = 0x22, GB_COPINIT = 0x26, GB_LOFLIST = 0x32,
                   GB_SPRITERESERVED = 0xA6, GB_CHIPREVBITS0 = 0xEC, GB_MEMTYPE = 0xED;

// ---- The library table: one entry per HLE library index (null names for 9-15).
struct HleName {
    const char *name;
    uint32_t base;
    uint16_t neg_size, pos_size, version, revision;
    uint8_t type;     // NT_LIBRARY, NT_DEVICE or NT_RESOURCE
    uint16_t list;    // ExecBase list it is linked into, 0 for none
};
enum { HLE_INDICES = 23, HLE_SYSTEM_INDEX = 15, HLE_FIRST_STUB_INDEX = 8 };
extern const HleName hle_names[HLE_INDICES];

// ---- Continuation frame kinds.
constexpr uint32_t HLE_FRAME_HANDLER = 0, HLE_FRAME_SERVERS = 1, HLE_FRAME_SOFT = 2,
                   HLE_FRAME_INPUT = 3, HLE_FRAME_LIBRARY = 4, HLE_FRAME_CIA = 5,
                   HLE_FRAME_REQUEST = 6, HLE_FRAME_FORMAT = 7, HLE_FRAME_RUN = 8;

// ---- The framework (hle.cpp).
void hle_build(Machine *m);
int hle_dispatch(Machine *m);
void hle_jump_table(Machine *m, uint32_t base, uint32_t neg_size, uint32_t index);
// Calls 68000 code at `code`; it returns through 0xF0F40C to the frame's continuation.
void hle_call(Machine *m, const Hle::Frame &frame, uint32_t code);
// A frame holding the CPU's D0, D1, A0, A1, A5 and A6.
Hle::Frame hle_frame(const Machine *m, uint32_t kind);
void hle_end(Machine *m, const Hle::Frame &frame);
void hle_next_soft(Machine *m, const Hle::Frame &frame);
void hle_icr_server(Machine *m, int which);
void hle_rts(Machine *m);
uint32_t hle_pop32(Machine *m);
void hle_push32(Machine *m, uint32_t value);

// Memory access with the CPU's decoding and timing.
inline uint8_t hle_r8(Machine *m, uint32_t a) { return mem_read8(m, a); }
inline uint16_t hle_r16(Machine *m, uint32_t a) { return mem_read16(m, a); }
inline uint32_t hle_r32(Machine *m, uint32_t a) { return mem_read32(m, a); }
inline void hle_w8(Machine *m, uint32_t a, uint32_t v) { mem_write8(m, a, v); }
inline void hle_w16(Machine *m, uint32_t a, uint32_t v) { mem_write16(m, a, v); }
inline void hle_w32(Machine *m, uint32_t a, uint32_t v) { mem_write32(m, a, v); }

// Strings: 0 when the Amiga string equals the text; writes text and NUL; copies at most 63
// characters into a 64-byte buffer, always terminated.
int hle_strcmp(Machine *m, uint32_t address, const char *text);
uint32_t hle_string(Machine *m, uint32_t address, const char *text);
void hle_name(Machine *m, uint32_t address, char buffer[64]);

// exec lists.
void hle_new_list(Machine *m, uint32_t list, uint8_t type);
void hle_add_tail(Machine *m, uint32_t list, uint32_t node);
void hle_remove(Machine *m, uint32_t node);
uint32_t hle_rem_head(Machine *m, uint32_t list);
void hle_enqueue(Machine *m, uint32_t list, uint32_t node);
// The host walks lists in Amiga memory with a bound: RAM holds no more nodes than this, so a walk
// that goes on has met links that run in a circle, and it stops the machine rather than the host.
constexpr uint32_t HLE_WALK_STEPS = (AMIGA_CHIP_SIZE + AMIGA_SLOW_SIZE) / 8;
// True while a walk along the `what` at `list` may take another step (counted in `steps`); false
// once the machine has stopped, or when this step is one too many, which stops it.
bool hle_walk_on(Machine *m, uint32_t &steps, const char *what, uint32_t list);
// Long calls. Copying, filling and drawing on data the program sizes is machine time, a tick for
// every HLE_BYTES_PER_TICK bytes of memory written, and a call does no more of it at a time than
// the rest of the scan line holds: with work left it parks on the resume entry, the frame loop
// goes on (interrupts, the next frame, the host's events), and the entry serves the same vector
// again. The call keeps its progress in its scratch registers or in longs it pushed before
// parking, which it pops when hle_resumed() says it goes on.
constexpr uint64_t HLE_BYTES_PER_TICK = 4;
inline bool hle_resumed(const Machine *m) { return m->hle_resumed; }
// The bytes the call may still write before the scan line ends.
inline uint64_t hle_budget(const Machine *m) {
    return (SCHED_LINE_TICKS - m->cycles % SCHED_LINE_TICKS) * HLE_BYTES_PER_TICK;
}
inline void hle_charge(Machine *m, uint64_t bytes) { m->cycles += (bytes + HLE_BYTES_PER_TICK - 1) / HLE_BYTES_PER_TICK; }
// Runs work units from `done` up to `total`, `unit(i)` doing unit i and giving the bytes it wrote
// (counted as at least 1), while the scan line lasts, and at least one; charges them and returns
// the units done then.
template <class Unit> uint64_t hle_work(Machine *m, uint64_t done, uint64_t total, Unit unit) {
    const uint64_t budget = hle_budget(m);
    uint64_t spent = 0;
    while (done < total && !m->fatal && spent < budget) {
        const uint64_t bytes = unit(done++);
        spent += bytes ? bytes : 1;
    }
    hle_charge(m, spent);
    return done;
}
// Of `bytes` bytes to copy or fill, those the call does now, charged: the scan line's share, at
// least one.
inline uint32_t hle_work_bytes(Machine *m, uint32_t bytes) {
    const uint64_t share = hle_budget(m), n = share < bytes ? share : bytes;
    hle_charge(m, n);
    return uint32_t(n);
}
// The length of the NUL-terminated string at `address`, which must end in the RAM it starts in;
// reading it is machine time. If it does not end there, stops the machine with "<call>: the string
// at 0x%06X has no end in memory" and gives 0.
uint32_t hle_string_length(Machine *m, const char *call, uint32_t address);
// Parks the call being served on the resume entry; the library function returns its result.
int hle_resume_later(Machine *m);
// Whether `length` bytes from `address` lie in RAM; if not, stops the machine with "<call>: <what>
// at 0x%06X, <length> bytes, runs outside memory" and gives false.
bool hle_check_ram(Machine *m, const char *call, const char *what, uint32_t address, uint64_t length);
// Whether rows `first_row` to `last_row` of a picture at `address` (a bitmap plane, a font's
// glyph data), `stride` bytes apart, lie in RAM from byte `from` to byte `to` of each row (offsets
// that may be negative); if not, stops the machine naming the call, what it is, its address and
// stride and the rows.
bool hle_check_rows(Machine *m, const char *call, const char *what, uint32_t address, uint32_t stride,
                    int64_t first_row, int64_t last_row, int64_t from, int64_t to);
// The names of a BitMap's planes in those messages.
extern const char *const hle_plane_names[8];

void hle_put_msg(Machine *m, uint32_t port, uint32_t message);
// An empty MsgPort with its action (PA_SIGNAL...), signal bit and task.
void hle_init_port(Machine *m, uint32_t port, uint8_t action, uint8_t signal, uint32_t task);

// ---- exec.library (hle_exec.cpp).
int hle_exec_call(Machine *m, uint32_t offset);
void hle_mem_init(Machine *m);
uint32_t hle_alloc(Machine *m, uint32_t size, uint32_t requirements, uint32_t location);
void hle_free(Machine *m, uint32_t address, uint32_t size);
int hle_wait(Machine *m, uint32_t mask, uint32_t port, uint32_t request);
int hle_wait_entry(Machine *m);
// Device I/O functions (hle_td_io and the like) return 1 when the request is complete, 0 when it
// was queued to complete later, <0 after a fatal error; hle_begin_io replies complete requests.
int hle_begin_io(Machine *m, uint32_t request);
int hle_wait_io(Machine *m, uint32_t request);
void hle_exec_io_done(Machine *m, uint32_t request);
void hle_reply_msg(Machine *m, uint32_t message);
void hle_cause(Machine *m, uint32_t interrupt);
int32_t hle_exec_alloc_signal(Machine *m, int32_t number);
void hle_exec_free_signal(Machine *m, int32_t number);
// RawDoFmt's formatter. Its text goes to `text` (at most size - 1 characters and a NUL) or to
// Amiga memory at `address` (at most size characters, no NUL), or with neither nowhere; `length`
// counts every character of the text either way, so one pass can measure what the next writes.
// Returns the data stream position after the arguments consumed (so 0 for a null stream that
// none were taken from). A fatal error shows in machine->fatal.
struct HleFmtOut {
    char *text;
    uint32_t size, address, length;
};
uint32_t hle_fmt_out(Machine *m, uint32_t format, uint32_t data, HleFmtOut &out);
// The formatter into a host buffer, as above.
uint32_t hle_fmt(Machine *m, uint32_t format, uint32_t data, char *text, uint32_t size);
void hle_exec_lib_continue(Machine *m, const Hle::Frame &frame);
void hle_exec_fmt_continue(Machine *m, const Hle::Frame &frame);
// OpenLibrary's LIBS: road after the file loaded: builds the library from the ROMTag of the
// segment list's first hunk and opens it with the version asked for (0 for OldOpenLibrary).
int hle_exec_make_library(Machine *m, const char *name, uint32_t seglist, uint32_t version);

// ---- graphics.library's display half (hle_gfx.cpp): views, copper lists, colours, sprites,
// rasters and the software BltBitMap. Calls it does not serve go to the drawing half.
int hle_gfx_call(Machine *m, uint32_t offset);
void hle_gfx_vblank(Machine *m);
// FMODE was written, by the CPU or the copper: once the program's own list or code has written it,
// the reset that LoadView leaves for the next vertical blank is dropped.
void hle_gfx_fmode_written(Machine *m, bool from_copper);
// Compiles a ViewPort into its finished copper instructions; merges a View's ViewPorts, by their
// first lines, into its chip-RAM list; makes a View (or none) the displayed one.
void hle_gfx_make_vport(Machine *m, uint32_t view, uint32_t vp);
void hle_gfx_mrgcop(Machine *m, uint32_t view);
void hle_gfx_load_view(Machine *m, uint32_t view);
void hle_gfx_init_view(Machine *m, uint32_t view);
void hle_gfx_init_vport(Machine *m, uint32_t vp);
void hle_gfx_init_rastport(Machine *m, uint32_t rp);
// A BitMap's header for planes of `width` x `height` (its plane pointers untouched).
void hle_gfx_init_bitmap(Machine *m, uint32_t bm, uint32_t depth, uint32_t width, uint32_t height);
uint32_t hle_gfx_color_map(Machine *m, uint32_t entries); // 0 when out of memory
void hle_gfx_free_color_map(Machine *m, uint32_t cm);
uint32_t hle_gfx_alloc_raster(Machine *m, uint32_t width, uint32_t height); // 0 when out of memory
void hle_gfx_free_raster(Machine *m, uint32_t planes, uint32_t width, uint32_t height);
void hle_gfx_free_vport_coplists(Machine *m, uint32_t vp);
// Colour n of a ViewPort, patched into its compiled and merged copper lists when they exist.
void gfx_set_color(Machine *m, uint32_t vp, uint32_t n, uint16_t value);
// A SimpleSprite's control words from its position (vp may be 0).
void gfx_sprite_position(Machine *m, uint32_t vp, uint32_t sprite);
// The built-in 8 x 8 font: glyphs for 0x20-0x7F, one byte per row from the top, bit 7 leftmost.
extern const uint8_t hle_font8[96 * 8];
// graphics' drawing half (RastPort drawing, regions, CopList building): 0 served, -1 not.
int hle_draw_call(Machine *m, uint32_t offset);

// ---- intuition.library (hle_intuition.cpp).
int hle_int_call(Machine *m, uint32_t offset);
void hle_int_build(Machine *m);
void hle_int_vblank(Machine *m);
void hle_int_input(Machine *m);

// ---- The console, the Workbench screen and requesters (hle_con.cpp).
// The CON: window "CON:x/y/width/height/title": 1, or 0 after a fatal error.
int hle_con_open(Machine *m, const char *name);
// Interprets bytes from `buffer` in the CON: window while the scan line lasts (at least one),
// charged as machine time by the bytes of the screen's planes they change; gives how many (all of
// them with no window open).
uint32_t hle_con_write(Machine *m, uint32_t buffer, uint32_t length);
// Bytes taken from a typed line (none at once for a length of 0), or -1 when none is ready: the
// read is kept and the caller parks on the console entry, where hle_con_park completes it.
int32_t hle_con_read(Machine *m, uint32_t buffer, uint32_t length);
void hle_con_close(Machine *m);
int hle_con_park(Machine *m);
void hle_con_key(Machine *m, uint8_t raw_key);
void hle_con_vblank(Machine *m);
// Opens an EasyRequestArgs requester: 1, or 0 after a fatal error. The caller then parks on the
// requester entry, where hle_con_request_park returns the answer.
int hle_con_request(Machine *m, uint32_t window, uint32_t easy, uint32_t idcmp, uint32_t args);
int hle_con_request_park(Machine *m);
void hle_con_disk_inserted(Machine *m);
// While a requester waits: its pointer in display coordinates, and 1; else 0.
int hle_con_pointer(const Machine *m, int32_t *x, int32_t *y);

// ---- input.device (hle_input.cpp), keyboard.device (hle_kbd.cpp), layers.library
// (hle_layers.cpp).
int hle_in_call(Machine *m, uint32_t offset);
int hle_input_io(Machine *m, uint32_t request);
// OpenDevice: events start, with the present mouse state as the starting point.
void hle_input_open(Machine *m);
void hle_input_vblank(Machine *m);
void hle_input_key(Machine *m, uint8_t serial);
void hle_input_event(Machine *m, uint8_t ie_class, uint16_t code, int16_t x, int16_t y);
bool hle_input_pending(Machine *m);
void hle_input_take(Machine *m);
void hle_kbd_key(Machine *m, uint8_t raw_key);
int hle_kbd_io(Machine *m, uint32_t request);
int hle_kbd_call(Machine *m, uint32_t offset); // the device's BeginIO and AbortIO vectors
int hle_layers_call(Machine *m, uint32_t offset);

int hle_td_call(Machine *m, uint32_t offset);
int hle_td_io(Machine *m, uint32_t request);

int hle_dos_call(Machine *m, uint32_t offset);
void hle_dos_build(Machine *m);
void hle_dos_boot(Machine *m);
void hle_dos_cli_return(Machine *m);
int hle_dos_packet(Machine *m, uint32_t port, uint32_t message);
uint32_t hle_dos_loadseg(Machine *m, const char *path);
void hle_dos_request_done(Machine *m, const Hle::Frame &frame);
void hle_dos_run_done(Machine *m, const Hle::Frame &frame);
// Refreshes the volume names of the drives (every insertion and ejection once dos is up).
void hle_dos_mount(Machine *m);
// The system time for timer.device and intuition.
void hle_dos_time(Machine *m, uint32_t *seconds, uint32_t *micros);

int hle_timer_io(Machine *m, uint32_t request);
bool hle_timer_open(Machine *m, uint32_t unit);
void hle_timer_abort(Machine *m, uint32_t request);
void hle_timer_vblank(Machine *m);
// The device's vectors from BeginIO on (library index 19, through hle_res_call).
int hle_timer_call(Machine *m, uint32_t offset);

int hle_audio_call(Machine *m, uint32_t offset);
int hle_audio_io(Machine *m, uint32_t request);
uint32_t hle_audio_open(Machine *m, uint32_t request);
void hle_audio_abort(Machine *m, uint32_t request);
void hle_audio_interrupt(Machine *m, int channel);

int hle_res_call(Machine *m, uint32_t index, uint32_t offset);
void hle_res_build(Machine *m);
// The next CIA interrupt handler among the pending ICR bits (which are updated), or 0.
uint32_t hle_res_icr_next(Machine *m, int which, uint32_t *bits);
