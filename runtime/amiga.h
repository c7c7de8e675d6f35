// amiga.h - the machine record of the emulated A1200 and the machine's entry points.
//
// The whole Amiga lives in one flat record, `Machine`, with no pointers into itself: a save state
// is a copy of named blocks of it and a reset clears them. Every module of the machine is a set of
// functions taking the record as first argument; none keeps state of its own (the interpreter's
// register file aside). The host owns the one instance and the disk images the roles point at.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Memory sizes and the 24-bit address map.
inline constexpr uint32_t AMIGA_CHIP_SIZE = 2u << 20;
inline constexpr uint32_t AMIGA_SLOW_SIZE = 512u << 10;
inline constexpr uint32_t AMIGA_SLOW_BASE = 0xC00000;
inline constexpr uint32_t AMIGA_HLE_BASE = 0xF00000; // library vectors jump here; never executed
inline constexpr uint32_t AMIGA_HLE_END = 0xF20000;
inline constexpr uint32_t AMIGA_DISK_SIZE = 901120; // 80 cylinders x 2 heads x 11 sectors x 512
inline constexpr uint32_t AMIGA_RAM_SIZE = AMIGA_CHIP_SIZE + AMIGA_SLOW_SIZE;
inline constexpr uint32_t AMIGA_PAGE_SHIFT = 8; // RAM pages a write marks: 256 bytes

// Beam timing: ticks are periods of the 7.09 MHz clock (half a colour clock), PAL, never interlaced.
inline constexpr uint32_t SCHED_LINE_TICKS = 454;
inline constexpr uint32_t SCHED_FRAME_LINES = 313;
inline constexpr uint32_t SCHED_FRAME_TICKS = SCHED_LINE_TICKS * SCHED_FRAME_LINES;

// The finished picture: row r shows line 25 + r / 2, column c lores position 120 + c / 2.
inline constexpr uint32_t AMIGA_FRAME_W = 670;
inline constexpr uint32_t AMIGA_FRAME_H = 576;

// INTREQ / INTENA bits.
inline constexpr uint16_t INT_TBE = 1u << 0;
inline constexpr uint16_t INT_DSKBLK = 1u << 1;
inline constexpr uint16_t INT_SOFT = 1u << 2;
inline constexpr uint16_t INT_PORTS = 1u << 3;
inline constexpr uint16_t INT_COPER = 1u << 4;
inline constexpr uint16_t INT_VERTB = 1u << 5;
inline constexpr uint16_t INT_BLIT = 1u << 6;
inline constexpr uint16_t INT_AUD0 = 1u << 7;
inline constexpr uint16_t INT_AUD1 = 1u << 8;
inline constexpr uint16_t INT_AUD2 = 1u << 9;
inline constexpr uint16_t INT_AUD3 = 1u << 10;
inline constexpr uint16_t INT_RBF = 1u << 11;
inline constexpr uint16_t INT_DSKSYNC = 1u << 12;
inline constexpr uint16_t INT_EXTER = 1u << 13;
inline constexpr uint16_t INT_INTEN = 1u << 14;
inline constexpr uint16_t INT_SETCLR = 1u << 15;

#include "blitter.h"
#include "cia.h"
#include "copper.h"
#include "denise.h"
#include "disk.h"
#include "paula.h"

// The 68EC020's registers as the machine sees them between interpreter slices.
struct Cpu {
    uint32_t d[8];
    uint32_t a[8];      // a[7] is the stack pointer of the current mode
    uint32_t sp_other;  // the other mode's stack pointer
    uint16_t sr;        // system byte only: T1, S and the interrupt mask (masked with 0xA700)
    uint8_t x, n, z, v, c;
    uint32_t pc;
    uint8_t stopped;    // STOP executed, waiting for an interrupt
    uint8_t ipl_seen;   // interrupt level pending at the previous instruction boundary
};

// The 68EC020's control registers, reached by MOVEC (VBR also by the interrupt entry, CACR by
// exec's CacheControl). Between slices they are here; the interpreter holds them during a slice.
struct CpuControl {
    uint32_t vbr, msp, sfc, dfc, cacr, caar;
};

inline constexpr int HLE_LIBS_COUNTED = 8;
inline constexpr int HLE_LVO_SLOTS = 256;

struct Hle {
    uint32_t lvo_calls[HLE_LIBS_COUNTED][HLE_LVO_SLOTS]; // calls per library and LVO / 6

    // A host function waiting for 68000 code it called to return through 0xF0F40C.
    struct Frame {
        uint32_t kind, arg, bit, node;
        uint32_t d0, d1, a0, a1, a5, a6; // registers saved for the end of the callback
    };
    enum { FRAMES = 8, SOFT_QUEUE = 16, STUBS = 7 };
    Frame frames[FRAMES]; // the continuation stack, innermost last
    uint32_t frame_depth;

    // exec: what the parked task waits for, the pending software interrupts, stub libraries.
    uint32_t wait_mask, wait_port, wait_io;
    uint32_t soft_queue[SOFT_QUEUE]; // Interrupt nodes, first in first out
    uint32_t soft_count;
    uint32_t stub_bases[STUBS]; // stub n answers HLE library index 8 + n
    uint32_t stub_count;

    // Read by the system entries, set by the libraries that park the CPU there or feed them.
    uint32_t tof_frame;     // WaitTOF returns once frame_count reaches it
    uint32_t delay_until;   // dos Delay returns once frame_count reaches it
    uint8_t dos_running;    // dos has booted: OpenLibrary may load from LIBS:
    uint32_t event_count;   // input events queued at 0xC02F00
    uint32_t event_passing; // events handed to the input handler pass now running, 0 for none

    // trackdisk: each drive's disk change count (raised by every insertion and ejection) and the
    // motor state TD_MOTOR reports, one for all drives.
    uint32_t td_changes[4];
    uint8_t td_motor;

    // dos: the volumes seen, assigns, open files, overlaid programs, each drive's handler port,
    // the clock, a pending volume request, and the Initial CLI with the command it runs.
    // Slots are filled from braced temporaries: the explicit zero keeps the stack bytes a hole
    // there would carry out of the saved state, which is the same bytes on every system.
    struct DosFile {
        uint8_t in_use, unit; // unit: drive 0-3; 0xFD CON:, 0xFE NIL:, 0xFF the Initial CLI
        uint16_t zero;
        uint32_t header, size, pos;
        uint32_t fh; // BCPL pointer of the FileHandle
    };
    static_assert(std::has_unique_object_representations_v<DosFile>, "a DosFile has no padding");
    struct DosVolume {
        char name[32];
        uint32_t node; // its DosList node
    };
    struct DosAssign {
        char name[8];
        int8_t drive;
        uint32_t block;
    };
    struct DosOverlay {
        uint32_t seglist, table, table_size, hunks, hunks_size, fh; // seglist 0: a free entry
    };
    enum { DOS_VOLUMES = 8, DOS_ASSIGNS = 8, DOS_FILES = 16, DOS_OVERLAYS = 4 };
    char drive_volumes[4][32];
    DosVolume volumes[DOS_VOLUMES];
    uint32_t volume_count;
    DosAssign assigns[DOS_ASSIGNS];
    uint32_t assign_count;
    DosFile files[DOS_FILES]; // slot 0: the Initial CLI's console handle
    char requested_volume[32];
    DosOverlay overlays[DOS_OVERLAYS];
    uint32_t handler_ports[4];
    uint64_t clock_base; // ticks of 1/50 s at boot
    uint32_t clock_frame;
    uint8_t script_drive, endcli, cli_window_open;
    uint32_t script_block, script_pos;
    uint32_t cli_process, cli_struct;
    uint32_t cmd_seglist, cmd_stack, cmd_stack_size, cmd_args, cmd_args_size, cmd_input, cmd_output;

    // input.device and keyboard.device: the keyboard qualifiers, the mouse counters and buttons as
    // the last vertical blank saw them, and one bit per raw key held down.
    uint8_t input_open;
    uint16_t qualifiers;
    uint8_t last_mouse_x, last_mouse_y, last_left, last_right;
    uint8_t key_matrix[16];

    // graphics: FMODE goes back to 0 at the next vertical blank (set by LoadView).
    uint8_t gfx_fmode_reset;

    // intuition: the INTUITICKS message not yet replied (0 for none), and whether its input
    // handler is in input.device's list.
    uint32_t tick_pending;
    uint8_t int_handler_installed;

    // ciaa.resource and ciab.resource: the Interrupt holding each ICR bit 0-4, 0 when free.
    uint32_t cia_vectors[2][5];

    // potgo.resource: the POTGO bits handed out, and the last value written through it.
    uint16_t potgo_allocated, potgo_value;

    // timer.device: the queued requests, unordered, with the machine time each is due.
    enum { TIMER_QUEUE = 16 };
    uint32_t timer_requests[TIMER_QUEUE];
    uint64_t timer_due[TIMER_QUEUE];
    uint32_t timer_count;

    // audio.device: per channel, its allocation and the queued writes, the playing one first;
    // and the last allocation key handed out.
    struct AudioChannel {
        enum { QUEUE = 8 };
        uint32_t queue[QUEUE];
        uint8_t count;
        uint8_t allocated;
        uint8_t preloaded; // the next write is in AUDxLC/AUDxLEN, taken at the end of this cycle
        uint8_t finishing; // ADCMD_FINISH with ADIOF_SYNCCYCLE is pending
        int8_t priority;   // ln_Pri of the allocating request: kept, never compared
        uint16_t key;
        uint32_t cycles_done; // audio interrupts since the playing write started
    };
    AudioChannel audio_channels[4];
    uint16_t audio_key;

    // The console: the Workbench screen (its bitmap's first plane, 0 until it opens, and the
    // block holding its copper list and View), one CON: window with its text area, cursor,
    // escape state and input line, and the read that waits for a line.
    enum { CON_PARAMS = 4, CON_LINE = 128, CON_PLANES_BYTES = 2 * 80 * 256 };
    uint32_t con_planes, con_view_block;
    uint8_t con_open, con_cursor_shown, con_escape, con_param_count, con_space_seen;
    int16_t con_x, con_y, con_width, con_height;
    int16_t con_columns, con_rows, con_column, con_row;
    uint16_t con_params[CON_PARAMS];
    uint8_t con_line[CON_LINE];
    uint8_t con_line_length, con_line_done, con_shift, con_left_amiga;
    uint32_t con_read_buffer, con_read_length;

    // The requester: its size, the saved background under it, the caller's IDCMP word, the
    // gadgets, the View shown before, the pointer (kept between requesters) with the mouse as
    // last seen, and the gadget under the pressed button (255 for none).
    enum { REQ_GADGETS = 8 };
    uint8_t req_open, req_answered, req_gadget_count, req_pressed, req_last_left;
    uint8_t req_last_mouse_x, req_last_mouse_y;
    int32_t req_answer;
    uint16_t req_width, req_height, req_gadget_top;
    uint16_t req_gadget_left[REQ_GADGETS], req_gadget_width[REQ_GADGETS];
    uint32_t req_save, req_idcmp, req_idcmp_flags, req_previous_view, req_pointer;
    int16_t req_pointer_x, req_pointer_y;
};

// A disk role's images, owned by the host's disk layer.
struct DiskRole {
    const uint8_t *data;  // what the drive reads: the writable copy if any, else the image
    uint8_t *overlay;     // writable copy, null for a write-protected role
    const uint8_t *image; // the pristine image as imported
    uint8_t dirty;        // the game wrote since the host last flushed
};

struct LoadRecord {
    uint8_t bytes[16];
};

typedef void (*AmigaLogFn)(const char *text);

struct Machine {
    uint8_t chip[AMIGA_CHIP_SIZE];
    uint8_t slow[AMIGA_SLOW_SIZE]; // directly behind chip: RAM offsets are one space

    Cpu cpu;
    CpuControl cpu_control;
    uint64_t cycles;      // CPU time in ticks
    uint64_t insns;       // instructions executed
    uint64_t done;        // time up to which the chipset has run
    uint32_t frame_count; // frames begun
    int32_t in_execute;   // 1 while the interpreter runs instructions (not in its own catch-ups)
    uint8_t cycle_carry;  // odd CPU cycle not yet counted as a tick
    uint8_t hle_resumed;  // 1 while a system call goes on with work it parked; not saved
    uint64_t next_event;  // the chipset's next event; the CPU runs without catching the chipset up
                          // before it. 0: to be worked out again. Not saved.
    uint8_t catch_up_every_insn; // tests only: catch up before every instruction, the reference
                                 // the event-driven catch-up is checked against
    uint8_t booted;

    Copper copper;
    Denise denise;
    Blit blit;
    Paula paula;
    Cia cia_a, cia_b;
    Floppy floppy;
    Hle hle;

    DiskRole roles[8];
    int8_t drive_role[4]; // role in each drive, -1 = empty
    LoadRecord loads[4096]; // appended to only, up to a reset
    uint32_t load_count;
    uint32_t load_reads;
    uint32_t disk_access;
    AudioOut audio_out; // the audio output's running values

    uint8_t keys[64]; // key events: bit 7 release, bits 6-0 raw key code
    uint32_t key_head, key_tail;

    int32_t show_sprites;
    int32_t system_cursor;
    int32_t host_cursor;
    int32_t host_pointer_absolute, host_pointer_x, host_pointer_y, host_pointer_step_x,
        host_pointer_step_y;

    int32_t hacks[16];
    uint8_t hack_state[16];
    int32_t hooks_armed;
    uint8_t hook_bitmap[(AMIGA_CHIP_SIZE + AMIGA_SLOW_SIZE) / 16]; // a bit per RAM word

    uint32_t frame[AMIGA_FRAME_W * AMIGA_FRAME_H];

    // What has changed since the rewind history last looked: a byte per RAM page any write
    // reached (set by every write path, also when the value stays the same); per row of the
    // picture drawn with other pixels, a byte and the columns from the first to past the last
    // changed; or everything, the whole record replaced (a reset, a loaded state). Host-side, not
    // saved.
    uint8_t written_pages[AMIGA_RAM_SIZE >> AMIGA_PAGE_SHIFT];
    uint8_t changed_rows[AMIGA_FRAME_H];
    uint16_t changed_columns[AMIGA_FRAME_H][2];
    uint8_t changed_all;

    int32_t fatal;
    char fatal_text[512];
    uint32_t log_once_keys[128];
    uint32_t log_once_count;
    int32_t log_once_full; // the "further kinds not shown" notice was logged
    AmigaLogFn log_fn;
};

// The full status register from the cpu block, and back.
inline uint16_t cpu_full_sr(const Cpu &c) {
    return uint16_t(c.sr | c.x << 4 | c.n << 3 | c.z << 2 | c.v << 1 | c.c);
}
inline void cpu_split_sr(Cpu &c, uint16_t sr) {
    c.sr = sr & 0xA700;
    c.x = (sr >> 4) & 1;
    c.n = (sr >> 3) & 1;
    c.z = (sr >> 2) & 1;
    c.v = (sr >> 1) & 1;
    c.c = sr & 1;
}

// ---- Machine life, logging, host input (amiga.cpp)
Machine *amiga_init(Machine *m);
void amiga_logf(Machine *m, const char *format, ...) __attribute__((format(printf, 2, 3)));
void amiga_log_once(Machine *m, uint32_t key, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void amiga_fatal(Machine *m, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Logs LENGTH bytes of the guest's text (NULs included) as one line after the host's PREFIX,
// which marks whose text it is.
void amiga_log_guest(Machine *m, const char *prefix, const char *bytes, size_t length);
// Bytes made safe for the host's terminal, as every log line and the fatal text are: control
// bytes (C0, DEL and C1, which some terminals read as CSI or OSC) become "\x1b" and the like,
// a backslash before an "x" or another backslash "\\" so that no escape can be forged, and the
// Latin-1 letters 0xA0-0xFF UTF-8. A guest's bytes can then neither start a line of their own nor
// drive the terminal. Whole escapes only, cut to fit SIZE (at least 1); returns the length written.
size_t amiga_escape(char *out, size_t size, const char *bytes, size_t length);
uint32_t amiga_crc32(const void *data, size_t length);
void amiga_key(Machine *m, int code, int released);
void amiga_mouse(Machine *m, int dx, int dy, int left, int right);
void amiga_joystick(Machine *m, int port, int bits);

// ---- Memory (mem.cpp). Addresses drop bits 31-24; word and long accesses may be odd.
uint8_t mem_read8(Machine *m, uint32_t address);
uint16_t mem_read16(Machine *m, uint32_t address);
uint32_t mem_read32(Machine *m, uint32_t address);
void mem_write8(Machine *m, uint32_t address, uint32_t value);
void mem_write16(Machine *m, uint32_t address, uint32_t value);
void mem_write32(Machine *m, uint32_t address, uint32_t value);
uint8_t mem_io_read8(Machine *m, uint32_t address);
void mem_io_write8(Machine *m, uint32_t address, uint32_t value);
const uint8_t *mem_ram(const Machine *m, uint32_t address);
// The host bytes of LENGTH bytes at ADDRESS, all in one RAM run, for the caller to write (the
// pages are marked written); null when the span is not wholly in RAM.
uint8_t *mem_ram_span(Machine *m, uint32_t address, uint32_t length);
// Whether LENGTH bytes from ADDRESS all lie in one RAM run (chip or slow RAM), without wrapping
// the 24-bit space; nothing (length 0) always does.
bool mem_in_ram(uint32_t address, uint64_t length);
// The bytes of RAM from ADDRESS to the end of its run (chip or slow RAM); 0 outside RAM.
uint32_t mem_ram_run(uint32_t address);
// Marks the whole record changed: after a reset or a loaded state.
inline void mem_mark_all(Machine *m) { m->changed_all = 1; }
uint16_t mem_chip16(const Machine *m, uint32_t address);
void mem_chip_write16(Machine *m, uint32_t address, uint16_t value);
void mem_dma_load(Machine *m, uint32_t address, const uint8_t *source, uint32_t count);

// ---- The interpreter binding (interp.cpp)
void interp_init(Machine *m);
int interp_run(Machine *m, int count, uint64_t until);
bool interp_hooked(const Machine *m, uint32_t pc); // the PC's hook bit is set

// ---- Beam scheduler and frame loop (sched.cpp, run.cpp)
int amiga_run_frame(Machine *m);
void sched_catch_up(Machine *m, uint64_t until);
uint64_t sched_next_event(const Machine *m); // the earliest time a catch-up can change anything seen
uint64_t amiga_now(const Machine *m);
inline uint32_t sched_line(const Machine *, uint64_t time) {
    return uint32_t(time / SCHED_LINE_TICKS % SCHED_FRAME_LINES);
}
inline uint32_t sched_hpos(const Machine *, uint64_t time) {
    return uint32_t(time % SCHED_LINE_TICKS / 2);
}

// ---- Custom registers and interrupts (custom.cpp)
uint16_t custom_read(Machine *m, uint32_t offset);
void custom_write(Machine *m, uint32_t offset, uint16_t value, int from_copper);
int custom_ipl(const Machine *m);
void custom_set_intreq(Machine *m, uint16_t bits);

// ---- The system libraries and the game's hacks, entered by the frame loop.
int hle_dispatch(Machine *m);
int game_hook_run(Machine *m, uint32_t pc);
void game_hacks_frame(Machine *m);
int game_system_cursor(const Machine *m);
struct GameAnchor;
int game_hack_set(Machine *m, uint32_t index, int32_t value);
int game_anchor_ok(const Machine *m, const GameAnchor *anchor);

// ---- Save states (state.cpp), taken and given between frames. state_save writes state_size()
// bytes; state_load returns null, or the first problem's text with the machine untouched. It also
// takes states of the format before this one, the sections that format lacks set to zero.
size_t state_size();
size_t state_save(const Machine *m, uint8_t *buffer);
const char *state_load(Machine *m, const uint8_t *buffer, size_t length);
// The members of the machine record a state holds, in the state's order.
struct StateField {
    const char *name;
    const char *mismatch; // the text when the section does not match this build
    size_t offset, size;
    uint32_t since; // the first state format holding it
};
inline constexpr uint32_t STATE_FIELD_COUNT = 26;
extern const StateField state_fields[STATE_FIELD_COUNT];
// Copies sections laid out as state_copy_out writes them into the machine, as a loaded state is:
// the per-LVO call counts stay the process's own, and all RAM and the picture are marked changed.
void state_put(Machine *m, const uint8_t *sections);
// The same sections as bare bytes within one process, for run-ahead: no header, no checks, and
// every byte put back (the per-LVO call counts too). state_copy_size() bytes.
size_t state_copy_size();
void state_copy_out(const Machine *m, uint8_t *buffer);
void state_copy_in(Machine *m, const uint8_t *buffer);

// ---- Boot, reset and drives (boot.cpp). Roles hold host images the disk layer owns.
const uint8_t *amiga_attach(Machine *m, int role, const uint8_t *image, uint8_t *overlay);
void amiga_insert(Machine *m, int drive, int role); // role -1 empties the drive
int amiga_boot(Machine *m);
int amiga_reset(Machine *m);
void boot_return(Machine *m); // the boot block returned to 0xF0F400
