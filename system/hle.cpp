// hle.cpp - the HLE framework: lays out the system's structures in Amiga memory, routes library
// vectors and the system entry block into host code, runs exec's interrupt dispatch (server
// chains, single handlers, software interrupts, the CIA servers) and keeps the continuation
// stack through which host code calls 68000 code and resumes when it returns.
#include "hle.h"

#include <cstring>
#include <utility>

// These narrow exec's list offsets to the 16 bits that the `list` column of hle_names holds.
// build_libraries adds each one to HLE_EXEC_BASE, and a 0 in that column keeps an entry off every
// exec list.
enum : uint16_t {
    LIST_LIB = EB_LIBLIST, LIST_DEVICE = EB_DEVICELIST, LIST_RESOURCE = EB_RESOURCELIST,
};

// A row's position is its library index. hle_jump_table writes that index into every vector and
// hle_dispatch reads it back, so moving a row sends calls to the wrong host code. Rows without a
// name only keep the numbering, and build_libraries skips them. The first rows must also stay in
// step with library_calls.
const HleName hle_names[HLE_INDICES] = {
    {"exec.library", HLE_EXEC_BASE, 810, 632, 39, 47, NT_LIBRARY, LIST_LIB},
    {"graphics.library", HLE_GFX_BASE, 1076, 497, 39, 89, NT_LIBRARY, LIST_LIB},
    {"trackdisk.device", HLE_TD_BASE, 36, 64, 0, 0, NT_DEVICE, LIST_DEVICE},
    {"input.device", HLE_INPUT_BASE, 36, 34, 0, 0, NT_DEVICE, LIST_DEVICE},
    {"intuition.library", HLE_INTUITION_BASE, 828, 80, 39, 2084, NT_LIBRARY, LIST_LIB},
    {"dos.library", HLE_DOS_BASE, 1044, 54, 39, 23, NT_LIBRARY, 0}, // found through its ROMTag
    {"layers.library", HLE_LAYERS_BASE, 216, 34, 39, 61, NT_LIBRARY, LIST_LIB},
    {"audio.device", HLE_AUDIO_BASE, 36, 34, 34, 0, NT_DEVICE, LIST_DEVICE},
    {"expansion.library", HLE_EXPANSION_BASE, 164, 390, 39, 7, NT_LIBRARY, LIST_LIB},
    {}, {}, {}, {}, {}, {}, // stub libraries made by OpenLibrary
    {},                     // the system entry block
    {"potgo.resource", HLE_POTGO_BASE, 20, 42, 37, 0, NT_RESOURCE, LIST_RESOURCE},
    {"ciaa.resource", HLE_CIAA_BASE, 24, 136, 0, 0, NT_RESOURCE, LIST_RESOURCE},
    {"ciab.resource", HLE_CIAB_BASE, 24, 136, 0, 0, NT_RESOURCE, LIST_RESOURCE},
    {"timer.device", HLE_TIMER_BASE, 68, 34, 39, 4, NT_DEVICE, LIST_DEVICE},
    {"keyboard.device", HLE_KEYBOARD_BASE, 36, 34, 37, 12, NT_DEVICE, LIST_DEVICE},
    {"utility.library", HLE_UTILITY_BASE, 296, 52, 39, 10, NT_LIBRARY, LIST_LIB},
    {"disk.resource", HLE_DISK_BASE, 36, 148, 0, 0, NT_RESOURCE, LIST_RESOURCE},
};

namespace {

// INTREQ bits served at each interrupt level.
constexpr uint16_t hle_level_bits[7] = {0, 0x0007, 0x0008, 0x0070, 0x0780, 0x1800, 0x2000};

// Interrupts whose exec vector is a server list: PORTS, COPER, VERTB, EXTER, NMI.
constexpr uint8_t hle_server_bits[5] = {3, 4, 5, 13, 15};

// The copper list every frame starts with: sprite 0 at 0xC80, the null sprite in sprites 1-7,
// a wait for line 12 and a jump to the view's list in COP2LC.
constexpr uint16_t hle_copinit[44] = {
    0x0E0, 0, 0x0E2, 0, 0x120, 0, 0x122, 0x0C80,
    0x124, 0, 0x126, 0x0478, 0x128, 0, 0x12A, 0x0478, 0x12C, 0, 0x12E, 0x0478,
    0x130, 0, 0x132, 0x0478, 0x134, 0, 0x136, 0x0478, 0x138, 0, 0x13A, 0x0478,
    0x13C, 0, 0x13E, 0x0478,
    0x0C01, 0xFFFE, 0x08A, 0,
    0xFFFE, 0xFFFF, 0xFFFF, 0xFFFE,
};

constexpr uint32_t INTVECT_SIZE = 12;
constexpr uint32_t CUSTOM = 0xDFF000, INTREQ = 0xDFF09C;

// Each interrupt source has a 12-byte vector in ExecBase, so VERTB, bit 5, lies 60 bytes past
// EB_INTVECTS.
uint32_t intvect(int bit) { return HLE_EXEC_BASE + EB_INTVECTS + INTVECT_SIZE * uint32_t(bit); }

// A frame's bit comes from a state file too: one that names no request clears nothing.
void clear_request(Machine *m, uint32_t bit) { hle_w16(m, INTREQ, bit < 15 ? 1u << bit : 0); }

// Puts back exactly the registers that hle_frame captured. Interrupt code has to preserve the
// others itself, while pc, SR and the stack pointer come from the exception frame through
// return_from_exception.
void restore(Machine *m, const Hle::Frame &f) {
    Cpu &c = m->cpu;
    c.d[0] = f.d0, c.d[1] = f.d1, c.a[0] = f.a0, c.a[1] = f.a1, c.a[5] = f.a5, c.a[6] = f.a6;
}

// Return from the exception frame on the supervisor stack (format 0 only).
void return_from_exception(Machine *m) {
    Cpu &c = m->cpu;
    // A format 0 frame is eight bytes: SR at 0, PC at 2, and at 6 a word whose top four bits are
    // the format. Longer formats would need more than the eight bytes popped below.
    uint16_t format = hle_r16(m, c.a[7] + 6) >> 12;
    if (format) {
        amiga_fatal(m, "RTE from a format %u stack frame is not implemented", format);
        return;
    }
    uint16_t sr = hle_r16(m, c.a[7]);
    c.pc = hle_r32(m, c.a[7] + 2);
    c.a[7] += 8;
    // When the S bit differs between the running and the stacked SR, the active stack changes. The
    // swap follows the pop, so the supervisor pointer is put aside already past the frame, and it
    // precedes cpu_split_sr because the test needs the running mode in c.sr.
    if ((sr ^ c.sr) & 0x2000) std::swap(c.a[7], c.sp_other);
    cpu_split_sr(c, sr);
}

// Calls an interrupt server or handler the way exec does.
void call_interrupt_code(Machine *m, const Hle::Frame &f, uint32_t data, uint32_t code) {
    Cpu &c = m->cpu;
    c.a[1] = data;
    c.a[5] = code;
    c.a[0] = CUSTOM;
    // Only requests that are both raised and enabled reach the handler in D1.
    c.d[1] = uint32_t(m->paula.intena & m->paula.intreq);
    c.a[6] = HLE_EXEC_BASE;
    // This only arranges the call. The 68000 code runs after the host returns, so a caller can
    // still replace a register set above, as the input chain does with A0.
    hle_call(m, f, code);
}

void call_interrupt_node(Machine *m, const Hle::Frame &f, uint32_t node) {
    call_interrupt_code(m, f, hle_r32(m, node + IS_DATA), hle_r32(m, node + IS_CODE));
}

// The end of an exec list is a marker inside the list header whose successor field is zero. An
// empty list's head points straight at that marker, so one test covers both an empty list and the
// end of a walk.
bool real_node(Machine *m, uint32_t node) { return hle_r32(m, node + LN_SUCC) != 0; }

// ---- Continuations, by frame kind.

// Z set after a server means the chain goes on, as in AmigaOS.
void next_server(Machine *m, const Hle::Frame &frame) {
    // The successor is read after the server has returned, so the walk follows the links as that
    // server left them.
    uint32_t next = hle_r32(m, frame.node + LN_SUCC);
    if (m->cpu.z && real_node(m, next)) {
        Hle::Frame f = frame;
        f.node = next;
        call_interrupt_node(m, f, next);
        return;
    }
    // The request is cleared once, when the chain ends or a server stops it. Left set, it would
    // raise the same interrupt again after the return.
    clear_request(m, frame.bit);
    hle_end(m, frame);
}

// Each handler returns in D0 the event list for the next one, and zero ends the pass early. The
// frame carries the registers saved when the interrupt began, so the end of the pass can restore
// them however many handlers ran.
void next_input_handler(Machine *m, const Hle::Frame &frame) {
    uint32_t events = m->cpu.d[0];
    uint32_t next = hle_r32(m, frame.node + LN_SUCC);
    if (events && real_node(m, next)) {
        Hle::Frame f = frame;
        f.node = next;
        call_interrupt_node(m, f, next);
        // Set after the call is arranged, because call_interrupt_code puts the custom chip address
        // in A0.
        m->cpu.a[0] = events;
        return;
    }
    hle_input_take(m);
    restore(m, frame);
    return_from_exception(m);
}

// Kind 5: `arg` is the CIA, `bit` its ICR bits not served yet.
void next_cia_handler(Machine *m, const Hle::Frame &frame) {
    uint32_t bits = frame.bit;
    // hle_res_icr_next works on a local copy of the pending bits. What it leaves there goes into
    // the next frame, so the remaining sources are served when this handler returns.
    uint32_t handler = hle_res_icr_next(m, int(frame.arg), &bits);
    if (!handler) {
        // The CIA server is itself a node in a server chain. Z set tells next_server to go on, and
        // hle_rts pops the HLE_CONTINUE address pushed for the server, which leads back to the
        // chain's own frame beneath.
        m->cpu.z = 1;
        hle_rts(m);
        return;
    }
    Hle::Frame f = frame;
    f.bit = bits;
    call_interrupt_node(m, f, handler);
}

using Continuation = void (*)(Machine *, const Hle::Frame &);
// Indexed by a frame's kind, so the order must match the HLE_FRAME constants. A single handler
// needs no continuation of its own: once it returns, the interrupt simply ends.
constexpr Continuation continuations[] = {
    hle_end,               // HLE_FRAME_HANDLER
    next_server,           // HLE_FRAME_SERVERS
    hle_next_soft,         // HLE_FRAME_SOFT
    next_input_handler,    // HLE_FRAME_INPUT
    hle_exec_lib_continue, // HLE_FRAME_LIBRARY
    next_cia_handler,      // HLE_FRAME_CIA
    hle_dos_request_done,  // HLE_FRAME_REQUEST
    hle_exec_fmt_continue, // HLE_FRAME_FORMAT
    hle_dos_run_done,      // HLE_FRAME_RUN
};

// ---- The system entry block. Each entry gives the dispatcher's result: 1 to idle.

int entry_boot_return(Machine *m) {
    boot_return(m);
    return 0;
}

// Code started by hle_call returns here, because its return address is HLE_CONTINUE. The innermost
// frame belongs to it, since nested calls push and pop in strict order.
int entry_continue(Machine *m) {
    Hle &h = m->hle;
    if (!h.frame_depth) {
        amiga_fatal(m, "HLE continuation reached with nothing to continue");
        return 0;
    }
    // The frame is copied out and popped before its continuation runs. The continuation may call
    // more code, which reuses this slot, so a chain of any length takes one level of the stack.
    Hle::Frame f = h.frames[--h.frame_depth];
    // A loaded state may bring frames, and state_load checks their count but not their kind, so
    // the kind is tested before it indexes the table.
    if (f.kind >= sizeof continuations / sizeof *continuations) {
        amiga_fatal(m, "bad HLE frame kind %d", int(f.kind));
        return 0;
    }
    continuations[f.kind](m, f);
    return 0;
}

// Returns to the caller once frame_count has reached `until`.
int wait_for_frame(Machine *m, uint32_t until) {
    // While waiting, pc stays on this entry and the result asks to idle, so the next dispatch
    // tests again. With `until` at 101, frame 100 idles and frame 101 pops the caller's return
    // address.
    if (m->frame_count < until) return 1;
    hle_rts(m);
    return 0;
}

int entry_wait_tof(Machine *m) { return wait_for_frame(m, m->hle.tof_frame); }
int entry_delay(Machine *m) { return wait_for_frame(m, m->hle.delay_until); }

int entry_vblank_server(Machine *m) {
    hle_gfx_vblank(m);
    hle_input_vblank(m);
    hle_int_vblank(m);
    hle_timer_vblank(m);
    hle_con_vblank(m);
    // This is a node in the VERTB chain. Z set lets the servers of lower priority run after it.
    m->cpu.z = 1;
    hle_rts(m);
    return 0;
}

// No return is made here: next_cia_handler does it once no handler is left for the pending bits.
int entry_ciaa_server(Machine *m) {
    hle_icr_server(m, CIA_A);
    return 0;
}

int entry_ciab_server(Machine *m) {
    hle_icr_server(m, CIA_B);
    return 0;
}

int entry_dos_init(Machine *m) {
    hle_dos_boot(m);
    return 0;
}

int entry_cli_return(Machine *m) {
    hle_dos_cli_return(m);
    return 0;
}

int entry_input_handler(Machine *m) {
    hle_int_input(m);
    hle_rts(m);
    return 0;
}

int entry_audio_interrupt(Machine *m) {
    // The interrupt's data word arrives in A1, and its low two bits select one of four channels.
    hle_audio_interrupt(m, int(m->cpu.a[1] & 3));
    hle_rts(m);
    return 0;
}

int entry_keyboard_interrupt(Machine *m) {
    hle_input_key(m, hle_r8(m, 0xBFEC01)); // CIA-A's serial data register
    hle_rts(m);
    return 0;
}

int entry_empty_handler(Machine *m) {
    hle_rts(m);
    return 0;
}

int library_call(Machine *m, uint32_t index, uint32_t offset, bool counted);

// A call that parked with work left: its vector is on the stack, above what the call pushed. It is
// served again at that vector, not counted again.
int entry_resume(Machine *m) {
    // This is the address hle_resume_later pushed. Popping it puts the stack back as the parked
    // call left it, with the original caller's return address still in place for the final return.
    const uint32_t vector = hle_pop32(m) & 0xFFFFFF;
    if (vector < AMIGA_HLE_BASE || vector >= AMIGA_HLE_END || (vector >> 12 & 31) == HLE_SYSTEM_INDEX) {
        amiga_fatal(m, "HLE resume of 0x%06X, which is no library vector", vector);
        return 0;
    }
    m->cpu.pc = vector;
    // The flag is up only while the call is served again, so the library code can tell a resumed
    // call from a new one. It must drop right after, or the next ordinary call would look resumed.
    m->hle_resumed = 1;
    const int result = library_call(m, vector >> 12 & 31, vector & 0xFFF, false);
    m->hle_resumed = 0;
    return result;
}

using Entry = int (*)(Machine *);
// The position fixes the address: slot n answers at 0x400 + 4n, so entry_continue in slot 3 is
// 0x40C. The empty slot at 0x404 is a value that interrupt() compares vectors with, and jumping to
// it is fatal.
constexpr Entry system_entries[] = {
    entry_boot_return,        // 0x400
    nullptr,                  // 0x404 the server-chain mark
    entry_wait_tof,           // 0x408
    entry_continue,           // 0x40C
    entry_vblank_server,      // 0x410
    entry_ciaa_server,        // 0x414
    entry_ciab_server,        // 0x418
    entry_dos_init,           // 0x41C
    entry_cli_return,         // 0x420
    entry_delay,              // 0x424
    hle_wait_entry,           // 0x428
    entry_input_handler,      // 0x42C
    entry_audio_interrupt,    // 0x430
    entry_keyboard_interrupt, // 0x434
    entry_empty_handler,      // 0x438
    hle_con_park,             // 0x43C
    hle_con_request_park,     // 0x440
    entry_resume,             // 0x444
};

int internal_entry(Machine *m, uint32_t offset) {
    // exception() also sends offsets below 0x400 here. The unsigned subtraction wraps them to a
    // huge slot, so 0x100 fails the table bound and ends in the fatal message.
    uint32_t slot = (offset - 0x400) / 4;
    if (offset % 4 == 0 && slot < sizeof system_entries / sizeof *system_entries && system_entries[slot])
        return system_entries[slot](m);
    amiga_fatal(m, "jump to internal HLE entry 0x%03X", offset);
    return 0;
}

// exec's dispatch of an autovectored interrupt of `level`.
void interrupt(Machine *m, int level) {
    const Paula &p = m->paula;
    // The request may have been withdrawn, or its enable bit cleared, between the interrupt being
    // raised and this point. Only what is still pending, enabled and of this level counts.
    uint16_t due = p.intena & p.intreq & hle_level_bits[level];
    if (!due || !(p.intena & INT_INTEN)) { // spurious: the request went away
        return_from_exception(m);
        return;
    }
    // The highest bit goes first: with COPER (bit 4) and BLIT (bit 6) both due, `due` is 0x50 and
    // bit 6 is chosen. The other request stays set and raises the level again after the return.
    int bit = 31 - __builtin_clz(due);
    uint32_t data = hle_r32(m, intvect(bit) + IV_DATA), code = hle_r32(m, intvect(bit) + IV_CODE);
    // The registers are captured before call_interrupt_code overwrites them, and every later frame
    // of this interrupt is copied from this one.
    Hle::Frame f = hle_frame(m, HLE_FRAME_HANDLER);
    f.arg = uint32_t(level);
    f.bit = uint32_t(bit);
    if (code == HLE_SERVER_CHAIN) {
        // For a server chain the vector's data field holds the address of the list, not an
        // argument for a handler.
        uint32_t first = hle_r32(m, data + LH_HEAD);
        if (!real_node(m, first)) {
            clear_request(m, f.bit);
            hle_end(m, f);
            return;
        }
        f.kind = HLE_FRAME_SERVERS;
        f.node = first;
        call_interrupt_node(m, f, first);
    } else if (code) {
        // A single handler has to clear its own INTREQ bit. Unlike the other branches, neither
        // this one nor its continuation does so.
        call_interrupt_code(m, f, data, code);
    } else if (bit == 2) { // SOFT: run the software interrupts Cause queued
        // Cleared before the queue runs, so that a request raised by one of the software
        // interrupts is not wiped out afterwards.
        clear_request(m, f.bit);
        f.kind = HLE_FRAME_SOFT;
        hle_next_soft(m, f);
    } else {
        clear_request(m, f.bit);
        hle_end(m, f);
    }
}

int exception(Machine *m, uint32_t offset) {
    // build_low_memory points vector n at the entry block plus 4n, so the offset gives the vector
    // back. Offset 0x64 is vector 25, the level 1 autovector. Vector 31, level 7, is outside the
    // range served below and ends as an unhandled exception.
    uint32_t vector = offset / 4;
    if (offset % 4 || vector < 2 || vector > 63) return internal_entry(m, offset);
    if (vector >= 25 && vector <= 30) {
        interrupt(m, int(vector - 24));
        return 0;
    }
    uint32_t sp = m->cpu.a[7];
    amiga_fatal(m, "unhandled exception %d, stacked SR 0x%04X PC 0x%06X", int(vector), hle_r16(m, sp),
                hle_r32(m, sp + 2) & 0xFFFFFF);
    return 0;
}

using LibraryCall = int (*)(Machine *, uint32_t);
// The order is that of the first rows of hle_names. Each function returns a negative value for a
// call it does not have, 0 when the caller should be returned to, and a positive value when it has
// already set pc itself.
constexpr LibraryCall library_calls[HLE_LIBS_COUNTED] = {
    hle_exec_call, hle_gfx_call, hle_td_call, hle_in_call,
    hle_int_call, hle_dos_call, hle_layers_call, hle_audio_call,
};

const char *library_name(Machine *m, uint32_t index, char buffer[64]) {
    // For an index below the first stub this wraps to a large number, so the index range is tested
    // as well. A stub's name is read from Amiga memory through its library node, because hle_names
    // has no row for stubs opened later.
    uint32_t stub = index - HLE_FIRST_STUB_INDEX;
    if (index >= HLE_FIRST_STUB_INDEX && index < HLE_SYSTEM_INDEX && stub < m->hle.stub_count) {
        hle_name(m, hle_r32(m, m->hle.stub_bases[stub] + LN_NAME), buffer);
        return buffer;
    }
    if (index < HLE_INDICES && hle_names[index].name) return hle_names[index].name;
    return "unknown library";
}

int library_call(Machine *m, uint32_t index, uint32_t offset, bool counted) {
    // Indices between the counted libraries and the system block reach neither branch and keep -1,
    // which makes every stub call fatal.
    int result = -1;
    if (index < HLE_LIBS_COUNTED) {
        // Vectors are six bytes apart, so offset 552 counts in slot 92. The bound keeps larger
        // offsets out of the table.
        if (counted && offset / 6 < HLE_LVO_SLOTS) m->hle.lvo_calls[index][offset / 6]++;
        result = library_calls[index](m, offset);
    } else if (index > HLE_SYSTEM_INDEX) {
        result = hle_res_call(m, index, offset);
    }
    if (result < 0) {
        char buffer[64];
        amiga_fatal(m, "%s LVO -%u (0x%03X) is not implemented, called from 0x%06X",
                    library_name(m, index, buffer), offset, offset, hle_r32(m, m->cpu.a[7]) & 0xFFFFFF);
    } else if (result == 0) {
        hle_rts(m);
    }
    return 0;
}

// ---- Building the system.

void set_library_node(Machine *m, uint32_t base, const HleName &l, uint32_t name) {
    hle_w8(m, base + LN_TYPE, l.type);
    hle_w32(m, base + LN_NAME, name);
    hle_w16(m, base + LIB_NEGSIZE, l.neg_size);
    hle_w16(m, base + LIB_POSSIZE, l.pos_size);
    hle_w16(m, base + LIB_VERSION, l.version);
    hle_w16(m, base + LIB_REVISION, l.revision);
}

void build_exec_base(Machine *m) {
    const uint32_t eb = HLE_EXEC_BASE;
    hle_w32(m, eb + EB_CHKBASE, ~eb);
    hle_w32(m, eb + EB_SYSSTKUPPER, HLE_SYS_STACK_UPPER);
    hle_w32(m, eb + EB_SYSSTKLOWER, HLE_SYS_STACK_LOWER);
    hle_w32(m, eb + EB_MAXLOCMEM, AMIGA_CHIP_SIZE);
    hle_w32(m, eb + EB_MAXEXTMEM, 0);
    uint16_t sum = 0;
    // The checksum covers the words from offset 34 up to the checksum itself, and its complement
    // brings the total to 0xFFFF. A sum of 0x1234 stores 0xEDCB. Fields in that range must
    // therefore be written before this loop. The library node filled in later lies below offset 34
    // and does not disturb it.
    for (uint32_t a = eb + 34; a < eb + EB_CHKSUM; a += 2) sum = uint16_t(sum + hle_r16(m, a));
    hle_w16(m, eb + EB_CHKSUM, uint16_t(~sum));
    hle_w32(m, eb + EB_THISTASK, HLE_THIS_TASK);
    hle_w16(m, eb + EB_QUANTUM, 16);
    // Both nesting counts rest at -1, meaning that interrupts and task switching are enabled.
    hle_w8(m, eb + EB_IDNESTCNT, 0xFF);
    hle_w8(m, eb + EB_TDNESTCNT, 0xFF);
    hle_w16(m, eb + EB_ATTNFLAGS, 3); // 68010 and 68020, no FPU
    hle_w32(m, eb + EB_TASKSIGALLOC, 0xFFFF);
    hle_w16(m, eb + EB_TASKTRAPALLOC, 0x8000);
    hle_w8(m, eb + EB_VBLANKFREQUENCY, 50);
    hle_w8(m, eb + EB_POWERSUPPLYFREQUENCY, 50);
    hle_w32(m, eb + EB_ECLOCKFREQUENCY, 709379); // PAL E clock: timing code divides by it
    static constexpr struct { uint16_t offset; uint8_t type; } lists[] = {
        {EB_MEMLIST, NT_MEMORY}, {EB_RESOURCELIST, NT_RESOURCE}, {EB_DEVICELIST, NT_DEVICE},
        {EB_INTRLIST, NT_INTERRUPT}, {EB_LIBLIST, NT_LIBRARY}, {EB_PORTLIST, NT_MSGPORT},
        {EB_TASKREADY, NT_TASK}, {EB_TASKWAIT, NT_TASK}, {EB_SEMAPHORELIST, NT_SIGNALSEM},
    };
    for (const auto &l : lists) hle_new_list(m, eb + l.offset, l.type);
}

// Names of indices 0-8 go to the string block; the others just behind their base structure.
void build_libraries(Machine *m) {
    uint32_t strings = HLE_NAME_STRINGS;
    for (uint32_t i = 0; i < HLE_INDICES; i++) {
        const HleName &l = hle_names[i];
        if (!l.name) continue;
        // Strings in the shared block are packed end to end with their terminators. A name behind
        // a base starts at an even address: a size of 43 would be rounded up to 44.
        uint32_t name = i <= HLE_FIRST_STUB_INDEX ? strings : (l.base + l.pos_size + 1) & ~1u;
        hle_string(m, name, l.name);
        if (i <= HLE_FIRST_STUB_INDEX) strings += uint32_t(std::strlen(l.name)) + 1;
        set_library_node(m, l.base, l, name);
        hle_jump_table(m, l.base, l.neg_size, i);
        // Adding to a list reads its tail pointer, so build_exec_base must have initialised the
        // lists already.
        if (l.list) hle_add_tail(m, HLE_EXEC_BASE + l.list, l.base);
    }
    hle_w8(m, HLE_EXEC_BASE + LIB_FLAGS, 4); // LIBF_SUMUSED
    hle_w16(m, HLE_EXEC_BASE + LIB_OPENCNT, 2);
    m->hle.stub_bases[0] = HLE_EXPANSION_BASE; // the first stub: every call is fatal
    m->hle.stub_count = 1;
}

void build_graphics_fields(Machine *m) {
    const uint32_t gb = HLE_GFX_BASE;
    hle_w32(m, gb + 38, HLE_COPINIT);
    hle_w16(m, gb + 206, 0x0014); // DisplayFlags: PAL, REALLY_PAL
    hle_w16(m, gb + 212, 0);      // MaxDisplayRow
    hle_w16(m, gb + 214, 455);    // MaxDisplayColumn
    hle_w16(m, gb + 216, 256);    // NormalDisplayRows
    hle_w16(m, gb + 218, 640);    // NormalDisplayColumns
    hle_w16(m, gb + 220, 1226);   // NormalDPMX
    hle_w16(m, gb + 222, 1299);   // NormalDPMY
    hle_w16(m, gb + 232, 16285);  // MicrosPerLine
    hle_w16(m, gb + 234, 93);     // MinDisplayColumn
    hle_w8(m, gb + 236, 0x13);    // ChipRevBits0
}

void set_interrupt(Machine *m, uint32_t node, int8_t pri, uint32_t name, uint32_t data, uint32_t code) {
    hle_w8(m, node + LN_TYPE, NT_INTERRUPT);
    hle_w8(m, node + LN_PRI, uint8_t(pri));
    hle_w32(m, node + LN_NAME, name);
    hle_w32(m, node + IS_DATA, data);
    hle_w32(m, node + IS_CODE, code);
}

void build_interrupts(Machine *m) {
    for (uint32_t i = 0; i < sizeof hle_server_bits; i++) {
        // The lists lie 16 bytes apart in the order of hle_server_bits. That is where the fixed
        // offsets below come from: 0x00 is PORTS, 0x20 VERTB and 0x30 EXTER.
        uint32_t list = HLE_SERVER_LISTS + 16 * i;
        hle_new_list(m, list, NT_INTERRUPT);
        hle_w32(m, intvect(hle_server_bits[i]) + IV_DATA, list);
        hle_w32(m, intvect(hle_server_bits[i]) + IV_CODE, HLE_SERVER_CHAIN);
    }
    hle_w32(m, intvect(6) + IV_DATA, HLE_GFX_BASE); // BLIT
    const uint32_t vbsrv = HLE_GFX_BASE + 74;
    // The node's name is read back from the library node, which is why the libraries are built
    // before the interrupts.
    set_interrupt(m, vbsrv, 10, hle_r32(m, HLE_GFX_BASE + LN_NAME), HLE_GFX_BASE, HLE_VBLANK_SERVER);
    hle_enqueue(m, HLE_SERVER_LISTS + 0x20, vbsrv);
    // The CIA servers come first in their chains so the CIA sources are always looked at.
    set_interrupt(m, HLE_CIAA_SERVER_NODE, 120, hle_r32(m, HLE_CIAA_BASE + LN_NAME), HLE_CIAA_BASE,
                  HLE_CIAA_SERVER);
    hle_enqueue(m, HLE_SERVER_LISTS + 0x00, HLE_CIAA_SERVER_NODE);
    set_interrupt(m, HLE_CIAB_SERVER_NODE, 120, hle_r32(m, HLE_CIAB_BASE + LN_NAME), HLE_CIAB_BASE,
                  HLE_CIAB_SERVER);
    hle_enqueue(m, HLE_SERVER_LISTS + 0x30, HLE_CIAB_SERVER_NODE);
}

void build_task(Machine *m) {
    const uint32_t t = HLE_THIS_TASK;
    hle_w8(m, t + LN_TYPE, NT_TASK);
    hle_w8(m, t + TC_STATE, 2); // TS_RUN
    hle_w32(m, t + TC_SIGALLOC, 0xFFFF);
    hle_new_list(m, t + TC_MEMENTRY, NT_MEMORY);
    // The boot block's request replies to a port that signals the task.
    const uint32_t port = HLE_BOOT_PORT;
    hle_init_port(m, port, PA_SIGNAL, 4, t); // SIGB_SINGLE, a system signal
    const uint32_t req = HLE_BOOT_REQUEST;
    hle_w32(m, req + MN_REPLYPORT, port);
    hle_w16(m, req + MN_LENGTH, 56); // IOExtTD
    hle_w32(m, req + IO_DEVICE, HLE_TD_BASE);
    hle_w32(m, req + IO_UNIT, 0xC02A80); // unit 0
}

void build_low_memory(Machine *m) {
    hle_w32(m, 4, HLE_EXEC_BASE);
    // Vectors 0 and 1 are left out: address 4, which would be vector 1, holds the ExecBase
    // pointer.
    for (uint32_t n = 2; n < 64; n++) hle_w32(m, 4 * n, HLE_ENTRY_BLOCK + 4 * n);
    for (uint32_t i = 0; i < 44; i++) hle_w16(m, HLE_COPINIT + 2 * i, hle_copinit[i]);
    hle_w32(m, HLE_NULL_SPRITE, 0xFE00FF00);
    hle_w32(m, HLE_NULL_SPRITE + 4, 0);
    hle_w32(m, CUSTOM + 0x080, HLE_COPINIT); // COP1LC
    hle_w32(m, CUSTOM + 0x084, HLE_COPINIT_END); // COP2LC: no View yet, so a blank list
}

} // namespace

// ---- Building and dispatching.

void hle_jump_table(Machine *m, uint32_t base, uint32_t neg_size, uint32_t index) {
    // Each vector is a six-byte JMP whose target encodes the call: index 1 at offset 30 jumps to
    // AMIGA_HLE_BASE + 0x101E. The offset has 12 bits, so neg_size must stay below 0x1000. A size
    // that is no multiple of six loses the remainder, so 1076 ends at vector 1074.
    for (uint32_t k = 6; k <= neg_size; k += 6) {
        hle_w16(m, base - k, 0x4EF9); // JMP absolute long
        hle_w32(m, base - k + 2, AMIGA_HLE_BASE + index * 0x1000 + k);
    }
}

// The order matters: the exec lists must exist before libraries are added to them, and the library
// names before the interrupt nodes that point at them.
void hle_build(Machine *m) {
    build_low_memory(m);
    build_exec_base(m);
    build_libraries(m);
    build_graphics_fields(m);
    build_interrupts(m);
    build_task(m);
    hle_new_list(m, HLE_INPUT_HANDLERS, NT_INTERRUPT);
    hle_int_build(m);
    hle_res_build(m);
    hle_dos_build(m);
    hle_mem_init(m);
}

int hle_dispatch(Machine *m) {
    uint32_t w = m->cpu.pc & 0xFFFFFF;
    // This undoes the encoding of hle_jump_table, and it works only while the low 17 bits of
    // AMIGA_HLE_BASE are zero. entry_resume splits a vector in the same way.
    uint32_t index = (w >> 12) & 31, offset = w & 0xFFF;
    if (index != HLE_SYSTEM_INDEX) return library_call(m, index, offset, true);
    return offset >= 0x400 ? internal_entry(m, offset) : exception(m, offset);
}

// ---- The continuation stack.

Hle::Frame hle_frame(const Machine *m, uint32_t kind) {
    const Cpu &c = m->cpu;
    Hle::Frame f{};
    f.kind = kind;
    f.d0 = c.d[0], f.d1 = c.d[1], f.a0 = c.a[0], f.a1 = c.a[1], f.a5 = c.a[5], f.a6 = c.a[6];
    return f;
}

// Pushes the continuation frame, then a return address of HLE_CONTINUE, and points pc at the code.
// Its RTS lands in entry_continue, which takes the frame off again. When the stack is full,
// neither the machine's stack nor pc is changed.
void hle_call(Machine *m, const Hle::Frame &frame, uint32_t code) {
    Hle &h = m->hle;
    if (h.frame_depth == Hle::FRAMES) {
        amiga_fatal(m, "HLE continuation stack overflow");
        return;
    }
    h.frames[h.frame_depth++] = frame;
    hle_push32(m, HLE_CONTINUE);
    m->cpu.pc = code;
}

// The end of an interrupt hands queued input events to the handler chain first.
void hle_end(Machine *m, const Hle::Frame &frame) {
    Hle &h = m->hle;
    // A nonzero event_passing marks a pass already under way. An interrupt that ends inside an
    // input handler then returns directly instead of starting a second pass over the same events.
    if (!h.event_passing && hle_input_pending(m)) {
        h.event_passing = h.event_count;
        Hle::Frame f = frame;
        f.kind = HLE_FRAME_INPUT;
        f.node = hle_r32(m, HLE_INPUT_HANDLERS + LH_HEAD);
        call_interrupt_node(m, f, f.node);
        m->cpu.a[0] = HLE_INPUT_EVENTS;
        return;
    }
    restore(m, frame);
    return_from_exception(m);
}

void hle_next_soft(Machine *m, const Hle::Frame &frame) {
    Hle &h = m->hle;
    if (!h.soft_count) {
        hle_end(m, frame);
        return;
    }
    uint32_t node = h.soft_queue[0];
    // The node leaves the queue before its code runs, so the handler may queue itself again. The
    // count is lowered first because it is then the number of entries to move down: with three
    // queued, two move.
    h.soft_count--;
    std::memmove(h.soft_queue, h.soft_queue + 1, h.soft_count * sizeof *h.soft_queue);
    hle_w8(m, node + LN_TYPE, NT_INTERRUPT);
    Hle::Frame f = frame;
    f.kind = HLE_FRAME_SOFT;
    f.node = node;
    call_interrupt_node(m, f, node);
}

void hle_icr_server(Machine *m, int which) {
    Hle::Frame f = hle_frame(m, HLE_FRAME_CIA);
    f.arg = uint32_t(which);
    uint8_t enabled = (which == CIA_A ? m->cia_a : m->cia_b).icr_mask;
    // The read clears every source at once, so bits not served yet survive only in the frame. The
    // mask keeps the five enabled interrupt sources and drops the summary bit.
    f.bit = cia_read(m, which, 13) & enabled & 0x1F; // reading ICR clears it
    next_cia_handler(m, f);
}

uint32_t hle_pop32(Machine *m) {
    uint32_t v = hle_r32(m, m->cpu.a[7]);
    m->cpu.a[7] += 4;
    return v;
}

void hle_push32(Machine *m, uint32_t value) {
    m->cpu.a[7] -= 4;
    hle_w32(m, m->cpu.a[7], value);
}

void hle_rts(Machine *m) { m->cpu.pc = hle_pop32(m); }

// ---- Strings and lists.

int hle_strcmp(Machine *m, uint32_t address, const char *text) {
    // Gives 0 for equal strings and 1 for different ones, with no ordering. The terminator is
    // compared too, so a prefix does not match.
    for (;; address++, text++) {
        uint8_t a = hle_r8(m, address);
        if (a != uint8_t(*text)) return 1;
        if (!a) return 0;
    }
}

uint32_t hle_string(Machine *m, uint32_t address, const char *text) {
    uint32_t a = address;
    do hle_w8(m, a++, uint8_t(*text)); while (*text++);
    return address;
}

void hle_name(Machine *m, uint32_t address, char buffer[64]) {
    int i = 0;
    // A name of 63 characters or more is cut to 63 and terminated below, which fills the 64-byte
    // buffer exactly.
    for (; i < 63; i++)
        if (!(buffer[i] = char(hle_r8(m, address + uint32_t(i))))) return;
    buffer[i] = 0;
}

void hle_new_list(Machine *m, uint32_t list, uint8_t type) {
    // An empty list points at itself: the head at the tail marker and the tail predecessor at the
    // head. Linking and unlinking then need no special case for the ends.
    hle_w32(m, list + LH_HEAD, list + LH_TAIL);
    hle_w32(m, list + LH_TAIL, 0);
    hle_w32(m, list + LH_TAILPRED, list + LH_HEAD);
    hle_w8(m, list + LH_TYPE, type);
}

void hle_add_tail(Machine *m, uint32_t list, uint32_t node) {
    // On an empty list `last` is the list header itself, and writing its successor field sets the
    // list's head.
    uint32_t last = hle_r32(m, list + LH_TAILPRED);
    hle_w32(m, node + LN_SUCC, list + LH_TAIL);
    hle_w32(m, node + LN_PRED, last);
    hle_w32(m, last + LN_SUCC, node);
    hle_w32(m, list + LH_TAILPRED, node);
}

// No list address is needed, because the neighbours may be the header's own markers. The removed
// node keeps its old links.
void hle_remove(Machine *m, uint32_t node) {
    uint32_t succ = hle_r32(m, node + LN_SUCC), pred = hle_r32(m, node + LN_PRED);
    hle_w32(m, pred + LN_SUCC, succ);
    hle_w32(m, succ + LN_PRED, pred);
}

uint32_t hle_rem_head(Machine *m, uint32_t list) {
    uint32_t first = hle_r32(m, list + LH_HEAD);
    if (!real_node(m, first)) return 0;
    hle_remove(m, first);
    return first;
}

// Parks the call under service: its vector goes on the stack and pc moves to the resume entry. The
// result 1 stops library_call from returning to the caller, so a library function can pass it
// straight on.
int hle_resume_later(Machine *m) {
    hle_push32(m, m->cpu.pc);
    m->cpu.pc = HLE_RESUME;
    return 1;
}

bool hle_check_ram(Machine *m, const char *call, const char *what, uint32_t address, uint64_t length) {
    if (mem_in_ram(address, length)) return true;
    amiga_fatal(m, "%s: %s at 0x%06X, %llu bytes, runs outside memory", call, what, address & 0xFFFFFF,
                static_cast<unsigned long long>(length));
    return false;
}

uint32_t hle_string_length(Machine *m, const char *call, uint32_t address) {
    const uint32_t a = address & 0xFFFFFF, run = mem_ram_run(a);
    const uint8_t *p = run ? mem_ram(m, a) : nullptr;
    if (const void *end = p ? std::memchr(p, 0, size_t(run)) : nullptr) {
        const uint32_t length = uint32_t(static_cast<const uint8_t *>(end) - p);
        // The charge includes the terminator, as that byte was examined too.
        hle_charge(m, length + 1);
        return length;
    }
    amiga_fatal(m, "%s: the string at 0x%06X has no end in memory", call, a);
    // An empty string also has length 0, so the result alone does not show the failure.
    return 0;
}

const char *const hle_plane_names[8] = {"BitMap plane 0", "BitMap plane 1", "BitMap plane 2", "BitMap plane 3",
                                        "BitMap plane 4", "BitMap plane 5", "BitMap plane 6", "BitMap plane 7"};

bool hle_check_rows(Machine *m, const char *call, const char *what, uint32_t address, uint32_t stride,
                    int64_t first_row, int64_t last_row, int64_t from, int64_t to) {
    // Rows and byte offsets may be negative, hence the signed 64-bit sums. `to` is the last byte
    // included: from 0x1000 with a stride of 40, rows 0 to 2 and bytes 0 to 39 span 120 bytes.
    const int64_t low = int64_t(address) + first_row * stride + from, high = int64_t(address) + last_row * stride + to;
    if (low >= 0 && high >= low && high <= 0xFFFFFFFF && mem_in_ram(uint32_t(low), uint64_t(high - low) + 1))
        return true;
    amiga_fatal(m, "%s: %s at 0x%08X, %u bytes a row, runs outside memory in rows %lld to %lld", call, what, address,
                stride, static_cast<long long>(first_row), static_cast<long long>(last_row));
    return false;
}

bool hle_walk_on(Machine *m, uint32_t &steps, const char *what, uint32_t list) {
    // The caller starts `steps` at zero for each walk. Stopping on an earlier fatal error as well
    // keeps a loop from continuing over memory already found bad.
    if (m->fatal) return false;
    if (++steps <= HLE_WALK_STEPS) return true;
    amiga_fatal(m, "%s at 0x%06X never ends: its links run in a circle", what, list);
    return false;
}

void hle_enqueue(Machine *m, uint32_t list, uint32_t node) {
    int8_t pri = int8_t(hle_r8(m, node + LN_PRI));
    uint32_t at = hle_r32(m, list + LH_HEAD);
    // Priorities are signed and equal ones are passed over, so nodes of the same priority keep
    // their order of arrival. In a list of 10, 0, 0 a new 5 goes behind the 10 and a new 0 goes
    // last.
    for (uint32_t steps = 0; real_node(m, at) && int8_t(hle_r8(m, at + LN_PRI)) >= pri; at = hle_r32(m, at + LN_SUCC))
        if (!hle_walk_on(m, steps, "the exec list", list)) return;
    // If the walk reached the end, `at` is the tail marker, whose predecessor field is the list's
    // tail pointer. The same four writes therefore serve the middle and both ends.
    uint32_t pred = hle_r32(m, at + LN_PRED);
    hle_w32(m, node + LN_SUCC, at);
    hle_w32(m, node + LN_PRED, pred);
    hle_w32(m, pred + LN_SUCC, node);
    hle_w32(m, at + LN_PRED, node);
}

void hle_init_port(Machine *m, uint32_t port, uint8_t action, uint8_t signal, uint32_t task) {
    hle_w8(m, port + LN_TYPE, NT_MSGPORT);
    hle_w8(m, port + MP_FLAGS, action);
    hle_w8(m, port + MP_SIGBIT, signal);
    hle_w32(m, port + MP_SIGTASK, task);
    hle_new_list(m, port + MP_MSGLIST, NT_MESSAGE);
}

void hle_put_msg(Machine *m, uint32_t port, uint32_t message) {
    // The message is linked before anyone is told, so whoever the port wakes finds it there. A
    // port without a target only collects messages.
    hle_add_tail(m, port + MP_MSGLIST, message);
    uint32_t target = hle_r32(m, port + MP_SIGTASK);
    if (!target) return;
    switch (hle_r8(m, port + MP_FLAGS) & PF_ACTION) {
    case PA_SIGNAL: {
        // The mask keeps the shift within the 32 signal bits whatever the port holds.
        uint32_t bit = hle_r8(m, port + MP_SIGBIT) & 31;
        hle_w32(m, target + TC_SIGRECVD, hle_r32(m, target + TC_SIGRECVD) | 1u << bit);
        break;
    }
    case PA_SOFTINT: hle_cause(m, target); break; // mp_SoftInt
    }
}
