// hle_exec.cpp - exec.library for the one task: memory, lists, signals and Wait, message ports,
// I/O routed to the HLE devices by base, library and device opening (built-in, LibList, LIBS:
// with ROMTag auto-init, stub libraries), interrupts and software interrupts, semaphores,
// SetFunction and RawDoFmt. Every structure lives in Amiga memory with its AmigaOS layout.
#include "hle.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Guest address of ExecBase. The EB_ offsets added to it lie in Amiga memory, so a program that
// reads the nest counters or the lists directly sees the same state these functions work on.
constexpr uint32_t EB = HLE_EXEC_BASE;

// The running task: the system's own until dos makes the Initial CLI's Process the running one.
uint32_t this_task(Machine *m) { return hle_r32(m, EB + EB_THISTASK); }

// MemHeader and MemChunk, MemList, SignalSemaphore, Resident.
constexpr uint32_t MH_ATTRIBUTES = 14, MH_FIRST = 16, MH_LOWER = 20, MH_UPPER = 24, MH_FREE = 28;
// A free chunk keeps this 8-byte header in its own first bytes. That is why blocks are rounded to
// multiples of 8: a smaller leftover could not hold its own header.
constexpr uint32_t MC_NEXT = 0, MC_BYTES = 4;
// Each entry at ML_ME is 8 bytes, an address and then a length, so a list of 3 entries is 16 + 8 *
// 3 = 40 bytes long.
constexpr uint32_t ML_NUMENTRIES = 14, ML_ME = 16;
// The queue count of a free semaphore is -1 (0xFFFF), so the first obtain brings it to 0 while the
// nest count goes from 0 to 1.
constexpr uint32_t SS_NESTCOUNT = 14, SS_WAITQUEUE = 16, SS_OWNER = 40, SS_QUEUECOUNT = 44, SS_SIZE = 46;
constexpr uint32_t RT_FLAGS = 10, RT_VERSION = 11, RT_TYPE = 12, RT_NAME = 14, RT_IDSTRING = 18,
                   RT_INIT = 22, RT_SIZE = 26;
constexpr uint8_t RTF_AUTOINIT = 0x80;
// The 68000 opcode of JMP to a 32-bit address. The target follows the opcode word, so a library
// vector takes 6 bytes and its address is at slot + 2.
constexpr uint16_t JMP_ABS_L = 0x4EF9;
// Custom chip registers that set or clear bits rather than store a value: with bit 15 (INT_SETCLR)
// in the written word the other 1 bits are set, without it they are cleared.
constexpr uint32_t INTENA = 0xDFF09A, INTREQ = 0xDFF09C;
// The block's size is 4092 bytes of vectors, 34 of library base and 64 for the name, 4190
// together.
constexpr uint32_t STUB_NEG_SIZE = 4092, STUB_BLOCK = 4190; // 682 vectors, the base, a 64-byte name
// The longest format, and string argument, RawDoFmt reads before it takes the text for one
// without an end.
constexpr uint32_t FMT_TEXT_MAX = 65536;
// A formatted text longer than RAM could be held nowhere (65,536 directives of strings that long
// would make billions of characters); the formatter stops the machine rather than count them.
constexpr uint32_t FMT_OUTPUT_MAX = AMIGA_RAM_SIZE;
// Log-once keys of the misuses exec lets pass.
constexpr uint32_t LOG_FREE_TWICE = 0xF0000000, LOG_FREE_PAST_HEADER = 0xF0000001, LOG_RELEASE_UNHELD = 0xF0000002;

// The header's zero LH_TAIL long serves as the successor field of the sentinel that ends a list.
// An empty list's head points at that sentinel, so this test also ends a walk over an empty list
// before its first step.
bool real_node(Machine *m, uint32_t node) { return hle_r32(m, node + LN_SUCC) != 0; }

// For an empty list this is the address of the tail sentinel and not 0; callers test it with
// real_node before they treat it as a node.
uint32_t first_node(Machine *m, uint32_t list) { return hle_r32(m, list + LH_HEAD); }

// Makes a 16-bit field signed, as in 0xFFFA to -6.
int32_t sign16(uint32_t v) { return int16_t(uint16_t(v)); }

// The first node after `start` (a list header or a node) named like the string at `name`.
uint32_t find_name(Machine *m, uint32_t start, uint32_t name) {
    char wanted[64];
    hle_name(m, name, wanted);
    // Reading the long at `start` works for a header and for a node alike, since a header's head
    // pointer and a node's successor are both the first long. The step count lets hle_walk_on end
    // a list that was linked into a ring.
    for (uint32_t node = hle_r32(m, start), steps = 0;
         real_node(m, node) && hle_walk_on(m, steps, "the exec list", start); node = hle_r32(m, node + LN_SUCC)) {
        uint32_t own = hle_r32(m, node + LN_NAME);
        if (own && !hle_strcmp(m, own, wanted)) return node;
    }
    return 0;
}

// With an empty list `first` is the tail sentinel, and its predecessor field is the header's
// LH_TAILPRED. The same four writes therefore set the tail pointer too, and the empty case needs
// no branch.
void add_head(Machine *m, uint32_t list, uint32_t node) {
    uint32_t first = first_node(m, list);
    hle_w32(m, node + LN_SUCC, first);
    hle_w32(m, node + LN_PRED, list + LH_HEAD);
    hle_w32(m, first + LN_PRED, node);
    hle_w32(m, list + LH_HEAD, node);
}

// ---- Memory.

bool header_fits(Machine *m, uint32_t mh, uint32_t requirements) {
    // Just chip and fast memory decide whether a header qualifies. Other bits, such as
    // MEMF_PUBLIC, rule out no header, and a request with neither bit takes any header.
    uint32_t wanted = requirements & (MEMF_CHIP | MEMF_FAST);
    return (hle_r16(m, mh + MH_ATTRIBUTES) & wanted) == wanted;
}

// The block [address rounded down to 8, size plus the offset rounded up to 8); false when empty
// or beyond the 32-bit space.
bool mem_block(uint32_t address, uint32_t size, uint32_t &start, uint32_t &length) {
    start = address & ~7u;
    // Address 0x1005 with size 10 gives start 0x1000 and (10 + 5 + 7) & ~7 = 16, which covers
    // 0x1005 to 0x100E. The sum is done in 64 bits so that a size near 4 GB cannot wrap to a small
    // length.
    uint64_t len = (uint64_t(size) + (address & 7) + 7) & ~uint64_t(7);
    length = uint32_t(len);
    // A block may end exactly at the top of the 32-bit space but not beyond. `start` and `length`
    // are written even when the result is false, and hle_free uses them in its messages.
    return size && len <= 0xFFFFFFF8u && uint64_t(start) + len <= 0x100000000ull;
}

// Walks a header's chunks in address order; a chunk list that runs backwards or past the header
// was written over by the program, and walking on would loop or hand out foreign memory.
struct ChunkWalk {
    Machine *m;
    // `link` is the address of the pointer that leads to `chunk`: the header's MH_FIRST or the
    // previous chunk's MC_NEXT. Writing there unlinks or inserts a chunk with no special case for
    // the first one. `last_end` is the lowest address the next chunk may have.
    uint32_t mh, link, chunk, last_end;
    ChunkWalk(Machine *machine, uint32_t header)
        : m(machine), mh(header), link(header + MH_FIRST), chunk(hle_r32(machine, header + MH_FIRST)),
          last_end(hle_r32(machine, header + MH_LOWER)) {}
    uint32_t bytes() const { return hle_r32(m, chunk + MC_BYTES); }
    uint32_t next() const { return hle_r32(m, chunk + MC_NEXT); }
    // The end of the list and a broken list both give false, but a broken list has also stopped
    // the machine. Code that goes on after the loop has to look at m->fatal to tell them apart.
    bool valid() {
        if (!chunk) return false;
        uint32_t upper = hle_r32(m, mh + MH_UPPER);
        // For a chunk at or above `upper` the subtraction wraps and its comparison means nothing,
        // so the last test is what catches that case. A chunk that starts exactly where the
        // previous one ended is accepted.
        if (chunk < last_end || chunk & 7 || bytes() == 0 || bytes() > upper - chunk || chunk >= upper) {
            amiga_fatal(m, "exec: the free memory list of MemHeader 0x%06X is broken at 0x%06X", mh, chunk);
            return false;
        }
        return true;
    }
    void advance() {
        // Must run before `chunk` moves, since bytes() reads the size from the current chunk in
        // guest memory. For the same reason a walk is not continued after carve, which rewrites
        // those fields.
        last_end = chunk + bytes();
        link = chunk + MC_NEXT;
        chunk = next();
    }
};

// The signed 64-bit delta lets a full 32-bit length be subtracted. MH_FREE has to follow each
// change of the chunk list, because AvailMem reports it without adding up the chunks.
void add_free(Machine *m, uint32_t mh, int64_t delta) {
    hle_w32(m, mh + MH_FREE, uint32_t(int64_t(hle_r32(m, mh + MH_FREE)) + delta));
}

// Replaces the chunk at w.chunk by the free pieces [chunk, start) and [end, chunk end).
void carve(Machine *m, ChunkWalk &w, uint32_t start, uint32_t length) {
    // All three are read before the first write, as the writes below change the chunk's header.
    // The piece must lie within the chunk and be 8-byte aligned. Taking 0x20 bytes at 0x1040 from
    // a chunk at 0x1000 of 0x100 bytes leaves 0x1000 with 0x40 bytes, linked to 0x1060 with 0xA0.
    uint32_t chunk_end = w.chunk + w.bytes(), end = start + length, next = w.next();
    // The piece behind the block is written first, so that `next` already names it when the piece
    // in front, or the link, is pointed there.
    if (end < chunk_end) {
        hle_w32(m, end + MC_NEXT, next);
        hle_w32(m, end + MC_BYTES, chunk_end - end);
        next = end;
    }
    if (start > w.chunk) {
        hle_w32(m, w.chunk + MC_BYTES, start - w.chunk);
        hle_w32(m, w.chunk + MC_NEXT, next);
    } else {
        // Nothing is left in front, so whatever pointed at the chunk now points past the block.
        hle_w32(m, w.link, next);
    }
    add_free(m, w.mh, -int64_t(length));
}

// A MemHeader the program added may describe memory that is not there: only the block's RAM is
// cleared (its caller sees the rest), with no work for the bytes that are not.
void clear_block(Machine *m, uint32_t address, uint32_t length) {
    // The usual case: the whole block is RAM and one memset does it.
    if (uint8_t *p = mem_ram_span(m, address, length)) {
        std::memset(p, 0, length);
        return;
    }
    const uint64_t end = uint64_t(address) + length;
    const uint64_t runs[2][2] = {{0, AMIGA_CHIP_SIZE}, {AMIGA_SLOW_BASE, AMIGA_SLOW_BASE + AMIGA_SLOW_SIZE}};
    for (const auto &run : runs) {
        // Cuts the block to its overlap with this stretch of RAM. When there is none, `from` is
        // not below `to` and nothing is touched, however long the block claims to be.
        const uint64_t from = std::max<uint64_t>(address, run[0]), to = std::min(end, run[1]);
        if (from < to) std::memset(mem_ram_span(m, uint32_t(from), uint32_t(to - from)), 0, size_t(to - from));
    }
}

// Walks ExecBase's MemList.
bool memory_list_on(Machine *m, uint32_t mh, uint32_t &steps) {
    return real_node(m, mh) && hle_walk_on(m, steps, "ExecBase's MemList", EB + EB_MEMLIST);
}

// Takes headers in MemList order and chunks in address order, and cuts the block from the low end
// of the first chunk that is large enough. Returns 0 when no chunk fits.
uint32_t alloc_first_fit(Machine *m, uint32_t size, uint32_t requirements) {
    uint32_t start, length;
    // With address 0 this just rounds the size up to 8. A size of 0, or one that would round past
    // 32 bits, fails here.
    if (!mem_block(0, size, start, length)) return 0;
    for (uint32_t mh = first_node(m, EB + EB_MEMLIST), steps = 0; memory_list_on(m, mh, steps);
         mh = hle_r32(m, mh + LN_SUCC)) {
        if (!header_fits(m, mh, requirements)) continue;
        for (ChunkWalk w(m, mh); w.valid(); w.advance()) {
            if (w.bytes() < length) continue;
            uint32_t block = w.chunk;
            carve(m, w, block, length);
            if (requirements & MEMF_CLEAR) clear_block(m, block, length);
            return block;
        }
        // The walk may have ended on a broken list; going on to the next header would hand out
        // memory after the machine was stopped.
        if (m->fatal) return 0;
    }
    return 0;
}

// The header that holds the whole range, or 0. Callers pass length 1 to learn which header owns
// the first byte, and check the end on their own. The length is compared with the room left, so
// start + length is not computed and cannot overflow.
uint32_t header_of(Machine *m, uint32_t start, uint32_t length) {
    for (uint32_t mh = first_node(m, EB + EB_MEMLIST), steps = 0; memory_list_on(m, mh, steps);
         mh = hle_r32(m, mh + LN_SUCC))
        if (start >= hle_r32(m, mh + MH_LOWER) && start < hle_r32(m, mh + MH_UPPER) &&
            length <= hle_r32(m, mh + MH_UPPER) - start)
            return mh;
    return 0;
}

// The result is the rounded start and may lie below the address asked for: 8 bytes at 0x20004 take
// 16 bytes from 0x20000, and 0x20000 is returned.
uint32_t alloc_abs(Machine *m, uint32_t size, uint32_t location) {
    uint32_t start, length;
    if (!mem_block(location, size, start, length)) return 0;
    uint32_t mh = header_of(m, start, 1);
    if (!mh) return 0;
    for (ChunkWalk w(m, mh); w.valid(); w.advance()) {
        // Chunks ascend, so once one begins above the block no later one can contain it.
        if (w.chunk > start) break;
        // The block has to fit in this one chunk. The sums are 64-bit because a block may end at
        // the top of the address space.
        if (start + uint64_t(length) > uint64_t(w.chunk) + w.bytes()) continue;
        carve(m, w, start, length);
        return start;
    }
    return 0;
}

// ---- Registers and small helpers of the LVOs.

void set_d0(Machine *m, uint32_t v) { m->cpu.d[0] = v; }

// The nest counts are signed bytes: -1 means enabled or permitted, 0 and up means that many
// further levels of Disable or Forbid are open.
int8_t nest_count(Machine *m, uint32_t field) { return int8_t(hle_r8(m, EB + field)); }

uint32_t task_signals(Machine *m) { return hle_r32(m, this_task(m) + TC_SIGRECVD); }

// A request that completes quickly keeps IOF_QUICK and is not replied by hle_begin_io, while a
// queued one is known to be done by its node type. Either sign is enough.
bool io_finished(Machine *m, uint32_t request) {
    return (hle_r8(m, request + IO_FLAGS) & IOF_QUICK) || hle_r8(m, request + LN_TYPE) == NT_REPLYMSG;
}

// The mask keeps the shift within 32 bits whatever byte the program left in the port.
uint32_t port_signal(Machine *m, uint32_t port) { return 1u << (hle_r8(m, port + MP_SIGBIT) & 31); }

// ---- Interrupts.

uint32_t intvect(uint32_t number) { return EB + EB_INTVECTS + 12 * (number & 15); }

int lvo_supervisor(Machine *m) {
    Cpu &c = m->cpu;
    // Builds the exception frame a privilege violation at the caller would leave, so the routine
    // in A5 can end with RTE. The return address has to be popped first, while A7 is still the
    // stack the call was made on.
    uint32_t caller = hle_pop32(m);
    uint16_t sr = cpu_full_sr(c);
    // From user mode A7 becomes the supervisor stack and the user stack pointer is kept in
    // sp_other. A caller already in supervisor mode is on the right stack.
    if (!(c.sr & 0x2000)) std::swap(c.a[7], c.sp_other);
    c.sr = uint16_t((c.sr | 0x2000) & ~0x8000);
    // The frame is built downwards: format word, return address, then the status register at the
    // lowest address, where RTE reads it first. The pushed value is the status from before the
    // switch, so RTE also restores the mode.
    c.a[7] -= 2;
    hle_w16(m, c.a[7], 0x0020); // format 0, the privilege violation's vector offset
    hle_push32(m, caller);
    c.a[7] -= 2;
    hle_w16(m, c.a[7], sr);
    c.pc = c.a[5];
    return 1;
}

int lvo_super_state(Machine *m) {
    Cpu &c = m->cpu;
    c.pc = hle_pop32(m);
    // A caller already in supervisor mode gets 0, since there is no stack to hand back.
    if (c.sr & 0x2000) {
        set_d0(m, 0);
        return 1;
    }
    set_d0(m, c.sp_other); // the supervisor stack handed back by UserState later
    // A7 itself stays: the program goes on using its user stack in supervisor mode.
    c.sp_other = c.a[7];
    c.sr |= 0x2000;
    return 1;
}

int lvo_user_state(Machine *m) {
    Cpu &c = m->cpu;
    c.pc = hle_pop32(m);
    // A7 is left alone here too, because SuperState kept the program on that stack. Clearing the
    // supervisor bit makes it the user stack again, and D0 goes back to being the supervisor
    // stack.
    c.sr &= uint16_t(~0x2000);
    c.sp_other = c.d[0];
    return 1;
}

int lvo_disable(Machine *m) {
    // Without INT_SETCLR the write clears the master enable bit. Interrupts go off before the
    // count is changed, the reverse of the order in Enable.
    hle_w16(m, INTENA, INT_INTEN);
    hle_w8(m, EB + EB_IDNESTCNT, uint8_t(nest_count(m, EB_IDNESTCNT) + 1));
    return 0;
}

int lvo_enable(Machine *m) {
    int8_t n = int8_t(nest_count(m, EB_IDNESTCNT) - 1);
    hle_w8(m, EB + EB_IDNESTCNT, uint8_t(n));
    // Turns interrupts on when the count falls below 0. After two Disables it stands at 1: the
    // first Enable makes it 0 and leaves them off, the second makes it -1 and turns them on.
    if (n < 0) hle_w16(m, INTENA, INT_SETCLR | INT_INTEN);
    return 0;
}

// With a single task there is nobody to hold off, so just the count that programs can read is
// kept.
int lvo_forbid(Machine *m) {
    hle_w8(m, EB + EB_TDNESTCNT, uint8_t(nest_count(m, EB_TDNESTCNT) + 1));
    return 0;
}

int lvo_permit(Machine *m) {
    hle_w8(m, EB + EB_TDNESTCNT, uint8_t(nest_count(m, EB_TDNESTCNT) - 1));
    return 0;
}

// A null A1 empties the vector. The previous node goes back in D0, so the caller can put it back
// later; data and code are copied from the Interrupt structure at this moment, and later changes
// to that structure do not reach the vector.
int lvo_set_int_vector(Machine *m) {
    uint32_t iv = intvect(m->cpu.d[0]), irq = m->cpu.a[1];
    uint32_t previous = hle_r32(m, iv + IV_NODE);
    hle_w32(m, iv + IV_DATA, irq ? hle_r32(m, irq + IS_DATA) : 0);
    hle_w32(m, iv + IV_CODE, irq ? hle_r32(m, irq + IS_CODE) : 0);
    hle_w32(m, iv + IV_NODE, irq);
    set_d0(m, previous);
    return 0;
}

// The server list of interrupt D0, or 0 after the fatal error.
uint32_t server_list(Machine *m, const char *verb) {
    uint32_t number = m->cpu.d[0] & 15, iv = intvect(number);
    // A vector counts as a server chain as long as its code is the HLE's chain handler. After
    // SetIntVector has put another handler there, IV_DATA belongs to that handler and must not be
    // walked as a list.
    if (hle_r32(m, iv + IV_CODE) != HLE_SERVER_CHAIN) {
        amiga_fatal(m, "%sIntServer on interrupt %u, which has no server list", verb, number);
        return 0;
    }
    return hle_r32(m, iv + IV_DATA);
}

int lvo_add_int_server(Machine *m) {
    uint32_t list = server_list(m, "Add");
    if (!list) return 0;
    hle_enqueue(m, list, m->cpu.a[1]);
    // The server is in the list before its interrupt is enabled, so an interrupt that is already
    // requested finds it.
    hle_w16(m, INTENA, (INT_SETCLR | 1u << (m->cpu.d[0] & 15)) & 0xFFFF);
    return 0;
}

int lvo_rem_int_server(Machine *m) {
    uint32_t list = server_list(m, "Rem");
    if (!list) return 0;
    hle_remove(m, m->cpu.a[1]);
    // The source is switched off when its last server has gone. Bit 15 is kept clear so that the
    // write clears the enable bit.
    if (!real_node(m, first_node(m, list))) hle_w16(m, INTENA, (1u << (m->cpu.d[0] & 15)) & 0x7FFF);
    return 0;
}

int lvo_cause(Machine *m) {
    hle_cause(m, m->cpu.a[1]);
    return 0;
}

// ---- Memory LVOs.

// AllocMem and AllocVec clear a MEMF_CLEAR block as machine time, the scan line's share at a time:
// D0 holds the result, A1 and D1 (scratch) what is left to clear.
int clear_step(Machine *m) {
    Cpu &c = m->cpu;
    // The share hle_work_bytes grants for this pass. Progress is held in A1 and D1 alone, so the
    // call can stop and be entered again without any host state.
    const uint32_t n = hle_work_bytes(m, c.d[1]);
    clear_block(m, c.a[1], n);
    c.a[1] += n, c.d[1] -= n;
    return c.d[1] ? hle_resume_later(m) : 0;
}

// The block of `size` bytes at `address` is the call's result; with MEMF_CLEAR it is cleared,
// up to the end of its last 8 bytes as the allocator hands them out.
int alloc_result(Machine *m, uint32_t address, uint32_t size, uint32_t requirements) {
    set_d0(m, address);
    if (!address || !(requirements & MEMF_CLEAR)) return 0;
    m->cpu.a[1] = address;
    // Clearing runs from the address handed out and not from the rounded start. An AllocVec result
    // 4 bytes into its block with size 10 clears ((4 + 10 + 7) & ~7) - 4 = 12 bytes, and the size
    // long in front of it stays intact.
    m->cpu.d[1] = uint32_t((uint64_t(address & 7) + size + 7) & ~uint64_t(7)) - (address & 7);
    return clear_step(m);
}

int lvo_alloc_mem(Machine *m) {
    // Must come before the registers are read: on a resumed call D1 holds the bytes left to clear
    // and no longer the requirements.
    if (hle_resumed(m)) return clear_step(m);
    const uint32_t size = m->cpu.d[0], requirements = m->cpu.d[1];
    // MEMF_CLEAR is taken out for the allocator, which would clear the block at once, and is kept
    // for alloc_result, which spreads the work.
    return alloc_result(m, hle_alloc(m, size, requirements & ~MEMF_CLEAR, 0), size, requirements);
}

int lvo_alloc_abs(Machine *m) {
    set_d0(m, hle_alloc(m, m->cpu.d[0], 0, m->cpu.a[1]));
    return 0;
}

int lvo_free_mem(Machine *m) {
    if (m->cpu.a[1] && m->cpu.d[0]) hle_free(m, m->cpu.a[1], m->cpu.d[0]);
    return 0;
}

int lvo_avail_mem(Machine *m) {
    uint32_t requirements = m->cpu.d[1], total = 0;
    for (uint32_t mh = first_node(m, EB + EB_MEMLIST), steps = 0; memory_list_on(m, mh, steps);
         mh = hle_r32(m, mh + LN_SUCC)) {
        if (!header_fits(m, mh, requirements)) continue;
        // Without MEMF_LARGEST the free totals of all fitting headers are added. With it `total`
        // is the largest single chunk found in any of them.
        if (!(requirements & MEMF_LARGEST)) {
            total += hle_r32(m, mh + MH_FREE);
            continue;
        }
        for (ChunkWalk w(m, mh); w.valid(); w.advance())
            if (w.bytes() > total) total = w.bytes();
    }
    set_d0(m, total);
    return 0;
}

int lvo_free_entry(Machine *m) {
    uint32_t list = m->cpu.a[0], count = hle_r16(m, list + ML_NUMENTRIES);
    for (uint32_t i = 0; i < count && !m->fatal; i++) {
        uint32_t entry = list + ML_ME + 8 * i;
        uint32_t address = hle_r32(m, entry), length = hle_r32(m, entry + 4);
        if (address && length) hle_free(m, address, length);
    }
    // The list is freed last because its entries are read from it up to then.
    hle_free(m, list, ML_ME + 8 * count);
    return 0;
}

int lvo_alloc_vec(Machine *m) {
    if (hle_resumed(m)) return clear_step(m);
    const uint32_t size = m->cpu.d[0], requirements = m->cpu.d[1];
    // The bound keeps size + 4 from wrapping. The extra long in front holds the length for
    // FreeVec, so even a size of 0 gets a block.
    const uint32_t block = size <= 0xFFFFFFF0u ? hle_alloc(m, size + 4, requirements & ~MEMF_CLEAR, 0) : 0;
    if (!block) return alloc_result(m, 0, 0, 0);
    // The stored length includes this long itself, so FreeVec can pass it to hle_free unchanged.
    hle_w32(m, block, size + 4);
    return alloc_result(m, block + 4, size, requirements);
}

int lvo_free_vec(Machine *m) {
    uint32_t vec = m->cpu.a[1];
    if (vec) hle_free(m, vec - 4, hle_r32(m, vec - 4));
    return 0;
}

// CopyMem and CopyMemQuick: forwards a byte at a time, as far as an overlap shows, the scan line's
// share at a time; A0, A1 and D0 (scratch) carry what is left.
int lvo_copy_mem(Machine *m) {
    Cpu &c = m->cpu;
    if (!c.d[0]) return 0;
    // Both copy calls share this handler; the program counter tells which vector was used, for the
    // messages.
    const char *call = (c.pc & 0xFFF) == 630 ? "exec CopyMemQuick" : "exec CopyMem";
    // Runs again on each resumption, with the registers holding what is left. The full remaining
    // range is checked before any byte of this pass is copied.
    if (!hle_check_ram(m, call, "the source", c.a[0], c.d[0]) || !hle_check_ram(m, call, "the destination", c.a[1], c.d[0]))
        return 0;
    const uint32_t n = hle_work_bytes(m, c.d[0]);
    const uint8_t *from = mem_ram(m, c.a[0]);
    uint8_t *to = mem_ram_span(m, c.a[1], n);
    // A plain byte loop, because the overlap result is part of the call's behaviour: with the
    // destination one byte above the source, the first byte is spread over the whole range.
    // memmove would give another result.
    for (uint32_t i = 0; i < n; i++) to[i] = from[i];
    c.a[0] += n, c.a[1] += n, c.d[0] -= n;
    return c.d[0] ? hle_resume_later(m) : 0;
}

int lvo_nothing(Machine *) { return 0; }

int lvo_cache_control(Machine *m) {
    constexpr uint32_t CACR_KEPT = 3; // E and F: the 68EC020's CE and C only act as they are written
    uint32_t old = m->cpu_control.cacr, bits = m->cpu.d[0], mask = m->cpu.d[1];
    // Bits chosen by the mask come from D0 and the rest from the old value, so a mask of 0 just
    // reads the register. D0 returns the value from before the change.
    m->cpu_control.cacr = ((bits & mask) | (old & ~mask)) & CACR_KEPT;
    set_d0(m, old);
    return 0;
}

// ---- Lists.

int lvo_insert(Machine *m) {
    const Cpu &c = m->cpu;
    uint32_t list = c.a[0], node = c.a[1], pred = c.a[2];
    // A null predecessor means the front of the list.
    if (!pred) {
        add_head(m, list, node);
        return 0;
    }
    uint32_t succ = hle_r32(m, pred + LN_SUCC);
    if (!succ) { // pred is the list's tail sentinel: insert before it, at the end
        succ = pred;
        pred = hle_r32(m, pred + LN_PRED);
    }
    hle_w32(m, node + LN_SUCC, succ);
    hle_w32(m, node + LN_PRED, pred);
    hle_w32(m, succ + LN_PRED, node);
    hle_w32(m, pred + LN_SUCC, node);
    return 0;
}

int lvo_add_head(Machine *m) {
    add_head(m, m->cpu.a[0], m->cpu.a[1]);
    return 0;
}

int lvo_add_tail(Machine *m) {
    hle_add_tail(m, m->cpu.a[0], m->cpu.a[1]);
    return 0;
}

int lvo_remove(Machine *m) {
    hle_remove(m, m->cpu.a[1]);
    return 0;
}

int lvo_rem_head(Machine *m) {
    set_d0(m, hle_rem_head(m, m->cpu.a[0]));
    return 0;
}

int lvo_rem_tail(Machine *m) {
    uint32_t list = m->cpu.a[0], last = hle_r32(m, list + LH_TAILPRED);
    // In an empty list the tail predecessor points back at the header itself, which must not be
    // unlinked as a node.
    if (last == list + LH_HEAD) {
        set_d0(m, 0);
        return 0;
    }
    hle_remove(m, last);
    set_d0(m, last);
    return 0;
}

int lvo_enqueue(Machine *m) {
    hle_enqueue(m, m->cpu.a[0], m->cpu.a[1]);
    return 0;
}

int lvo_find_name(Machine *m) {
    set_d0(m, find_name(m, m->cpu.a[0], m->cpu.a[1]));
    return 0;
}

// ---- Tasks and signals.

int lvo_find_task(Machine *m) {
    if (m->cpu.a[1]) {
        amiga_fatal(m, "FindTask by name is not implemented");
        return 0;
    }
    set_d0(m, this_task(m));
    return 0;
}

int lvo_set_task_pri(Machine *m) {
    uint32_t task = m->cpu.a[1];
    int8_t old = int8_t(hle_r8(m, task + LN_PRI));
    hle_w8(m, task + LN_PRI, m->cpu.d[0] & 0xFF);
    // The old priority is sign-extended, so -1 comes back as 0xFFFFFFFF.
    set_d0(m, uint32_t(int32_t(old)));
    return 0;
}

int lvo_set_signal(Machine *m) {
    uint32_t old = task_signals(m), bits = m->cpu.d[0], mask = m->cpu.d[1];
    // Replaces the bits in the mask and keeps the others. With a mask of 0 the call reads the
    // received signals without changing them.
    hle_w32(m, this_task(m) + TC_SIGRECVD, (bits & mask) | (old & ~mask));
    set_d0(m, old);
    return 0;
}

int lvo_wait(Machine *m) { return hle_wait(m, m->cpu.d[0], 0, 0); }

// Just sets the bits. A parked task is not woken from here; hle_wait_entry finds them when it
// looks at the task again.
int lvo_signal(Machine *m) {
    uint32_t task = m->cpu.a[1];
    hle_w32(m, task + TC_SIGRECVD, hle_r32(m, task + TC_SIGRECVD) | m->cpu.d[0]);
    return 0;
}

int lvo_alloc_signal(Machine *m) {
    // The low byte of D0 is taken as signed, so 0xFF asks for any free signal.
    set_d0(m, uint32_t(hle_exec_alloc_signal(m, int8_t(m->cpu.d[0]))));
    return 0;
}

int lvo_free_signal(Machine *m) {
    hle_exec_free_signal(m, int32_t(m->cpu.d[0]));
    return 0;
}

// ---- Ports and messages.

int lvo_add_port(Machine *m) {
    uint32_t port = m->cpu.a[1];
    // The message list is made empty before the port becomes visible in the public list, so a port
    // that is added loses whatever was queued in its list.
    hle_new_list(m, port + MP_MSGLIST, NT_MESSAGE);
    hle_w8(m, port + LN_TYPE, NT_MSGPORT);
    hle_enqueue(m, EB + EB_PORTLIST, port);
    return 0;
}

int lvo_put_msg(Machine *m) {
    uint32_t port = m->cpu.a[0], message = m->cpu.a[1];
    // A message that hle_dos_packet accepts is handled there: it is not queued and its node type
    // is not changed here.
    if (hle_dos_packet(m, port, message)) return 0;
    hle_w8(m, message + LN_TYPE, NT_MESSAGE);
    hle_put_msg(m, port, message);
    return 0;
}

int lvo_get_msg(Machine *m) {
    set_d0(m, hle_rem_head(m, m->cpu.a[0] + MP_MSGLIST));
    return 0;
}

int lvo_reply_msg(Machine *m) {
    hle_reply_msg(m, m->cpu.a[1]);
    return 0;
}

// Returns the first message but leaves it queued, so the caller still has to GetMsg it. When the
// port is empty, hle_wait_entry supplies the result later.
int lvo_wait_port(Machine *m) {
    uint32_t port = m->cpu.a[0], first = first_node(m, port + MP_MSGLIST);
    if (real_node(m, first)) {
        set_d0(m, first);
        return 0;
    }
    return hle_wait(m, port_signal(m, port), port, 0);
}

int lvo_find_port(Machine *m) {
    set_d0(m, find_name(m, EB + EB_PORTLIST, m->cpu.a[1]));
    return 0;
}

int lvo_create_msg_port(Machine *m) {
    uint32_t port = hle_alloc(m, MP_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    // -1 stands for either failure, no memory or no free signal, and the branch below frees a port
    // that did get its memory.
    int32_t bit = port ? hle_exec_alloc_signal(m, -1) : -1;
    if (bit < 0) {
        if (port) hle_free(m, port, MP_SIZE);
        set_d0(m, 0);
        return 0;
    }
    hle_init_port(m, port, PA_SIGNAL, uint8_t(bit), this_task(m));
    set_d0(m, port);
    return 0;
}

int lvo_create_io_request(Machine *m) {
    uint32_t port = m->cpu.a[0], size = m->cpu.d[0];
    // With no reply port nothing is allocated and the result is 0.
    uint32_t request = port ? hle_alloc(m, size, MEMF_PUBLIC | MEMF_CLEAR, 0) : 0;
    if (request) {
        hle_w32(m, request + MN_REPLYPORT, port);
        hle_w16(m, request + MN_LENGTH, size);
    }
    set_d0(m, request);
    return 0;
}

// ---- Devices and I/O.

struct DeviceIo {
    uint32_t base;
    int (*io)(Machine *, uint32_t);
};
constexpr DeviceIo exec_device_io[] = {
    {HLE_TD_BASE, hle_td_io}, {HLE_INPUT_BASE, hle_input_io}, {HLE_AUDIO_BASE, hle_audio_io},
    {HLE_TIMER_BASE, hle_timer_io}, {HLE_KEYBOARD_BASE, hle_kbd_io},
};

int lvo_do_io(Machine *m) {
    uint32_t request = m->cpu.a[1];
    // Asks the device to finish at once, which saves a round trip through the reply port.
    hle_w8(m, request + IO_FLAGS, hle_r8(m, request + IO_FLAGS) | IOF_QUICK);
    int done = hle_begin_io(m, request);
    // A negative result is neither completion nor a pending request, so there is nothing to wait
    // for.
    if (done < 0) return 0;
    if (!done) return hle_wait_io(m, request);
    // Marks the finished request as replied. CheckIO then sees it as done, and hle_exec_io_done
    // looks for it on its port.
    hle_w8(m, request + LN_TYPE, NT_REPLYMSG);
    hle_exec_io_done(m, request); // also takes it off its port if the device replied it there
    return 0;
}

int lvo_send_io(Machine *m) {
    // Clearing IOF_QUICK makes hle_begin_io reply a request that completes at once, so the program
    // finds it at the port either way.
    hle_w8(m, m->cpu.a[1] + IO_FLAGS, 0);
    hle_begin_io(m, m->cpu.a[1]);
    return 0;
}

int lvo_check_io(Machine *m) {
    set_d0(m, io_finished(m, m->cpu.a[1]) ? m->cpu.a[1] : 0);
    return 0;
}

int lvo_wait_io(Machine *m) { return hle_wait_io(m, m->cpu.a[1]); }

// Audio and timer requests can be cancelled; a request to another device is left to run. The
// result is 0 in each case.
int lvo_abort_io(Machine *m) {
    uint32_t request = m->cpu.a[1], device = hle_r32(m, request + IO_DEVICE);
    if (device == HLE_AUDIO_BASE) hle_audio_abort(m, request);
    if (device == HLE_TIMER_BASE) hle_timer_abort(m, request);
    set_d0(m, 0);
    return 0;
}


// Whether a device takes a unit, and the io_Unit value it gives.
bool td_unit(Machine *, uint32_t unit, uint32_t &io_unit) {
    if (unit > 3) return false;
    io_unit = HLE_TD_UNITS[unit];
    return true;
}

bool input_unit(Machine *m, uint32_t unit, uint32_t &io_unit) {
    if (unit) return false;
    hle_input_open(m);
    io_unit = 0;
    return true;
}

bool timer_unit(Machine *m, uint32_t unit, uint32_t &io_unit) {
    io_unit = unit;
    // The timer itself decides which units exist, and the unit number is passed on as the io_Unit
    // value.
    return hle_timer_open(m, unit);
}

bool keyboard_unit(Machine *, uint32_t unit, uint32_t &io_unit) {
    io_unit = 0;
    return unit == 0;
}

// Devices opened by name. `unit` checks the unit number and may start the device; false leads to
// the fatal error in lvo_open_device.
struct DeviceOpen {
    const char *name;
    uint32_t base;
    bool (*unit)(Machine *, uint32_t, uint32_t &);
};
constexpr DeviceOpen exec_device_open[] = {
    {"trackdisk.device", HLE_TD_BASE, td_unit},
    {"input.device", HLE_INPUT_BASE, input_unit},
    {"timer.device", HLE_TIMER_BASE, timer_unit},
    {"keyboard.device", HLE_KEYBOARD_BASE, keyboard_unit},
};

void open_count(Machine *m, uint32_t base, int delta) {
    hle_w16(m, base + LIB_OPENCNT, uint32_t(hle_r16(m, base + LIB_OPENCNT) + delta));
}

int lvo_open_device(Machine *m) {
    const Cpu &c = m->cpu;
    uint32_t request = c.a[1], unit = c.d[0];
    char name[64];
    hle_name(m, c.a[0], name);
    // Audio is handled apart, as its open works on the request itself and has its own result code.
    // It is therefore missing from the table.
    if (!std::strcmp(name, "audio.device")) {
        set_d0(m, hle_audio_open(m, request));
        return 0;
    }
    for (const DeviceOpen &d : exec_device_open) {
        uint32_t io_unit = 0;
        // The unit function runs just for the matching name. A refused unit matches no later entry
        // and so falls through to the fatal error, which names it.
        if (std::strcmp(name, d.name) || !d.unit(m, unit, io_unit)) continue;
        hle_w32(m, request + IO_DEVICE, d.base);
        hle_w32(m, request + IO_UNIT, io_unit);
        hle_w8(m, request + IO_ERROR, 0);
        open_count(m, d.base, 1);
        set_d0(m, 0);
        return 0;
    }
    amiga_fatal(m, "OpenDevice(\"%s\", unit %u) is not implemented", name, unit);
    return 0;
}

// ---- Libraries.

struct BuiltIn {
    const char *name;
    uint32_t base;
};
constexpr BuiltIn exec_built_in[] = {
    {"exec.library", HLE_EXEC_BASE}, {"utility.library", HLE_UTILITY_BASE},
    {"graphics.library", HLE_GFX_BASE}, {"intuition.library", HLE_INTUITION_BASE},
    {"dos.library", HLE_DOS_BASE}, {"expansion.library", HLE_EXPANSION_BASE},
    {"layers.library", HLE_LAYERS_BASE},
};

// Kind-4 frames: `arg` the step that returned, `node` the library, `bit` the version asked for.
enum : uint32_t { LIB_STEP_OPEN = 0, LIB_STEP_INIT = 1 };

// Stubs are in LibList like real libraries, but their vectors must not be called as library code;
// open_library tells them apart by this list.
bool is_stub(Machine *m, uint32_t base) {
    for (uint32_t i = 0; i < m->hle.stub_count; i++)
        if (m->hle.stub_bases[i] == base) return true;
    return false;
}

// Opens a library without calling its code: D0 = the base, or 0 when its version is too low.
void open_plain(Machine *m, uint32_t base, uint32_t version) {
    if (hle_r16(m, base + LIB_VERSION) < version) {
        set_d0(m, 0);
        return;
    }
    open_count(m, base, 1);
    set_d0(m, base);
}

// Calls the library's own Open vector; false (D0 = 0) when its version is too low.
bool call_open(Machine *m, uint32_t base, uint32_t version, Hle::Frame f) {
    // Checked before any guest code runs. When this returns false no call is under way, and the
    // caller has to finish the open itself.
    if (hle_r16(m, base + LIB_VERSION) < version) {
        set_d0(m, 0);
        return false;
    }
    f.kind = HLE_FRAME_LIBRARY;
    f.arg = LIB_STEP_OPEN;
    f.node = base;
    f.bit = version;
    // The library's Open gets the version in D0 and its own base in A6. Its vector is the first
    // one below the base, at base - 6.
    m->cpu.d[0] = version;
    m->cpu.a[6] = base;
    hle_call(m, f, base - 6);
    return true;
}

// Linking comes after the init routine has succeeded, so a program walking LibList does not meet a
// library that is half built.
void link_library(Machine *m, uint32_t base) {
    hle_w8(m, base + LN_TYPE, NT_LIBRARY);
    hle_enqueue(m, EB + EB_LIBLIST, base);
}

// Stubs answer every version: any call of theirs stops the machine naming the library.
int open_stub(Machine *m, const char *name) {
    Hle &h = m->hle;
    for (uint32_t i = 0; i < h.stub_count; i++)
        if (!hle_strcmp(m, hle_r32(m, h.stub_bases[i] + LN_NAME), name)) {
            open_count(m, h.stub_bases[i], 1);
            set_d0(m, h.stub_bases[i]);
            return 0;
        }
    // Reached when no existing stub has this name; a repeated open of the same library uses up no
    // further slot.
    if (h.stub_count == Hle::STUBS) {
        amiga_fatal(m, "OpenLibrary(\"%s\"): all %d stub libraries are in use", name, int(Hle::STUBS));
        return 0;
    }
    uint32_t block = hle_alloc(m, STUB_BLOCK, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!block) {
        amiga_fatal(m, "OpenLibrary(\"%s\"): no memory for a stub library", name);
        return 0;
    }
    // The vectors fill the space below the base. The index goes into the jump table so that a call
    // through it can be traced back to this stub.
    uint32_t base = block + STUB_NEG_SIZE, index = HLE_FIRST_STUB_INDEX + h.stub_count;
    hle_jump_table(m, base, STUB_NEG_SIZE, index);
    hle_w8(m, base + LN_TYPE, NT_LIBRARY);
    // The name is copied behind the 34-byte Library structure, since the host string does not live
    // in Amiga memory.
    hle_w32(m, base + LN_NAME, hle_string(m, base + 34, name));
    hle_w16(m, base + LIB_NEGSIZE, STUB_NEG_SIZE);
    hle_w16(m, base + LIB_POSSIZE, 34);
    hle_add_tail(m, EB + EB_LIBLIST, base);
    h.stub_bases[h.stub_count++] = base;
    amiga_logf(m, "OpenLibrary(\"%s\"): not emulated; stub library %u, every call is fatal", name, index);
    open_count(m, base, 1);
    set_d0(m, base);
    return 0;
}

int open_library(Machine *m, uint32_t version) {
    Hle &h = m->hle;
    char name[64];
    hle_name(m, m->cpu.a[1], name);
    for (const BuiltIn &b : exec_built_in)
        if (!std::strcmp(name, b.name) && (b.base != HLE_DOS_BASE || h.dos_running)) {
            open_plain(m, b.base, version);
            return 0;
        }
    for (uint32_t lib = first_node(m, EB + EB_LIBLIST), steps = 0;
         real_node(m, lib) && hle_walk_on(m, steps, "ExecBase's LibList", EB + EB_LIBLIST); lib = hle_r32(m, lib + LN_SUCC)) {
        uint32_t own = hle_r32(m, lib + LN_NAME);
        // A stub with the same name is passed over, so LIBS: is tried again on each open and the
        // stub is used when that fails too.
        if (is_stub(m, lib) || !own || hle_strcmp(m, own, name)) continue;
        // Returns 1 when the library's Open is now running; hle_exec_lib_continue completes the
        // call when it returns.
        return call_open(m, lib, version, hle_frame(m, HLE_FRAME_LIBRARY)) ? 1 : 0;
    }
    if (h.dos_running) {
        char path[81];
        std::snprintf(path, sizeof path, "LIBS:%s", name);
        uint32_t seglist = hle_dos_loadseg(m, path);
        if (m->fatal) return 0;
        // With no file to load the open falls through to a stub.
        if (seglist) return hle_exec_make_library(m, name, seglist, version);
    }
    return open_stub(m, name);
}

// The old call takes no version. Version 0 is met by any library.
int lvo_old_open_library(Machine *m) { return open_library(m, 0); }
int lvo_open_library(Machine *m) { return open_library(m, m->cpu.d[0]); }

int lvo_close_library(Machine *m) {
    // Just the open count goes down. The library's own Close is not called, and the library stays
    // in memory and in LibList.
    if (m->cpu.a[1]) open_count(m, m->cpu.a[1], -1);
    return 0;
}

int lvo_set_function(Machine *m) {
    const Cpu &c = m->cpu;
    // The offset in A0 is a signed word and normally negative: -198 gives the slot at library -
    // 198, with the address to replace at library - 196.
    uint32_t library = c.a[1], slot = library + uint32_t(sign16(c.a[0]));
    uint32_t old = hle_r32(m, slot + 2);
    // Overwriting anything other than a JMP slot would destroy data or code, so both the opcode
    // and a target other than 0 are required.
    if (hle_r16(m, slot) != JMP_ABS_L || !old) {
        amiga_fatal(m, "exec SetFunction: library 0x%06X offset %d is not a JMP slot", library, sign16(c.a[0]));
        return 0;
    }
    hle_w32(m, slot + 2, c.d[0]);
    hle_w8(m, library + LIB_FLAGS, hle_r8(m, library + LIB_FLAGS) | 2); // LIBF_CHANGED
    set_d0(m, old);
    return 0;
}

int lvo_find_resident(Machine *m) {
    char name[64];
    hle_name(m, m->cpu.a[1], name);
    if (std::strcmp(name, "dos.library")) {
        amiga_fatal(m, "exec FindResident(\"%s\"): the HLE has no such resident module", name);
        return 0;
    }
    set_d0(m, HLE_DOS_RESIDENT);
    return 0;
}

int lvo_open_resource(Machine *m) {
    uint32_t resource = find_name(m, EB + EB_RESOURCELIST, m->cpu.a[1]);
    if (!resource) {
        char name[64];
        hle_name(m, m->cpu.a[1], name);
        amiga_fatal(m, "exec OpenResource(\"%s\"): the HLE has no such resource", name);
        return 0;
    }
    set_d0(m, resource);
    return 0;
}

int lvo_alert(Machine *m) {
    amiga_fatal(m, "exec Alert(0x%08X)", m->cpu.d[7]);
    return 0;
}

// InitStruct: commands of 2 bits (copy, repeat, byte offset, 24-bit offset), a size (long, word,
// byte) and a count; word and long data and every command sit at even addresses. A table of
// 4,096 commands without its end is not one (more than any structure has fields: the library's
// tag points elsewhere). The bytes written are machine time.
void init_struct(Machine *m, uint32_t table, uint32_t base) {
    static constexpr uint32_t widths[3] = {4, 2, 1};
    uint32_t t = table, dest = base, written = 0;
    for (int commands = 0; commands < 4096; commands++) {
        // Commands sit at even addresses, so an odd run of byte data is followed by a pad byte
        // that is skipped here.
        t = (t + 1) & ~1u;
        uint8_t command = hle_r8(m, t++);
        if (!command) {
            hle_charge(m, written);
            return;
        }
        // The bytes E0 00 00 08 05 read as mode 3, size 2 (bytes) and count 1. The three bytes
        // after the command give offset 8, and the single data byte 05 goes to base + 8.
        uint32_t size = command >> 4 & 3, count = (command & 15) + 1, mode = command >> 6;
        if (size == 3) {
            amiga_fatal(m, "InitStruct: source size 3 (exec would Alert)");
            return;
        }
        // Modes 2 and 3 move the destination relative to the base. Modes 0 and 1 go on where the
        // last write ended.
        if (mode == 2) dest = base + hle_r8(m, t++);
        if (mode == 3) {
            dest = base + (uint32_t(hle_r8(m, t)) << 16 | hle_r16(m, t + 1));
            t += 3;
        }
        uint32_t width = widths[size];
        written += count * width;
        if (width > 1) t = (t + 1) & ~1u;
        for (uint32_t i = 0; i < count; i++) {
            // Copied a byte at a time in memory order, so the destination may be at any address
            // and byte order does not matter.
            for (uint32_t b = 0; b < width; b++) hle_w8(m, dest++, hle_r8(m, t + b));
            if (mode != 1) t += width; // mode 1 repeats one item
        }
        if (mode == 1) t += width;
    }
    amiga_fatal(m, "InitStruct: the table at 0x%06X has no end", table);
}

// The resident tag of a segment's first hunk: the word 0x4AFC followed by its own address. The
// hunk's size is the long before it in memory, where the program may have changed it: a hunk that
// runs outside RAM stops the machine. The search is machine time, a tick for 4 bytes read.
uint32_t find_romtag(Machine *m, uint32_t seglist) {
    // A seglist is a BPTR, a byte address divided by 4. It points at the hunk's link long, with
    // the code after it and the size long before it.
    const uint32_t hunk = seglist << 2, start = hunk + 4, size = hle_r32(m, hunk - 4);
    // The stored size counts the size and link longs too; smaller values leave nothing to search.
    const uint32_t length = size >= 8 ? size - 8 : 0;
    if (!hle_check_ram(m, "exec OpenLibrary", "the first hunk from LIBS:", start, length)) return 0;
    const uint8_t *p = mem_ram(m, start);
    // Tags are word-aligned, and a whole tag must fit, so the later reads of its fields stay
    // within the hunk.
    for (uint32_t at = 0; at + RT_SIZE <= length; at += 2) {
        const uint32_t a = start + at;
        // The word alone could turn up in ordinary code or data; the pointer to its own address
        // makes the match certain enough.
        if (p[at] == 0x4A && p[at + 1] == 0xFC && hle_r32(m, a + 2) == a) {
            hle_charge(m, at);
            return a;
        }
    }
    hle_charge(m, length);
    return 0;
}

// The function table of an auto-init tag: 16-bit offsets from the table after a -1 word, else
// 32-bit addresses; both end at -1. Returns the count, or -1 when there is no end mark within
// 4,096 entries (more than any library's jump table holds: the tag points elsewhere).
int function_count(Machine *m, uint32_t table) {
    bool relative = hle_r16(m, table) == 0xFFFF;
    for (int n = 0; n < 4096; n++)
        if (relative ? hle_r16(m, table + 2 + 2 * n) == 0xFFFF : hle_r32(m, table + 4 * n) == 0xFFFFFFFF)
            return n;
    return -1;
}

uint32_t function_address(Machine *m, uint32_t table, int i) {
    // Offsets count from the start of the table and not from the entry. In a table at 0x1000,
    // 0x0040 means 0x1040 and 0xFFC0 means 0x0FC0.
    if (hle_r16(m, table) == 0xFFFF) return table + uint32_t(sign16(hle_r16(m, table + 2 + 2 * i)));
    return hle_r32(m, table + 4 * i);
}

// These three let values from the library's own init table win: the tag fills in what that table
// left at 0.
void set_if_clear8(Machine *m, uint32_t a, uint8_t v) { if (!hle_r8(m, a)) hle_w8(m, a, v); }
void set_if_clear16(Machine *m, uint32_t a, uint16_t v) { if (!hle_r16(m, a)) hle_w16(m, a, v); }
void set_if_clear32(Machine *m, uint32_t a, uint32_t v) { if (!hle_r32(m, a)) hle_w32(m, a, v); }

// ---- Semaphores: one task, so a semaphore is free or held by that task.

constexpr uint32_t SEM_FIRST_FIELD = 14;

// Clearing starts behind the node, so a name and priority set by the caller survive; AddSemaphore
// needs both. The wait queue is then made an empty list, whose head points at its zero tail long.
void init_semaphore(Machine *m, uint32_t sem) {
    for (uint32_t a = sem + SEM_FIRST_FIELD; a < sem + SS_SIZE; a++) hle_w8(m, a, 0);
    hle_w8(m, sem + LN_TYPE, NT_SIGNALSEM);
    hle_w32(m, sem + SS_WAITQUEUE + LH_HEAD, sem + SS_WAITQUEUE + LH_TAIL);
    hle_w32(m, sem + SS_WAITQUEUE + LH_TAILPRED, sem + SS_WAITQUEUE + LH_HEAD);
    hle_w16(m, sem + SS_QUEUECOUNT, 0xFFFF);
}

int lvo_init_semaphore(Machine *m) {
    init_semaphore(m, m->cpu.a[0]);
    return 0;
}

// Serves the plain, attempted and shared forms alike. The result of 1 is what an attempt reports
// as success, and the other forms ignore it.
int lvo_obtain_semaphore(Machine *m) {
    uint32_t sem = m->cpu.a[0], owner = hle_r32(m, sem + SS_OWNER);
    // Waiting for another owner could not end, because no other task runs to release the
    // semaphore.
    if (owner && owner != this_task(m)) {
        amiga_fatal(m, "exec: semaphore 0x%06X is held by task 0x%06X; only one task runs", sem, owner);
        return 0;
    }
    hle_w32(m, sem + SS_OWNER, this_task(m));
    hle_w16(m, sem + SS_NESTCOUNT, hle_r16(m, sem + SS_NESTCOUNT) + 1u);
    hle_w16(m, sem + SS_QUEUECOUNT, hle_r16(m, sem + SS_QUEUECOUNT) + 1u);
    set_d0(m, 1);
    return 0;
}

// One task holds every semaphore it obtains, so a release too many harms no other task: it is
// counted down like any other.
int lvo_release_semaphore(Machine *m) {
    uint32_t sem = m->cpu.a[0];
    int32_t nest = sign16(hle_r16(m, sem + SS_NESTCOUNT));
    if (nest <= 0)
        amiga_log_once(m, LOG_RELEASE_UNHELD, "exec ReleaseSemaphore(0x%06X) of a semaphore that is not held; counted down",
                       sem);
    hle_w16(m, sem + SS_NESTCOUNT, uint32_t(nest - 1));
    hle_w16(m, sem + SS_QUEUECOUNT, hle_r16(m, sem + SS_QUEUECOUNT) - 1u);
    // The owner goes when the outermost hold ends: from nest count 2 the release leaves 1 and the
    // owner stays.
    if (nest == 1) hle_w32(m, sem + SS_OWNER, 0);
    return 0;
}

int lvo_find_semaphore(Machine *m) {
    set_d0(m, find_name(m, EB + EB_SEMAPHORELIST, m->cpu.a[1]));
    return 0;
}

int lvo_add_semaphore(Machine *m) {
    init_semaphore(m, m->cpu.a[1]);
    hle_enqueue(m, EB + EB_SEMAPHORELIST, m->cpu.a[1]);
    return 0;
}

// ---- RawDoFmt.

// Kind-7 frames: `node` the text block, `arg` the next character, `bit` the characters with the
// NUL, `a0` the procedure, `a1` the data stream after the arguments, `d1` the caller's A3.
void put_next_char(Machine *m, Hle::Frame f) {
    Cpu &c = m->cpu;
    c.d[0] = hle_r8(m, f.node + f.arg);
    // Advanced before the frame is handed on, so the continuation finds the index of the next
    // character. A3 is not reloaded between characters, which lets the procedure move its own
    // pointer along.
    f.arg++;
    hle_call(m, f, f.a0);
}

int lvo_raw_do_fmt(Machine *m) {
    const Cpu &c = m->cpu;
    if (!c.a[2]) {
        amiga_fatal(m, "exec RawDoFmt with no putChProc is not implemented");
        return 0;
    }
    char text[1024];
    // The text is formatted in full first. The procedure is guest code that runs after this
    // handler has returned, so it cannot be called from inside the formatter.
    uint32_t end = hle_fmt(m, c.a[0], c.a[1], text, sizeof text);
    if (m->fatal) return 0;
    // Counts the NUL, which the procedure receives as its last character.
    uint32_t length = uint32_t(std::strlen(text)) + 1;
    uint32_t block = hle_alloc(m, length, MEMF_PUBLIC, 0);
    if (!block) {
        amiga_fatal(m, "exec RawDoFmt: no memory for %u characters", length);
        return 0;
    }
    // The characters still to come are kept in Amiga memory, so the frame needs just an address
    // and an index across the guest calls.
    hle_string(m, block, text);
    Hle::Frame f = hle_frame(m, HLE_FRAME_FORMAT);
    f.node = block;
    f.arg = 0;
    f.bit = length;
    f.a0 = c.a[2];
    f.a1 = end;
    f.d1 = c.a[3];
    put_next_char(m, f);
    return 1;
}

// `offset` is the distance of the vector below the library base, as a positive number.
struct LvoEntry {
    uint16_t offset;
    int (*fn)(Machine *);
};
// Some vectors share a handler: Remove also serves RemPort and RemSemaphore, and the two CopyMem
// calls are one function. Each offset has to be a multiple of 6 and at most 810.
constexpr LvoEntry exec_lvo_list[] = {
    {30, lvo_supervisor}, {96, lvo_find_resident}, {108, lvo_alert}, {120, lvo_disable},
    {126, lvo_enable}, {132, lvo_forbid}, {138, lvo_permit}, {150, lvo_super_state},
    {156, lvo_user_state}, {162, lvo_set_int_vector}, {168, lvo_add_int_server},
    {174, lvo_rem_int_server}, {180, lvo_cause}, {198, lvo_alloc_mem}, {204, lvo_alloc_abs},
    {210, lvo_free_mem}, {216, lvo_avail_mem}, {228, lvo_free_entry}, {234, lvo_insert},
    {240, lvo_add_head}, {246, lvo_add_tail}, {252, lvo_remove}, {258, lvo_rem_head},
    {264, lvo_rem_tail}, {270, lvo_enqueue}, {276, lvo_find_name}, {294, lvo_find_task},
    {300, lvo_set_task_pri}, {306, lvo_set_signal}, {318, lvo_wait}, {324, lvo_signal},
    {330, lvo_alloc_signal}, {336, lvo_free_signal}, {354, lvo_add_port}, {360, lvo_remove},
    {366, lvo_put_msg}, {372, lvo_get_msg}, {378, lvo_reply_msg}, {384, lvo_wait_port},
    {390, lvo_find_port}, {408, lvo_old_open_library}, {414, lvo_close_library},
    {420, lvo_set_function}, {444, lvo_open_device}, {450, lvo_nothing}, {456, lvo_do_io},
    {462, lvo_send_io}, {468, lvo_check_io}, {474, lvo_wait_io}, {480, lvo_abort_io},
    {498, lvo_open_resource}, {522, lvo_raw_do_fmt}, {552, lvo_open_library},
    {558, lvo_init_semaphore}, {564, lvo_obtain_semaphore}, {570, lvo_release_semaphore},
    {576, lvo_obtain_semaphore}, {594, lvo_find_semaphore}, {600, lvo_add_semaphore},
    {606, lvo_remove}, {624, lvo_copy_mem}, {630, lvo_copy_mem}, {636, lvo_nothing},
    {642, lvo_nothing}, {648, lvo_cache_control}, {654, lvo_create_io_request},
    {666, lvo_create_msg_port}, {678, lvo_obtain_semaphore}, {684, lvo_alloc_vec},
    {690, lvo_free_vec}, {720, lvo_obtain_semaphore},
};

// Turns the list into a direct index at compile time: offset 198 becomes entry 33. Offsets not in
// the list stay null.
constexpr auto exec_lvos = [] {
    std::array<int (*)(Machine *), 810 / 6 + 1> table{};
    for (const LvoEntry &e : exec_lvo_list) table[e.offset / 6] = e.fn;
    return table;
}();

} // namespace

// ---- Entry points.

int hle_exec_call(Machine *m, uint32_t offset) {
    // -1 reports an offset that is no vector, lies past the table or has no handler.
    if (offset % 6 || offset / 6 >= exec_lvos.size() || !exec_lvos[offset / 6]) return -1;
    // A handler returns 0 when its result is ready. It returns 1 when it has set the program
    // counter itself, is waiting, or has started guest code that a continuation will finish.
    return exec_lvos[offset / 6](m);
}

// Describes chip memory as one MemHeader with a single free chunk. MemList must already be a valid
// list, as the header is queued into it at the end.
void hle_mem_init(Machine *m) {
    const uint32_t mh = HLE_MEM_HEADER, size = AMIGA_CHIP_SIZE - HLE_CHIP_FREE;
    hle_w8(m, mh + LN_TYPE, NT_MEMORY);
    hle_w8(m, mh + LN_PRI, uint8_t(-10));
    hle_w16(m, mh + MH_ATTRIBUTES, 0x0703); // PUBLIC, CHIP, LOCAL, 24BITDMA, KICK
    hle_w32(m, mh + MH_FIRST, HLE_CHIP_FREE);
    // The header's range begins at HLE_COPINIT although the first chunk begins at HLE_CHIP_FREE.
    // The size in use counts from the latter, so free memory starts there.
    hle_w32(m, mh + MH_LOWER, HLE_COPINIT);
    hle_w32(m, mh + MH_UPPER, AMIGA_CHIP_SIZE);
    hle_w32(m, mh + MH_FREE, size);
    hle_w32(m, HLE_CHIP_FREE + MC_NEXT, 0);
    hle_w32(m, HLE_CHIP_FREE + MC_BYTES, size);
    hle_enqueue(m, EB + EB_MEMLIST, mh);
}

// A location other than 0 asks for that address, and the requirements are then ignored. Otherwise
// the first fit is taken.
uint32_t hle_alloc(Machine *m, uint32_t size, uint32_t requirements, uint32_t location) {
    return location ? alloc_abs(m, size, location) : alloc_first_fit(m, size, requirements);
}

void hle_free(Machine *m, uint32_t address, uint32_t size) {
    uint32_t start, length;
    if (!size) return;
    bool whole = mem_block(address, size, start, length);
    // Looked up by the first byte alone, so a block that starts well but ends too far on is told
    // apart from one outside every header.
    uint32_t mh = header_of(m, start, 1);
    if (!mh) {
        amiga_fatal(m, "FreeMem(0x%06X, %u) outside every MemHeader", start, length);
        return;
    }
    // A block freed twice, or with a size that runs past its header, lets the program go on, as
    // exec checks neither. It stays out of the free list: memory that is free already, or not the
    // header's, would be handed to two owners later.
    if (!whole || length > hle_r32(m, mh + MH_UPPER) - start) {
        amiga_log_once(m, LOG_FREE_PAST_HEADER, "FreeMem(0x%06X, %u) runs past the end of MemHeader 0x%06X; ignored",
                       start, length, mh);
        return;
    }
    ChunkWalk w(m, mh);
    uint32_t prev = 0;
    // Stops with `prev` as the last chunk below the block and w.chunk as the first at or above it;
    // either may be 0. w.link is then the pointer where a new chunk belongs.
    for (; w.valid() && w.chunk < start; w.advance()) prev = w.chunk;
    if (m->fatal) return;
    uint32_t end = start + length, next = w.chunk;
    // The block overlaps free memory when the chunk before it reaches past its start or the one
    // after begins before its end.
    if ((prev && prev + hle_r32(m, prev + MC_BYTES) > start) || (next && next < end)) {
        amiga_log_once(m, LOG_FREE_TWICE, "FreeMem(0x%06X, %u) of memory that is already free; ignored", start, length);
        return;
    }
    uint32_t merged = length;
    // Joins with the neighbour behind first, so the step below can join all three. Freeing 0x10
    // bytes at 0x1020 between a chunk at 0x1000 of 0x20 and one at 0x1030 of 0x40 leaves one chunk
    // at 0x1000 of 0x70.
    if (next == end) {
        merged += hle_r32(m, next + MC_BYTES);
        next = hle_r32(m, next + MC_NEXT);
    }
    if (prev && prev + hle_r32(m, prev + MC_BYTES) == start) {
        hle_w32(m, prev + MC_BYTES, hle_r32(m, prev + MC_BYTES) + merged);
        hle_w32(m, prev + MC_NEXT, next);
    } else {
        hle_w32(m, start + MC_NEXT, next);
        hle_w32(m, start + MC_BYTES, merged);
        hle_w32(m, w.link, start);
    }
    // Adds just the block's own length; the merged neighbours were counted already.
    add_free(m, mh, length);
}

int hle_wait(Machine *m, uint32_t mask, uint32_t port, uint32_t request) {
    uint32_t received = task_signals(m);
    // A plain Wait returns at once with its signals. Waits for a port or a request go on to park,
    // because a set bit does not prove that the message has arrived.
    if (!port && !request && (received & mask)) {
        hle_w32(m, this_task(m) + TC_SIGRECVD, received & ~mask);
        set_d0(m, received & mask);
        return 0;
    }
    // At least one signal of the mask must be allocated, or the wait is taken for a mistake of the
    // program.
    if (!(mask & hle_r32(m, this_task(m) + TC_SIGALLOC))) {
        amiga_fatal(m, "Wait(0x%08X) on signals that are not allocated", mask);
        return 0;
    }
    // Nothing could ever wake a task that waits with interrupts shut off.
    if (nest_count(m, EB_IDNESTCNT) >= 0 || !(m->paula.intena & INT_INTEN) || (m->cpu.sr & 0x0700) == 0x0700) {
        amiga_fatal(m, "Wait(0x%08X) with interrupts disabled", mask);
        return 0;
    }
    Hle &h = m->hle;
    h.wait_mask = mask;
    h.wait_port = port;
    h.wait_io = request;
    hle_w32(m, this_task(m) + TC_SIGWAIT, mask);
    // Parks the task at the Wait entry with the return address still on its stack. hle_wait_entry
    // tests the condition there and returns through that address once it holds.
    m->cpu.pc = HLE_WAIT;
    return 1;
}

int hle_wait_entry(Machine *m) {
    Hle &h = m->hle;
    // Wait never parks on an empty mask, and the mask is cleared when the task wakes.
    if (!h.wait_mask) {
        amiga_fatal(m, "exec: the Wait entry (0x%06X) reached with no Wait pending", HLE_WAIT);
        return 0;
    }
    uint32_t received = task_signals(m), got = received & h.wait_mask;
    // Leaves the task parked: the program counter is unchanged and the entry is looked at again.
    if (!got) return 1;
    hle_w32(m, this_task(m) + TC_SIGRECVD, received & ~got);
    if (h.wait_port) {
        uint32_t first = first_node(m, h.wait_port + MP_MSGLIST);
        // The signal was left over from a message that is already gone. It has been consumed
        // above, and the wait goes on for a new one.
        if (!real_node(m, first)) return 1;
        h.wait_port = 0;
        got = first;
    }
    hle_w32(m, this_task(m) + TC_SIGWAIT, 0);
    set_d0(m, got);
    if (h.wait_io) {
        // The port's signal may belong to another message, so the request itself has to be marked
        // as replied.
        if (hle_r8(m, h.wait_io + LN_TYPE) != NT_REPLYMSG) return 1;
        // Replaces the signal bits in D0 with the request's error and takes the request off its
        // reply port.
        hle_exec_io_done(m, h.wait_io);
        h.wait_io = 0;
    }
    h.wait_mask = 0;
    hle_rts(m);
    return 0;
}

int hle_begin_io(Machine *m, uint32_t request) {
    uint32_t device = hle_r32(m, request + IO_DEVICE);
    for (const DeviceIo &d : exec_device_io) {
        if (d.base != device) continue;
        int done = d.io(m, request);
        if (done <= 0) return done;
        // A quick request is reported by the result alone. Replying it as well would leave a
        // message at the port that nobody expects.
        if (!(hle_r8(m, request + IO_FLAGS) & IOF_QUICK)) hle_reply_msg(m, request);
        return 1;
    }
    amiga_fatal(m, "I/O on device 0x%06X, which this runtime does not provide", device);
    return -1;
}

int hle_wait_io(Machine *m, uint32_t request) {
    if (io_finished(m, request)) {
        hle_exec_io_done(m, request);
        return 0;
    }
    uint32_t port = hle_r32(m, request + MN_REPLYPORT);
    if (!port) {
        amiga_fatal(m, "WaitIO(0x%06X) on a request with no reply port", request);
        return 0;
    }
    // Passes the request and not the port: the wait has to end with this request, whatever other
    // messages arrive first.
    return hle_wait(m, port_signal(m, port), 0, request);
}

// Finishes a completed request. It is removed only after being found in the list, because a quick
// request was not queued there and unlinking it would write through stale pointers.
void hle_exec_io_done(Machine *m, uint32_t request) {
    uint32_t port = hle_r32(m, request + MN_REPLYPORT);
    if (port && hle_r8(m, request + LN_TYPE) == NT_REPLYMSG)
        for (uint32_t node = first_node(m, port + MP_MSGLIST), steps = 0;
             real_node(m, node) && hle_walk_on(m, steps, "the message list", port + MP_MSGLIST);
             node = hle_r32(m, node + LN_SUCC))
            if (node == request) {
                hle_remove(m, request);
                break;
            }
    // The error byte is signed, so 0xFF comes back as -1.
    set_d0(m, uint32_t(int32_t(int8_t(hle_r8(m, request + IO_ERROR)))));
}

// With no reply port the message is just marked free. Otherwise the type is set before it is
// queued, so a waiter that finds it there already sees it as replied.
void hle_reply_msg(Machine *m, uint32_t message) {
    uint32_t port = hle_r32(m, message + MN_REPLYPORT);
    if (!port) {
        hle_w8(m, message + LN_TYPE, NT_FREEMSG);
        return;
    }
    hle_w8(m, message + LN_TYPE, NT_REPLYMSG);
    hle_put_msg(m, port, message);
}

void hle_cause(Machine *m, uint32_t interrupt) {
    Hle &h = m->hle;
    // The node type doubles as the pending mark, so causing an interrupt twice before it runs
    // queues it once.
    if (hle_r8(m, interrupt + LN_TYPE) == NT_SOFTINT) return; // already pending
    if (h.soft_count == Hle::SOFT_QUEUE) {
        amiga_fatal(m, "more than 16 software interrupts pending");
        return;
    }
    hle_w8(m, interrupt + LN_TYPE, NT_SOFTINT);
    h.soft_queue[h.soft_count++] = interrupt;
    // Requested after the entry is in the queue, so the handler does not find the queue without
    // it.
    hle_w16(m, INTREQ, INT_SETCLR | INT_SOFT);
}

int32_t hle_exec_alloc_signal(Machine *m, int32_t number) {
    uint32_t allocated = hle_r32(m, this_task(m) + TC_SIGALLOC);
    if (number < 0) {
        // A free signal is searched from 31 downwards. The loop ends at -1 when all 32 are taken.
        for (number = 31; number >= 0 && allocated >> number & 1; number--) {}
        if (number < 0) return -1;
    } else if (number >= 32 || allocated >> number & 1) {
        return -1;
    }
    uint32_t bit = 1u << number;
    hle_w32(m, this_task(m) + TC_SIGALLOC, allocated | bit);
    // A bit left over from the signal's last use would otherwise end the new owner's first Wait at
    // once.
    hle_w32(m, this_task(m) + TC_SIGRECVD, task_signals(m) & ~bit);
    return number;
}

void hle_exec_free_signal(Machine *m, int32_t number) {
    // Ignores -1, so a failed allocation may be passed back.
    if (number < 0 || number > 31) return;
    hle_w32(m, this_task(m) + TC_SIGALLOC, hle_r32(m, this_task(m) + TC_SIGALLOC) & ~(1u << number));
}

// Formats into guest memory, a host buffer or both, and returns the address after the last
// argument used, or 0 after a fatal error. `out.length` counts characters that did not fit as
// well, so a caller can learn the full length.
uint32_t hle_fmt_out(Machine *m, uint32_t format, uint32_t data, HleFmtOut &out) {
    uint32_t f = format;
    auto put = [&](char ch) {
        if (out.address && out.length < out.size) hle_w8(m, out.address + out.length, uint8_t(ch));
        // Keeps one place for the NUL in the host buffer. The guest copy gets none: the format's
        // end leaves the loop without a put.
        if (out.text && out.length + 1 < out.size) out.text[out.length] = ch;
        out.length++;
    };
    auto next = [&] { return char(hle_r8(m, f++)); };
    for (;;) {
        if (f - format > FMT_TEXT_MAX) {
            amiga_fatal(m, "exec RawDoFmt: the format at 0x%06X has no end", format);
            return 0;
        }
        if (out.length > FMT_OUTPUT_MAX) {
            amiga_fatal(m, "exec RawDoFmt: the text of the format at 0x%06X runs past %u characters, more than memory",
                        format, FMT_OUTPUT_MAX);
            return 0;
        }
        char ch = next();
        if (!ch) break;
        if (ch != '%') {
            put(ch);
            continue;
        }
        bool left = false, zero = false, is_long = false;
        uint32_t width = 0, limit = 0xFFFFFFFF;
        ch = next();
        if (ch == '-') left = true, ch = next();
        if (ch == '0') zero = true, ch = next();
        // Stops growing once it has reached 10000, so a long run of digits cannot overflow; the
        // largest width possible is 99999.
        for (; ch >= '0' && ch <= '9'; ch = next()) width = width < 10000 ? width * 10 + uint32_t(ch - '0') : width;
        // A point with no digits behind it gives a limit of 0, while no point at all leaves the
        // limit open.
        if (ch == '.')
            for (limit = 0, ch = next(); ch >= '0' && ch <= '9'; ch = next())
                limit = limit < 10000 ? limit * 10 + uint32_t(ch - '0') : limit;
        if (ch == 'l') is_long = true, ch = next();
        char field[16]; // a number, a character or '%'; strings are read from memory as they go out
        uint32_t n = 0, string = 0;
        bool negative = false, from_memory = ch == 's' || ch == 'b';
        switch (ch) {
        case 'd': case 'u': case 'x': case 'X': case 'c': {
            // Arguments are words unless the directive has an `l`, so the stream moves by 2 or 4
            // bytes. A wrong size shifts each argument after it.
            uint32_t v = is_long ? hle_r32(m, data) : hle_r16(m, data);
            data += is_long ? 4 : 2;
            if (ch == 'c') {
                field[n++] = char(v);
                break;
            }
            if (ch == 'd' && (is_long ? int32_t(v) < 0 : int16_t(v) < 0)) {
                negative = true;
                // Negated as unsigned, which also holds for the lowest value: 0x80000000 stays as
                // it is and prints as 2147483648 behind the sign.
                v = is_long ? 0u - v : uint32_t(-int32_t(int16_t(v)));
            }
            const char *digits = ch == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            uint32_t radix = ch == 'x' || ch == 'X' ? 16 : 10;
            char reversed[12];
            uint32_t k = 0;
            // Digits come out lowest first and are turned round below. The test at the end of the
            // loop makes 0 give one digit.
            do reversed[k++] = digits[v % radix]; while (v /= radix);
            if (negative) field[n++] = '-';
            while (k) field[n++] = reversed[--k];
            break;
        }
        case 's': case 'b': {
            uint32_t count = FMT_TEXT_MAX;
            string = hle_r32(m, data);
            data += 4;
            // A BCPL string: the argument is a BPTR, and the first byte at that address is the
            // length, so no NUL is looked for.
            if (ch == 'b') {
                string <<= 2;
                count = hle_r8(m, string++);
            }
            while (n < count && n < limit && (ch == 'b' || hle_r8(m, string + n))) n++;
            if (n == FMT_TEXT_MAX) {
                amiga_fatal(m, "exec RawDoFmt: the string at 0x%06X has no end", string);
                return 0;
            }
            break;
        }
        case '%': field[n++] = '%'; break;
        case 0:
            amiga_fatal(m, "exec RawDoFmt: the format at 0x%06X ends inside a directive", format);
            return 0;
        default:
            amiga_fatal(m, "exec RawDoFmt: format type '%c' is not implemented", ch);
            return 0;
        }
        uint32_t pad = width > n ? width - n : 0, i = 0;
        // For %05d and -42, n is 3 and pad is 2. The sign goes out here, then two zeros, then 42
        // from index 1 on: -0042.
        if (!left && zero && negative) put(field[i++]); // the sign goes before zero padding
        if (!left)
            for (uint32_t p = 0; p < pad; p++) put(zero ? '0' : ' ');
        // Strings are read from guest memory as they are written. The precision shortened `n`
        // earlier, so it limits strings and leaves numbers whole.
        for (; i < n; i++) put(from_memory ? char(hle_r8(m, string + i)) : field[i]);
        if (left)
            for (uint32_t p = 0; p < pad; p++) put(' ');
    }
    // A text that was cut short still gets its NUL, in the last place of the buffer.
    if (out.text && out.size) out.text[out.length < out.size ? out.length : out.size - 1] = 0;
    return data;
}

uint32_t hle_fmt(Machine *m, uint32_t format, uint32_t data, char *text, uint32_t size) {
    HleFmtOut out{text, size, 0, 0};
    return hle_fmt_out(m, format, data, out);
}

void hle_exec_fmt_continue(Machine *m, const Hle::Frame &frame) {
    // Runs each time the procedure returns. `bit` includes the NUL, so the last call passes a 0
    // and the block is freed after that.
    if (frame.arg < frame.bit) {
        put_next_char(m, frame);
        return;
    }
    hle_free(m, frame.node, frame.bit);
    // The procedure may have moved A3, so the caller's value is put back. D0 returns the position
    // in the argument stream.
    m->cpu.a[3] = frame.d1;
    set_d0(m, frame.a1);
    // The caller's return address is still on the stack from the original call.
    hle_rts(m);
}

void hle_exec_lib_continue(Machine *m, const Hle::Frame &frame) {
    if (frame.arg == LIB_STEP_INIT) {
        // The init routine returns the base, which need not be the one it was given; 0 means it
        // failed.
        uint32_t base = m->cpu.d[0];
        if (!base) {
            amiga_fatal(m, "OpenLibrary: the init routine of the library at 0x%06X failed", frame.node);
            return;
        }
        link_library(m, base);
        // The same frame serves the Open step, so the caller's A6 is carried along. True means
        // Open is running and will come back here; false falls through with D0 = 0.
        if (call_open(m, base, frame.bit, frame)) return;
    }
    m->cpu.a[6] = frame.a6; // D0 is what Open returned, or 0 for a version too low
    hle_rts(m);
}

int hle_exec_make_library(Machine *m, const char *name, uint32_t seglist, uint32_t version) {
    Cpu &c = m->cpu;
    // Builds the library as the tag describes, then runs its init routine and its Open in guest
    // code. Those two steps finish in hle_exec_lib_continue.
    uint32_t tag = find_romtag(m, seglist);
    if (m->fatal) return 0;
    if (!tag) {
        amiga_fatal(m, "OpenLibrary(\"%s\"): LIBS:%s has no ROMTag in its first hunk", name, name);
        return 0;
    }
    if (!(hle_r8(m, tag + RT_FLAGS) & RTF_AUTOINIT)) {
        amiga_fatal(m, "OpenLibrary(\"%s\"): a ROMTag without RTF_AUTOINIT is not implemented", name);
        return 0;
    }
    // With auto-init the tag points at four longs: the size of the data area, the function table,
    // the InitStruct table and the init routine. The last two may be 0.
    uint32_t init = hle_r32(m, tag + RT_INIT);
    uint32_t data_size = hle_r32(m, init), functions = hle_r32(m, init + 4);
    uint32_t data_init = hle_r32(m, init + 8), routine = hle_r32(m, init + 12);
    int count = function_count(m, functions);
    if (count < 0) {
        amiga_fatal(m, "OpenLibrary(\"%s\"): the function table at 0x%06X has no end", name, functions);
        return 0;
    }
    uint32_t jump_size = 6 * uint32_t(count);
    // The bound on the data size keeps the sum with the jump table far from 32-bit overflow.
    uint32_t block = data_size < 0x1000000 ? hle_alloc(m, jump_size + data_size, MEMF_PUBLIC | MEMF_CLEAR, 0) : 0;
    if (!block) {
        amiga_fatal(m, "OpenLibrary(\"%s\"): no memory for the library", name);
        return 0;
    }
    uint32_t base = block + jump_size;
    for (int i = 0; i < count; i++) {
        // Function i goes to base - 6 * (i + 1): the first at base - 6, the fifth at base - 30.
        hle_w16(m, base - 6 * uint32_t(i + 1), JMP_ABS_L);
        hle_w32(m, base - 6 * uint32_t(i + 1) + 2, function_address(m, functions, i));
    }
    // Runs before the fields are filled from the tag, because those calls leave alone what this
    // table has set.
    if (data_init) init_struct(m, data_init, base);
    if (m->fatal) return 0;
    hle_w16(m, base + LIB_NEGSIZE, jump_size & ~1u);
    hle_w16(m, base + LIB_POSSIZE, data_size);
    set_if_clear8(m, base + LN_TYPE, hle_r8(m, tag + RT_TYPE));
    set_if_clear32(m, base + LN_NAME, hle_r32(m, tag + RT_NAME));
    set_if_clear16(m, base + LIB_VERSION, hle_r8(m, tag + RT_VERSION));
    set_if_clear32(m, base + LIB_IDSTRING, hle_r32(m, tag + RT_IDSTRING));
    amiga_logf(m, "OpenLibrary(\"%s\"): loaded from LIBS:, version %u", name, hle_r16(m, base + LIB_VERSION));
    // Taken before A6 is changed below, since its a6 is what the caller gets back at the end.
    Hle::Frame f = hle_frame(m, HLE_FRAME_LIBRARY);
    if (routine) {
        f.arg = LIB_STEP_INIT;
        f.node = base;
        f.bit = version;
        // The init routine expects the base in D0, the seglist in A0 and exec in A6.
        c.d[0] = base;
        c.a[0] = seglist;
        c.a[6] = EB;
        hle_call(m, f, routine);
        return 1;
    }
    // With no init routine the library is complete, and the Open step follows directly.
    link_library(m, base);
    return call_open(m, base, version, f) ? 1 : 0;
}
