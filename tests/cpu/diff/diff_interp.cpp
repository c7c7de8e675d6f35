// diff_interp.cpp - one fuzzer case on the interpreter.
#include "diff_interp.h"

#include "flat_ram.h"
#include "m68k.h"

#include <cstring>

namespace {

constexpr uint32_t kSink = 0x00FFF000; // every exception vector points here
constexpr uint32_t kSupervisorStack = 0x00FF0000;
constexpr int kStepLimit = 20000;

} // namespace

void diff_load_case(const DiffCase &c)
{
    for (uint32_t v = 0; v < 256; v++)
        flat_ram_write32(v * 4, kSink);
    // Must follow the loop: on reset the 68020 takes its stack pointer from vector 0 and its PC
    // from vector 1, so only the first long differs.
    flat_ram_write32(0, kSupervisorStack);
    flat_ram_write16(kSink, 0x60FE); // bra.s *
    std::memcpy(flat_ram + DIFF_WINDOW_BASE, c.window, DIFF_WINDOW_SIZE);
    // Clears words left by a longer previous case; the extra 8 bytes cover the illegal word after
    // a full-length sequence.
    std::memset(flat_ram + DIFF_CODE_BASE, 0, DIFF_CODE_MAX + 8);
    for (uint32_t w = 0; w < c.code_words; w++)
        flat_ram_write16(DIFF_CODE_BASE + 2 * w, c.code[w]);
    flat_ram_write16(DIFF_CODE_BASE + 2 * c.code_words, 0x4AFC); // illegal: running past the end traps
}

void diff_run_interpreter(const DiffCase &c, DiffOutcome &o)
{
    // Loading comes before the reset, which reads the vectors from RAM.
    diff_load_case(c);
    m68k_pulse_reset();
    m68k_clear_reset_cycles();
    m68k_set_reg(M68K_REG_SR, c.ccr); // user mode, so A7 below is the user stack pointer
    for (int r = 0; r < 16; r++)
        m68k_set_reg(m68k_register_t(M68K_REG_D0 + r), c.regs[r]);
    m68k_set_reg(M68K_REG_PC, DIFF_CODE_BASE);
    const uint32_t end = DIFF_CODE_BASE + c.code_words * 2;
    o.exception = -1;
    for (int steps = 0; steps < kStepLimit; steps++) {
        uint32_t pc = m68k_get_reg(M68K_REG_PC);
        if (pc == end)
            break;
        if (pc == kSink) {
            // The 68020 exception frame has its format and vector offset word at SP+6. The shift
            // isolates that word, the mask drops the format nibble, and offset 0x010 / 4 gives
            // vector 4, illegal instruction.
            o.exception = int((flat_ram_read32(m68k_get_reg(M68K_REG_SP) + 6) >> 16 & 0xFFF) / 4);
            break;
        }
        // A one-cycle budget runs a single instruction, so PC is tested between instructions.
        m68k_execute(1);
    }
    for (int r = 0; r < 16; r++)
        o.state[r] = m68k_get_reg(m68k_register_t(M68K_REG_D0 + r));
    o.state[16] = m68k_get_reg(M68K_REG_SR) & 0x1F;
    std::memcpy(o.window, flat_ram + DIFF_WINDOW_BASE, DIFF_WINDOW_SIZE);
}
