// m68k.cpp - the interpreter's entry points: the register file, the dispatch table and its
// construction, single-instruction execution with tracing, exception entry and the full
// extension-word addressing modes.
#include "m68k_core.h"

M68kState m68k;
m68k_handler m68k_handlers[65536];
uint16_t m68k_cycle_table[65536];

namespace {

// Cycle charges of exception processing (68020 cache case).
constexpr int kCyclesException = 20;
constexpr int kCyclesTrace = 25;
constexpr int kCyclesAddressError = 50;
constexpr int kCyclesReset = 518;

void op_illegal(uint32_t) { exception_unexecuted(VEC_ILLEGAL); }
void op_line_a(uint32_t) { exception_unexecuted(VEC_LINE_A); }
void op_line_f(uint32_t) { exception_unexecuted(VEC_LINE_F); }

unsigned stack_slot(uint32_t sys) { return (sys & SR_S) ? ((sys & SR_M) ? 2 : 1) : 0; }

// Saves the SR, enters supervisor mode with tracing off and returns the SR to stack.
uint32_t enter_supervisor() {
    uint32_t old = get_sr();
    set_sr((old | SR_S) & ~(SR_T1 | SR_T0));
    m68k.stopped = 0;
    return old;
}

void take_vector(unsigned vector, int cycles) {
    jump(mem_read<4>(m68k.vbr + vector * 4));
    m68k.cycles += cycles;
}

// Pushes a format 0 or format 2 frame (SR, PC, format and vector offset, for format 2 the
// address of the instruction) and continues at the vector.
void enter_exception(unsigned vector, unsigned format, uint32_t pc, int cycles) {
    uint32_t sr = enter_supervisor();
    if (format == 2) push32(m68k.ppc);
    push16(format << 12 | vector * 4);
    push32(pc);
    push16(sr);
    take_vector(vector, cycles);
}

// A jump, branch or return went to an odd address: the next prefetch faults. The frame is the
// 68020's short bus cycle fault frame (format 0xA, 16 words) for an instruction-stream fault:
// the stacked PC is the instruction that made the jump, the fault address is the odd target.
void address_error() {
    uint32_t target = m68k.pc;
    uint32_t sr = enter_supervisor();
    uint32_t ssw = 0x4000 | 0x1000 | ((sr & SR_S) ? 6 : 2);  // stage B fault, rerun, program space
    push32(0);                                               // internal registers
    push32(0);                                               // data output buffer
    push32(0);                                               // internal registers
    push32(target);                                          // fault address
    push16(0);                                               // instruction pipe stage B
    push16(0);                                               // instruction pipe stage C
    push16(ssw);                                             // special status word
    push16(0);                                               // internal register
    push16(0xA000 | VEC_ADDRESS_ERROR * 4);
    push32(m68k.ppc);
    push16(sr);
    take_vector(VEC_ADDRESS_ERROR, kCyclesAddressError);
    // A handler at an odd address faults again during exception processing: the CPU halts.
    if (m68k.pc & 1) m68k.stopped = 1;
}

void build_table() {
    // Exception entry bills its own cycles.
    for (uint32_t op = 0; op < 65536; op++) install(op, op_illegal, 0);
    for (uint32_t op = 0xA000; op < 0xB000; op++) install(op, op_line_a, 0);
    for (uint32_t op = 0xF000; op <= 0xFFFF; op++) install(op, op_line_f, 0);
    m68k_install_move();
    m68k_install_alu();
    m68k_install_arith();
    m68k_install_bits();
    m68k_install_flow();
    m68k_install_system();
}

// One instruction, with the fetch-time address check and T1 tracing.
inline int step() {
    if (m68k.pc & 1) [[unlikely]] {
        m68k.cycles = 0;
        address_error();
        return m68k.cycles;
    }
    uint32_t traced = m68k.sys & SR_T1;
    uint32_t op = m68k_read_memory_16(m68k.pc) & 0xFFFF;
    m68k.ppc = m68k.pc;
    m68k.ir = op;
    m68k.pc += 2;
    m68k.cycles = m68k_cycle_table[op];
    if (traced) [[unlikely]] {
        m68k.trace_cancelled = false;
        m68k_handlers[op](op);
        if (!m68k.trace_cancelled) enter_exception(VEC_TRACE, 2, m68k.pc, kCyclesTrace);
    } else {
        m68k_handlers[op](op);
    }
    return m68k.cycles;
}

} // namespace

void set_sr(uint32_t v) {
    m68k.sp[stack_slot(m68k.sys)] = m68k.r[15];
    m68k.sys = v & SR_SYSTEM;
    set_ccr(v);
    m68k.r[15] = m68k.sp[stack_slot(m68k.sys)];
}

bool cond_dynamic(unsigned cc) {
    switch (cc & 15) {
    case 0: return cond<0>();
    case 1: return cond<1>();
    case 2: return cond<2>();
    case 3: return cond<3>();
    case 4: return cond<4>();
    case 5: return cond<5>();
    case 6: return cond<6>();
    case 7: return cond<7>();
    case 8: return cond<8>();
    case 9: return cond<9>();
    case 10: return cond<10>();
    case 11: return cond<11>();
    case 12: return cond<12>();
    case 13: return cond<13>();
    case 14: return cond<14>();
    default: return cond<15>();
    }
}

// Full extension format: optional base and index suppression, 16/32-bit base displacement,
// memory indirection before or after indexing with an optional outer displacement. Reserved
// encodings are treated as their nearest defined form (a reserved displacement size as null).
uint32_t ea_indexed_full(uint32_t base, uint32_t ext) {
    // Extra cycles of the full format beyond the brief format already billed.
    static constexpr uint8_t kDisplacementCycles[4] = {0, 0, 2, 4};
    uint32_t index = 0;
    if (!(ext & 0x40)) {
        index = m68k.r[ext >> 12];
        if (!(ext & 0x800)) index = (uint32_t)(int16_t)index;
        index <<= (ext >> 9) & 3;
    }
    if (ext & 0x80) base = 0;
    uint32_t bd = 0;
    switch ((ext >> 4) & 3) {
    case 2: bd = (uint32_t)(int16_t)fetch16(); break;
    case 3: bd = fetch32(); break;
    default: break;
    }
    m68k.cycles += kDisplacementCycles[(ext >> 4) & 3];
    unsigned iis = ext & 7;
    if (iis == 0 || ((ext & 0x40) && iis > 3)) return base + bd + index;
    uint32_t od = 0;
    switch (iis & 3) {
    case 2: od = (uint32_t)(int16_t)fetch16(); break;
    case 3: od = fetch32(); break;
    default: break;
    }
    m68k.cycles += 5 + kDisplacementCycles[iis & 3];
    if (iis & 4)  // post-indexed
        return mem_read<4>(base + bd) + index + od;
    return mem_read<4>(base + bd + index) + od;
}

void exception_format0(unsigned vector, uint32_t pc) { enter_exception(vector, 0, pc, kCyclesException); }

void exception_format2(unsigned vector) { enter_exception(vector, 2, m68k.pc, kCyclesException); }

void exception_unexecuted(unsigned vector) {
    m68k.trace_cancelled = true;
    exception_format0(vector, m68k.ppc);
}

void m68k_init() {
    static bool built;
    if (!built) {
        build_table();
        built = true;
    }
    m68k = M68kState{};
    m68k.sys = SR_S | SR_IPL;
}

int m68k_set_cpu_type(unsigned type) { return type == M68K_CPU_TYPE_68EC020 ? 0 : -1; }

void m68k_pulse_reset() {
    m68k.vbr = 0;
    m68k.cacr = 0;
    m68k.stopped = 0;
    m68k.trace_cancelled = false;
    set_sr(SR_S | SR_IPL);
    m68k.r[15] = mem_read<4>(0);
    jump(mem_read<4>(4));
    m68k.ppc = m68k.pc;
    m68k.reset_cycles = kCyclesReset;
}

void m68k_clear_reset_cycles() { m68k.reset_cycles = 0; }

int m68k_execute(int budget) {
    if (m68k.stopped) return 0;
    int used = m68k.reset_cycles;
    m68k.reset_cycles = 0;
    do used += step();
    while (used < budget && !m68k.stopped);
    return used;
}

int m68k_cycles_base() { return m68k_cycle_table[m68k.ir]; }

int m68k_get_stopped() { return m68k.stopped; }
void m68k_set_stopped(int stopped) { m68k.stopped = stopped; }

uint32_t &stack_pointer(unsigned slot) {
    return slot == stack_slot(m68k.sys) ? m68k.r[15] : m68k.sp[slot];
}

unsigned m68k_get_reg(m68k_register_t reg) {
    if (reg <= M68K_REG_A7) return m68k.r[reg];
    switch (reg) {
    case M68K_REG_PC: return m68k.pc;
    case M68K_REG_SR: return get_sr();
    case M68K_REG_SP: return m68k.r[15];
    case M68K_REG_USP: return stack_pointer(0);
    case M68K_REG_ISP: return stack_pointer(1);
    case M68K_REG_MSP: return stack_pointer(2);
    case M68K_REG_SFC: return m68k.sfc;
    case M68K_REG_DFC: return m68k.dfc;
    case M68K_REG_VBR: return m68k.vbr;
    case M68K_REG_CACR: return m68k.cacr;
    case M68K_REG_CAAR: return m68k.caar;
    case M68K_REG_PPC: return m68k.ppc;
    case M68K_REG_IR: return m68k.ir;
    default: return 0;
    }
}

void m68k_set_reg(m68k_register_t reg, unsigned value) {
    if (reg <= M68K_REG_A7) {
        m68k.r[reg] = value;
        return;
    }
    switch (reg) {
    case M68K_REG_PC: m68k.pc = value; break;
    case M68K_REG_SR: set_sr(value); break;
    case M68K_REG_SP: m68k.r[15] = value; break;
    case M68K_REG_USP: stack_pointer(0) = value; break;
    case M68K_REG_ISP: stack_pointer(1) = value; break;
    case M68K_REG_MSP: stack_pointer(2) = value; break;
    case M68K_REG_SFC: m68k.sfc = value & 7; break;
    case M68K_REG_DFC: m68k.dfc = value & 7; break;
    case M68K_REG_VBR: m68k.vbr = value; break;
    case M68K_REG_CACR: m68k.cacr = value & 3; break;
    case M68K_REG_CAAR: m68k.caar = value; break;
    case M68K_REG_PPC: m68k.ppc = value; break;
    case M68K_REG_IR: m68k.ir = value & 0xFFFF; break;
    default: break;
    }
}
