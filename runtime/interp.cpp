// interp.cpp - binds the 68EC020 interpreter to the machine record: registers move between the
// record's cpu and cpu_control blocks and the interpreter around every slice, so that the record
// alone is the CPU (a save state, run-ahead and rewind carry all of it); instructions are stepped
// one at a time with the chipset caught up at its events, CPU cycles become ticks, and a slice
// stops at the HLE window, hooks, interrupts, fatal errors and the end of its time.
#include "amiga.h"
#include "m68k.h"

namespace {

Machine *bound; // the machine the interpreter's memory callbacks reach

// The control registers held in the record between slices.
constexpr struct {
    m68k_register_t reg;
    uint32_t CpuControl::*field;
} control_registers[] = {{M68K_REG_VBR, &CpuControl::vbr},   {M68K_REG_MSP, &CpuControl::msp},
                         {M68K_REG_SFC, &CpuControl::sfc},   {M68K_REG_DFC, &CpuControl::dfc},
                         {M68K_REG_CACR, &CpuControl::cacr}, {M68K_REG_CAAR, &CpuControl::caar}};

void load_registers(const Cpu &c, const CpuControl &control) {
    m68k_set_reg(M68K_REG_SR, cpu_full_sr(c));
    // Setting SR may switch stacks, so the stack pointers are set explicitly afterwards.
    bool super = c.sr & 0x2000;
    m68k_set_reg(M68K_REG_USP, super ? c.sp_other : c.a[7]);
    m68k_set_reg(M68K_REG_ISP, super ? c.a[7] : c.sp_other);
    for (const auto &r : control_registers) m68k_set_reg(r.reg, control.*r.field);
    for (int i = 0; i < 8; i++) m68k_set_reg(m68k_register_t(M68K_REG_D0 + i), c.d[i]);
    for (int i = 0; i < 7; i++) m68k_set_reg(m68k_register_t(M68K_REG_A0 + i), c.a[i]);
    m68k_set_reg(M68K_REG_PC, c.pc);
    m68k_set_stopped(c.stopped);
}

void store_registers(Cpu &c, CpuControl &control) {
    for (const auto &r : control_registers) control.*r.field = m68k_get_reg(r.reg);
    cpu_split_sr(c, uint16_t(m68k_get_reg(M68K_REG_SR)));
    for (int i = 0; i < 8; i++) c.d[i] = m68k_get_reg(m68k_register_t(M68K_REG_D0 + i));
    for (int i = 0; i < 7; i++) c.a[i] = m68k_get_reg(m68k_register_t(M68K_REG_A0 + i));
    uint32_t usp = m68k_get_reg(M68K_REG_USP), isp = m68k_get_reg(M68K_REG_ISP);
    bool super = c.sr & 0x2000;
    c.a[7] = super ? isp : usp;
    c.sp_other = super ? usp : isp;
    c.pc = m68k_get_reg(M68K_REG_PC);
    c.stopped = m68k_get_stopped() & 1;
}

inline bool in_hle_window(uint32_t pc) {
    pc &= 0xFFFFFF;
    return pc >= AMIGA_HLE_BASE && pc < AMIGA_HLE_END;
}

} // namespace

// Hook bits: chip RAM's words first, then slow RAM's; other addresses have none.
bool interp_hooked(const Machine *m, uint32_t pc) {
    pc &= 0xFFFFFF;
    uint32_t bit;
    if (!(pc & 0xE00000))
        bit = pc >> 1;
    else if (pc - AMIGA_SLOW_BASE < AMIGA_SLOW_SIZE)
        bit = (pc >> 1) - 0x500000;
    else
        return false;
    return m->hook_bitmap[bit >> 3] >> (bit & 7) & 1;
}

void interp_init(Machine *m) {
    bound = m;
    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68EC020);
    m68k_pulse_reset();
    m68k_clear_reset_cycles();
}

int interp_run(Machine *m, int count, uint64_t until) {
    bound = m; // whichever record runs now: a host may keep more than one
    Cpu &c = m->cpu;
    load_registers(c, m->cpu_control);
    const bool hooks = m->hooks_armed;
    uint64_t cycles = m->cycles, insns = m->insns;
    uint32_t carry = m->cycle_carry;
    int ipl = 0;
    // The end of the slice, a fatal error, the catch-up and the interrupt level are looked at only
    // from next_event on: the chipset's next event or the slice's end. A register access (which
    // catches up by itself) and a fatal error set it to 0, and so does every catch-up in the
    // reference mode; the level changes only with a catch-up or a register access. Outside its own
    // catch-ups the slice only executes instructions: every access made is an instruction's.
    m->next_event = 0;
    m->in_execute = 1;
    for (int i = 0; i < count; i++) {
        if (cycles >= m->next_event) {
            if (cycles >= until || m->fatal) break;
            m->in_execute = 0;
            sched_catch_up(m, cycles);
            m->in_execute = 1;
            ipl = custom_ipl(m);
            uint64_t next = sched_next_event(m);
            m->next_event = m->catch_up_every_insn || m->fatal ? 0 : next < until ? next : until;
        }
        uint32_t pc = m68k_get_reg(M68K_REG_PC);
        if (in_hle_window(pc)) break;
        if (hooks && i > 0 && interp_hooked(m, pc)) break;
        if (ipl) {
            int mask = (m68k_get_reg(M68K_REG_SR) >> 8) & 7;
            if (ipl > mask && c.ipl_seen > mask) break; // pending since the last boundary: taken now
        }
        c.ipl_seen = uint8_t(ipl);
        uint32_t t = uint32_t(m68k_execute(1)) + carry;
        insns++;
        carry = t & 1;
        cycles += t >> 1;
        m->cycles = cycles;
        if (m68k_get_stopped()) break;
    }
    m->in_execute = 0;
    m->insns = insns;
    m->cycle_carry = uint8_t(carry);
    store_registers(c, m->cpu_control);
    return c.stopped;
}

// The interpreter's memory callbacks.
unsigned m68k_read_memory_8(unsigned address) { return mem_read8(bound, address); }
unsigned m68k_read_memory_16(unsigned address) { return mem_read16(bound, address); }
unsigned m68k_read_memory_32(unsigned address) { return mem_read32(bound, address); }
void m68k_write_memory_8(unsigned address, unsigned value) { mem_write8(bound, address, value); }
void m68k_write_memory_16(unsigned address, unsigned value) { mem_write16(bound, address, value); }
void m68k_write_memory_32(unsigned address, unsigned value) { mem_write32(bound, address, value); }

// The disassembler reads RAM only, without side effects; anything else reads as 0.
unsigned m68k_read_disassembler_8(unsigned address) {
    const uint8_t *p = mem_ram(bound, address);
    return p ? *p : 0;
}
unsigned m68k_read_disassembler_16(unsigned address) {
    return m68k_read_disassembler_8(address) << 8 | m68k_read_disassembler_8(address + 1);
}
unsigned m68k_read_disassembler_32(unsigned address) {
    return m68k_read_disassembler_16(address) << 16 | m68k_read_disassembler_16(address + 2);
}
