// cia_test.cpp - the 8520 pair: timers in both modes with the E-clock conversion and INMODE, the
// register file, ICR and the level-like interrupt line, TOD with latch, stop and alarm, port A's
// inputs and the keyboard byte, partly through 68k programs with real interrupt handlers.
#include <gtest/gtest.h>

#include <cstring>

#include "machine_fixture.h"

namespace {

// Registers lie 0x100 bytes apart, CIA-A's on odd addresses and CIA-B's on even ones: ICR, number
// 13, is 0xBFED01 on CIA-A and 0xBFDD00 on CIA-B.
uint32_t cia_address(int cia, int reg) { return cia == CIA_A ? 0xBFE001 + 0x100 * reg : 0xBFD000 + 0x100 * reg; }
// Goes over the memory map, so a read has the register's side effects: ICR clears its status and
// TODHI freezes the time. Both helpers act on the global machine, while the tests also use the
// pointer from fresh(); the two must be the same object.
uint8_t peek(int cia, int reg) { return mem_read8(&machine, cia_address(cia, reg)); }
void poke(int cia, int reg, uint8_t value) { mem_write8(&machine, cia_address(cia, reg), value); }
// Direct access to the fields, for setting up or checking a state without the loads, starts and
// clears that a register access would cause.
Cia &state(int cia) { return cia == CIA_A ? machine.cia_a : machine.cia_b; }
uint16_t intreq_of(int cia) { return cia == CIA_A ? INT_PORTS : INT_EXTER; }

// Starts at 4 because the port and direction registers, 0 to 3, are passed as plain numbers. The
// order is the register order, so a new entry in the middle would shift all the later addresses.
enum { TALO = 4, TAHI, TBLO, TBHI, TODLO, TODMID, TODHI, UNUSED, SDR, ICR, CRA, CRB };

// One starting state for both timers, the E ticks to run, and the state expected afterwards. The
// status is the raw set of source bits, 0x01 for timer A and 0x02 for B, without bit 7.
struct TimerCase {
    const char *what;
    uint16_t ta, ta_latch;
    uint8_t cra;
    uint16_t tb, tb_latch;
    uint8_t crb;
    uint32_t e_ticks;
    uint16_t want_ta;
    uint8_t want_cra;
    uint16_t want_tb;
    uint8_t want_crb;
    uint8_t want_status;
};

// A counter of n underflows on its nth tick and shows the latch at once. In the fourth row A
// starts at 3 with latch 3: ten ticks underflow it at 3, 6 and 9, the tenth leaves 2, and B falls
// from 100 to 97. In the seventh, A underflows at tick 5, reloads 100, underflows again at 105 and
// stands at 99 after 106.
const TimerCase timer_cases[] = {
    {"one-shot underflows once and stops", 40, 40, 0x09, 0, 0, 0, 100, 40, 0x08, 0, 0, 0x01},
    {"one-shot short of its period", 40, 40, 0x09, 0, 0, 0, 39, 1, 0x09, 0, 0, 0x00},
    {"one-shot on its period", 40, 40, 0x09, 0, 0, 0, 40, 40, 0x08, 0, 0, 0x01},
    {"continuous reloads; B counts A's underflows", 3, 3, 0x01, 100, 100, 0x41, 10, 2, 0x01, 97, 0x41, 0x01},
    {"latch 0 is a period of 65536, short", 0, 0, 0x01, 0, 0, 0, 65535, 1, 0x01, 0, 0, 0x00},
    {"latch 0 is a period of 65536", 0, 0, 0x01, 0, 0, 0, 65536, 0, 0x01, 0, 0, 0x01},
    {"continuous from below the latch", 5, 100, 0x01, 0, 0, 0, 106, 99, 0x01, 0, 0, 0x01},
    {"B in INMODE 00 counts E ticks", 0, 0, 0x00, 10, 20, 0x01, 10, 0, 0x00, 20, 0x01, 0x02},
    {"B one-shot stops", 0, 0, 0x00, 10, 20, 0x09, 35, 0, 0x00, 20, 0x08, 0x02},
    {"B counting CNT stands still", 0, 0, 0x00, 10, 20, 0x21, 50, 0, 0x00, 10, 0x21, 0x00},
    {"B in INMODE 11 stands still", 2, 2, 0x01, 10, 20, 0x61, 50, 2, 0x01, 10, 0x61, 0x01},
    {"B in INMODE 10 without an A underflow", 100, 100, 0x01, 5, 5, 0x41, 10, 90, 0x01, 5, 0x41, 0x00},
    {"B underflows on A's underflows", 2, 2, 0x01, 2, 7, 0x41, 4, 2, 0x01, 7, 0x41, 0x03},
    {"stopped timers hold", 5, 9, 0x08, 5, 9, 0x00, 100, 5, 0x08, 5, 0x00, 0x00},
};

TEST(CiaTimers, CountE_ClockTicksOnEitherCia) {
    for (int cia : {CIA_A, CIA_B}) {
        for (const TimerCase &t : timer_cases) {
            fresh();
            Cia &c = state(cia);
            // Set as fields because the registers would interfere: a write to TAHI in one-shot
            // mode loads and starts the timer.
            c.ta = t.ta, c.ta_latch = t.ta_latch, c.cra = t.cra;
            c.tb = t.tb, c.tb_latch = t.tb_latch, c.crb = t.crb;
            // cia_run takes machine ticks, ten to an E tick; fresh() before each case keeps a
            // remainder from carrying over.
            cia_run(&machine, t.e_ticks * 10);
            SCOPED_TRACE(std::string(t.what) + (cia == CIA_A ? " (CIA-A)" : " (CIA-B)"));
            EXPECT_EQ(c.ta, t.want_ta);
            EXPECT_EQ(c.cra, t.want_cra);
            EXPECT_EQ(c.tb, t.want_tb);
            EXPECT_EQ(c.crb, t.want_crb);
            EXPECT_EQ(c.icr_status, t.want_status);
            EXPECT_EQ(machine.paula.intreq, 0) << "no source enabled";
        }
    }
}

TEST(CiaTimers, E_ClockIsTheTickClockDividedByTen) {
    Machine *m = fresh();
    m->cia_a.cra = m->cia_b.cra = 0x01; // both continuous from 0, a period of 65536
    cia_run(m, 9);
    EXPECT_EQ(m->cia_a.ta, 0);
    EXPECT_EQ(m->cia_a.eclock_rest, 9u);
    cia_run(m, 1);
    EXPECT_EQ(m->cia_a.ta, 0xFFFF);
    EXPECT_EQ(m->cia_b.ta, 0xFFFF) << "CIA-B counts the same E ticks";
    // With nothing left over from before, 25 ticks make two E ticks and leave 5, so the counter
    // goes from 0xFFFF to 0xFFFD.
    cia_run(m, 25);
    EXPECT_EQ(m->cia_a.ta, 0xFFFD);
    EXPECT_EQ(m->cia_a.eclock_rest, 5u);

    // Through the scheduler, whose segments end at lines and accesses: 12,345 ticks are 1,234 E.
    m = fresh();
    m->cia_a.cra = m->cia_b.cra = 0x01;
    // The remainder must survive every segment boundary. The calls give 100 and 1,134 E ticks with
    // 5 ticks over; dropping the rest at each boundary would leave the counters too high.
    advance(m, 1000);
    advance(m, 11345);
    EXPECT_EQ(m->cia_a.ta, 0x10000 - 1234);
    EXPECT_EQ(m->cia_b.ta, 0x10000 - 1234);
    EXPECT_EQ(m->cia_a.eclock_rest, 5u);
}

// The timer registers of one timer: low and high latch bytes and its control register.
struct TimerRegs {
    int lo, hi, cr;
    // Pointers to members let the same checks run on timer A and timer B of either chip.
    uint16_t Cia::*counter, Cia::*latch;
    uint8_t Cia::*control;
};

TEST(CiaTimers, Registers) {
    const TimerRegs timers[] = {{TALO, TAHI, CRA, &Cia::ta, &Cia::ta_latch, &Cia::cra},
                                {TBLO, TBHI, CRB, &Cia::tb, &Cia::tb_latch, &Cia::crb}};
    for (int cia : {CIA_A, CIA_B}) {
        for (const TimerRegs &t : timers) {
            SCOPED_TRACE(t.lo);
            fresh();
            Cia &c = state(cia);
            poke(cia, t.lo, 0x34);
            EXPECT_EQ(c.*t.latch, 0x0034);
            EXPECT_EQ(c.*t.counter, 0) << "the low byte only reaches the latch";
            poke(cia, t.hi, 0x12);
            EXPECT_EQ(c.*t.latch, 0x1234);
            EXPECT_EQ(c.*t.counter, 0x1234) << "a stopped timer loads";
            EXPECT_EQ(c.*t.control, 0) << "continuous mode does not start";
            EXPECT_EQ(peek(cia, t.lo), 0x34);
            EXPECT_EQ(peek(cia, t.hi), 0x12);

            // From here the latch and the counter differ on purpose: the latch becomes 0x2000
            // while the counter holds 0x1234. No ticks run between the writes, so a change in the
            // counter could only come from a load.
            poke(cia, t.cr, 0x01);
            poke(cia, t.lo, 0x00);
            poke(cia, t.hi, 0x20);
            EXPECT_EQ(c.*t.counter, 0x1234) << "a running continuous timer keeps counting";
            poke(cia, t.cr, 0x11); // LOAD strobe
            EXPECT_EQ(c.*t.counter, 0x2000);
            EXPECT_EQ(peek(cia, t.cr), 0x01) << "LOAD is never stored";

            // Stopping first matters: the high byte then loads the counter as well as starting it.
            poke(cia, t.cr, 0x08); // stopped, one-shot
            poke(cia, t.lo, 40);
            poke(cia, t.hi, 0);
            EXPECT_EQ(c.*t.counter, 40);
            EXPECT_EQ(c.*t.control, 0x09) << "TAHI/TBHI in one-shot mode starts the timer";
            // 100 ticks are 10 E ticks, 40 down to 30. The next write to the high byte reloads 40
            // from the whole latch, and 1,000 ticks then run past the single underflow, which
            // reloads 40 and clears the start bit.
            cia_run(&machine, 100);
            EXPECT_EQ(c.*t.counter, 30);
            poke(cia, t.hi, 0);
            EXPECT_EQ(c.*t.counter, 40) << "and reloads it while running";
            cia_run(&machine, 1000);
            EXPECT_EQ(c.*t.counter, 40);
            EXPECT_EQ(c.*t.control, 0x08);
        }
    }
}

TEST(Cia, PlainRegistersAndTheUnusedOne) {
    for (int cia : {CIA_A, CIA_B}) {
        fresh();
        poke(cia, 2, 0x5A);
        poke(cia, 3, 0xA5);
        poke(cia, SDR, 0x3E);
        EXPECT_EQ(peek(cia, 2), 0x5A);
        EXPECT_EQ(peek(cia, 3), 0xA5);
        EXPECT_EQ(peek(cia, SDR), 0x3E);
        // Taken after the writes above, so the comparison covers non-zero fields and shows that
        // neither the write nor the read of register 11 changes the chip.
        Cia before = state(cia);
        poke(cia, UNUSED, 0x00);
        EXPECT_EQ(peek(cia, UNUSED), 0xFF);
        EXPECT_EQ(std::memcmp(&before, &state(cia), sizeof before), 0);
    }
}

TEST(Cia, PortInputs) {
    Machine *m = fresh();
    // A port read takes output bits from the register and input bits from the pins. Bits 0 and 1
    // are outputs holding 0 and the six inputs are high, hence 0xFC; the 0xC0 in the register
    // stays invisible until the direction changes.
    m->cia_a.ddra = 0x03; // OVL and /LED are outputs, as boot sets them
    m->cia_a.pra = 0xC0;
    EXPECT_EQ(peek(CIA_A, 0), 0xFC) << "buttons up, no drive selected, outputs low";
    m->paula.joy[1] = 0x10;
    EXPECT_EQ(peek(CIA_A, 0), 0x7C) << "/FIR1";
    m->paula.joy[1] = 0;
    m->paula.mouse_left = 1;
    EXPECT_EQ(peek(CIA_A, 0), 0xBC) << "/FIR0 from the left mouse button";
    m->paula.mouse_left = 0;
    m->paula.joy[0] = 0x2F; // directions and the second button are not on port A
    EXPECT_EQ(peek(CIA_A, 0), 0xFC);
    m->paula.joy[0] = 0x10;
    EXPECT_EQ(peek(CIA_A, 0), 0xBC) << "/FIR0 from port 0's fire button";
    m->paula.joy[0] = 0;
    // The levels go high before the pins become outputs; a register holding 0 would select all
    // four drives with their motors on as soon as the direction is set.
    poke(CIA_B, 1, 0xFF);
    poke(CIA_B, 3, 0xFF);
    poke(CIA_B, 1, 0xF7); // DF0 selected with /MTR high: motor off; head on cylinder 0
    EXPECT_EQ(peek(CIA_A, 0), 0xCC) << "/RDY and /TK0 low";
    // With every pin an output, the drive's low lines no longer show and the 0xC0 stored at the
    // start is read back.
    m->cia_a.ddra = 0xFF;
    EXPECT_EQ(peek(CIA_A, 0), 0xC0) << "outputs read the output register";

    m->cia_b.ddra = 0xC0;
    m->cia_b.pra = 0x3F;
    EXPECT_EQ(peek(CIA_B, 0), 0x3F) << "CIA-B port A inputs float high";
    // Low four bits from the register, 5, and high four from the floating inputs, F.
    m->cia_b.ddrb = 0x0F;
    m->cia_b.prb = 0x05;
    EXPECT_EQ(peek(CIA_B, 1), 0xF5);
    m->cia_a.ddrb = 0x00;
    m->cia_a.prb = 0x00;
    EXPECT_EQ(peek(CIA_A, 1), 0xFF);
}

TEST(CiaInterrupts, IcrReadClearsAndTheLineIsALevel) {
    for (int cia : {CIA_A, CIA_B}) {
        SCOPED_TRACE(cia);
        Machine *m = fresh();
        Cia &c = state(cia);
        // Bit 7 of a written ICR value chooses between setting and clearing the named mask bits:
        // 0x81 enables timer A, 0x01 disables it again below.
        poke(cia, ICR, 0x81); // enable timer A
        EXPECT_EQ(c.icr_mask, 0x01);
        // A one-shot of one E tick underflows once in the ten ticks run and stops, so no second
        // underflow can set the status again after it is read.
        c.ta = c.ta_latch = 1;
        c.cra = 0x09;
        cia_run(m, 10);
        EXPECT_EQ(m->paula.intreq, intreq_of(cia));
        m->paula.intena = 0xC000 | intreq_of(cia);
        EXPECT_EQ(custom_ipl(m), cia == CIA_A ? 2 : 6);

        // Clearing the request while the status is unread brings it back at once.
        mem_write16(m, 0xDFF09C, intreq_of(cia));
        EXPECT_EQ(m->paula.intreq, intreq_of(cia));
        EXPECT_EQ(peek(cia, ICR), 0x81);
        EXPECT_EQ(peek(cia, ICR), 0x00) << "the read cleared the status";
        mem_write16(m, 0xDFF09C, 0x7FFF);
        EXPECT_EQ(m->paula.intreq, 0);

        // A masked source sets its status bit without a request and without bit 7.
        poke(cia, ICR, 0x01);
        EXPECT_EQ(c.icr_mask, 0x00);
        // Setting the start bit is enough, because the underflow reloaded the counter with 1.
        c.cra = 0x09;
        cia_run(m, 10);
        EXPECT_EQ(m->paula.intreq, 0);
        mem_write16(m, 0xDFF09C, 0x7FFF);
        EXPECT_EQ(m->paula.intreq, 0) << "no reassertion for a masked source";
        // Enabling a source whose status is pending requests at once.
        poke(cia, ICR, 0x82);
        // Timer B is now enabled but only A's status is pending, so nothing is requested until A's
        // own mask bit is set.
        EXPECT_EQ(m->paula.intreq, 0);
        poke(cia, ICR, 0x81);
        EXPECT_EQ(m->paula.intreq, intreq_of(cia));
        EXPECT_EQ(peek(cia, ICR), 0x81);
    }
}

TEST(CiaTod, LatchStopAndCounting) {
    Machine *m = fresh();
    // Three frames from 0x0100FE carry out of the low byte and give 0x010101.
    m->cia_a.tod = 0x0100FE;
    advance(m, 3 * SCHED_FRAME_TICKS); // frames begin at ticks 0, 1 and 2 frames
    EXPECT_EQ(m->cia_a.tod, 0x010101u);
    EXPECT_EQ(m->cia_b.tod, 3u * SCHED_FRAME_LINES) << "CIA-B counts lines";

    // Reading the high byte freezes all three bytes, so a reader gets one consistent time. The
    // counter runs on to 0x010103 meanwhile, which shows only once the low byte has been read.
    EXPECT_EQ(peek(CIA_A, TODHI), 0x01) << "latches";
    advance(m, 2 * SCHED_FRAME_TICKS);
    EXPECT_EQ(peek(CIA_A, TODMID), 0x01);
    EXPECT_EQ(peek(CIA_A, TODLO), 0x01) << "still the frozen value; releases the latch";
    EXPECT_EQ(peek(CIA_A, TODLO), 0x03);
    EXPECT_EQ(peek(CIA_A, TODMID), 0x01);

    poke(CIA_A, TODHI, 0x00); // stops the counter until TODLO is written
    advance(m, 2 * SCHED_FRAME_TICKS);
    EXPECT_EQ(m->cia_a.tod, 0x000103u);
    poke(CIA_A, TODMID, 0x00);
    EXPECT_EQ(m->cia_a.tod, 0x000003u);
    advance(m, SCHED_FRAME_TICKS);
    EXPECT_EQ(m->cia_a.tod, 0x000003u);
    poke(CIA_A, TODLO, 0x10);
    advance(m, SCHED_FRAME_TICKS);
    EXPECT_EQ(m->cia_a.tod, 0x000011u);

    m->cia_a.tod = 0xFFFFFF;
    cia_tod_tick(m, CIA_A);
    EXPECT_EQ(m->cia_a.tod, 0u) << "24 bits wrap";
}

TEST(CiaTod, Alarm) {
    Machine *m = fresh();
    poke(CIA_B, CRB, 0x80); // TOD writes set the alarm
    poke(CIA_B, TODHI, 0x00);
    poke(CIA_B, TODMID, 0x00);
    poke(CIA_B, TODLO, 10);
    // Clearing bit 7 sends later TOD writes to the counter again, which the last part of this test
    // needs.
    poke(CIA_B, CRB, 0x00);
    EXPECT_EQ(m->cia_b.tod_alarm, 10u);
    EXPECT_EQ(m->cia_b.tod_stopped, 0) << "alarm writes neither stop nor start the counter";
    poke(CIA_B, ICR, 0x84);
    // CIA-B counts as a line ends: one tick short of ten lines the counter is 9, and the next tick
    // brings it to the alarm value.
    advance(m, 10 * SCHED_LINE_TICKS - 1);
    EXPECT_EQ(m->cia_b.tod, 9u);
    EXPECT_EQ(m->paula.intreq & INT_EXTER, 0);
    advance(m, 1);
    EXPECT_EQ(m->paula.intreq & INT_EXTER, INT_EXTER);
    EXPECT_EQ(peek(CIA_B, ICR), 0x84);

    // Writing the counter onto the alarm value is not a match; only counting is.
    poke(CIA_B, TODHI, 0);
    poke(CIA_B, TODMID, 0);
    poke(CIA_B, TODLO, 10);
    EXPECT_EQ(m->cia_b.icr_status, 0);
}

TEST(CiaKeyboard, QueueByteToSerialRegister) {
    struct KeyCase {
        int code, released;
        uint8_t sdr;
    };
    // The byte is the inverse of twice the code plus the release bit: 0x45 pressed gives 0x8A,
    // inverted 0x75; 0x20 released gives 0x41, inverted 0xBE.
    const KeyCase cases[] = {{0x20, 0, 0xBF}, {0x20, 1, 0xBE}, {0x45, 0, 0x75}, {0x7F, 1, 0x00}, {0x00, 0, 0xFF}};
    Machine *m = fresh();
    for (int round = 0; round < 20; round++) { // the ring wraps past slot 63
        for (const KeyCase &k : cases) {
            amiga_key(m, k.code, k.released);
            cia_frame(m);
            EXPECT_EQ(m->cia_a.sdr, k.sdr) << k.code << " " << k.released;
            // The read also clears the status, so each round proves a new delivery. Bit 7 is
            // absent because the source is not enabled.
            EXPECT_EQ(peek(CIA_A, ICR), CIA_ICR_SP);
        }
    }
    cia_frame(m);
    EXPECT_EQ(m->cia_a.icr_status, 0) << "an empty queue delivers nothing";
    EXPECT_EQ(m->key_head, m->key_tail);

    // At most one key per frame.
    amiga_key(m, 0x10, 0);
    amiga_key(m, 0x11, 0);
    // The first tick begins a frame and delivers the first key. The second key waits through the
    // rest of that frame and arrives with the first tick of the next.
    advance(m, 1);
    EXPECT_EQ(m->cia_a.sdr, 0xDF);
    advance(m, SCHED_FRAME_TICKS - 1);
    EXPECT_EQ(m->cia_a.sdr, 0xDF);
    advance(m, 1);
    EXPECT_EQ(m->cia_a.sdr, 0xDD);
}

TEST(CiaPrograms, KeyboardThroughALevel2Handler) {
    Machine *m = boot_program("kbd");
    run_frames(m, 2); // set up before a key arrives
    ASSERT_FALSE(m->fatal) << m->fatal_text;
    EXPECT_EQ(mem_read32(m, 0x108), 0u);
    amiga_key(m, 0x20, 0);
    amiga_key(m, 0x20, 1);
    amiga_key(m, 0x45, 0);
    const uint8_t sent[] = {0xBF, 0xBE, 0x75};
    for (uint32_t frame = 1; frame <= 3; frame++) {
        run_frames(m, 1);
        EXPECT_EQ(mem_read32(m, 0x104), frame) << "one key per frame";
    }
    // Frames without a key must leave both counters as they are.
    run_frames(m, 3);
    EXPECT_EQ(mem_read32(m, 0x104), 3u);
    EXPECT_EQ(mem_read32(m, 0x108), 3u) << "one PORTS interrupt per key";
    EXPECT_EQ(std::memcmp(m->chip + 0x2000, sent, 3), 0);
    EXPECT_EQ(m->cia_a.cra & 0x40, 0) << "the handshake left SPMODE as input";
    EXPECT_FALSE(m->fatal) << m->fatal_text;
}

TEST(CiaPrograms, ExterComesBackUntilIcrIsRead) {
    Machine *m = boot_program("exter");
    run_frames(m, 50);
    ASSERT_FALSE(m->fatal) << m->fatal_text;
    // A period of 7,093 E ticks (70,930 ticks): this many underflows fit into the run, less one
    // for the few instructions before the timer starts.
    uint32_t fit = uint32_t(m->cycles / 10 / 7093);
    // Keeps the bounds below meaningful: with a fit of 0 or 1, a handler that never ran would pass
    // them.
    EXPECT_GT(fit, 90u);
    uint32_t entries = mem_read32(m, 0x100);
    EXPECT_GE(entries + 1, fit);
    EXPECT_LE(entries, fit);
    EXPECT_EQ(mem_read32(m, 0x104), entries) << "EXTER came back after every clear before the ICR read";
    EXPECT_EQ(mem_read32(m, 0x108), entries) << "and stayed clear after it";
    EXPECT_EQ(m->chip[0x10F], 0x81);
}

} // namespace
