// input_test.cpp - input.device, keyboard.device and layers.library on a booted test disk: the
// command C:inputs (programs/inputs.c) takes orders through a mailbox while the host types and
// moves the mouse between frames, and prints what its input handlers were handed; the CIA-A
// interrupt's keyboard receive; the event queue while a handler pass runs.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "system_fixture.h"

namespace {

uint32_t box;         // the program's mailbox: the command word, then its argument
size_t lines_taken;   // console lines already handed to a test

uint32_t r32(uint32_t a) { return mem_read32(&system_machine, a); }

std::vector<std::string> new_lines() {
    std::vector<std::string> lines = console_lines();
    std::vector<std::string> fresh(lines.begin() + long(lines_taken), lines.end());
    lines_taken = lines.size();
    return fresh;
}

// Boots the disk and runs until the program waits for orders.
Machine *start() {
    Machine *m = boot_disk(INPUT_DISK);
    box = lines_taken = 0;
    run_until(m, [] {
        for (const std::string &l : console_lines())
            if (l.rfind("box ", 0) == 0) box = uint32_t(std::stoul(l.substr(4), nullptr, 16));
        return box != 0;
    });
    EXPECT_NE(box, 0u) << m->fatal_text << "\n" << log_text();
    new_lines();
    return m;
}

// Has the program carry out one command; returns what it printed.
std::vector<std::string> order(Machine *m, char command, uint32_t arg = 0) {
    mem_write32(m, box + 4, arg);
    mem_write32(m, box, uint32_t(command));
    EXPECT_TRUE(run_until(m, [m] { return mem_read32(m, box) == 0; }, 20))
        << "command " << command << ": " << m->fatal_text;
    return new_lines();
}

// The events the handlers logged since the last report, then their count.
std::vector<std::string> report(Machine *m) { return order(m, 'p'); }

std::vector<std::string> events(std::vector<std::string> lines) {
    lines.push_back("seen " + std::to_string(lines.size()));
    return lines;
}

// Key presses (raw codes, bit 7 for a release) queued together: CIA-A hands over one per frame.
void type(Machine *m, std::initializer_list<int> keys) {
    for (int k : keys) amiga_key(m, k & 0x7F, k & 0x80);
    run_frames(m, int(keys.size()) + 2);
}

bool held(const Machine *m, int code) { return m->hle.key_matrix[code >> 3] >> (code & 7) & 1; }

} // namespace

TEST(InputDevice, KeysAndMouseBecomeRawEvents) {
    Machine *m = start();
    amiga_mouse(m, 0xFE, 0x01, 0, 0); // the counters just below their wrap when the device opens
    EXPECT_EQ(order(m, 'o'), std::vector<std::string>{"input open: 0"});
    EXPECT_EQ(order(m, 'a', 0), std::vector<std::string>{"added h0: replied 1, type 7"});

    struct Step {
        const char *what;
        std::function<void()> input;
        std::vector<std::string> seen; // "h<handler> #<call>: <class> <code> q<qualifier> <x>,<y>"
    };
    const Step steps[] = {
        {"a press and its release, queued together, arrive one per frame",
         [m] { type(m, {0x20, 0xA0}); },
         {"h0 #1: rawkey 20 q0000 0,0", "h0 #2: rawkey a0 q0000 0,0"}},
        {"left shift qualifies every event until it is released",
         [m] { type(m, {0x60, 0x35, 0xB5, 0xE0, 0x35, 0xB5}); },
         {"h0 #1: rawkey 60 q0001 0,0", "h0 #2: rawkey 35 q0001 0,0", "h0 #3: rawkey b5 q0001 0,0",
          "h0 #4: rawkey e0 q0000 0,0", "h0 #5: rawkey 35 q0000 0,0", "h0 #6: rawkey b5 q0000 0,0"}},
        {"a move across the counters' wrap",
         [m] { amiga_mouse(m, 3, -2, 0, 0); run_frames(m, 2); },
         {"h0 #1: rawmouse ff q8000 3,-2"}},
        {"the left button pressed while moving carries the move",
         [m] { amiga_mouse(m, 5, 7, 1, 0); run_frames(m, 2); },
         {"h0 #1: rawmouse 68 qc000 5,7"}},
        {"keys while the left button is held",
         [m] { type(m, {0x20, 0xA0}); },
         {"h0 #1: rawkey 20 q4000 0,0", "h0 #2: rawkey a0 q4000 0,0"}},
        {"the left button released",
         [m] { amiga_mouse(m, 0, 0, 0, 0); run_frames(m, 2); },
         {"h0 #1: rawmouse e8 q8000 0,0"}},
        {"both buttons in one frame: the left one carries the move",
         [m] { amiga_mouse(m, -4, 1, 1, 1); run_frames(m, 2); },
         {"h0 #1: rawmouse 68 qe000 -4,1", "h0 #1: rawmouse 69 qe000 0,0"}},
        {"the right button alone released while moving",
         [m] { amiga_mouse(m, 2, 0, 1, 0); run_frames(m, 2); },
         {"h0 #1: rawmouse e9 qc000 2,0"}},
        {"the left button released with a move undone within the frame",
         [m] { amiga_mouse(m, 10, 0, 0, 0); amiga_mouse(m, -10, 0, 0, 0); run_frames(m, 2); },
         {"h0 #1: rawmouse e8 q8000 0,0"}},
        {"a move undone within the frame is no event",
         [m] { amiga_mouse(m, 6, 6, 0, 0); amiga_mouse(m, -6, -6, 0, 0); run_frames(m, 2); },
         {}},
        {"a second opener takes nothing made since the last vertical blank",
         [m] { amiga_mouse(m, 1, 0, 1, 0); hle_input_open(m); run_frames(m, 2); },
         {"h0 #1: rawmouse 68 qc000 1,0"}},
    };
    for (const Step &s : steps) {
        s.input();
        EXPECT_EQ(report(m), events(s.seen)) << s.what << "\n" << m->fatal_text;
    }
    EXPECT_EQ(m->hle.event_count, 0u);
}

TEST(InputDevice, HandlerChainByPriority) {
    Machine *m = start();
    order(m, 'o');
    order(m, 'a', 1);
    order(m, 'a', 0); // added last, called first: priority 100 before 60
    type(m, {0x20});
    EXPECT_EQ(report(m), events({"h0 #1: rawkey 20 q0000 0,0", "h1 #2: rawkey 20 q0000 0,0"}));

    // A handler returning no list hides the events from later ones; they leave the queue anyway.
    order(m, 'b', 0);
    type(m, {0x21});
    EXPECT_EQ(m->hle.event_count, 0u);
    type(m, {0x22});
    EXPECT_EQ(report(m), events({"h0 #1: rawkey 21 q0000 0,0", "h0 #2: rawkey 22 q0000 0,0"}));

    EXPECT_EQ(order(m, 'r', 0), std::vector<std::string>{"removed h0: error 0"});
    type(m, {0x23});
    EXPECT_EQ(report(m), events({"h1 #1: rawkey 23 q0000 0,0"}));

    // With no handler the queue fills: 16 events wait, later ones are dropped with one line.
    order(m, 'r', 1);
    type(m, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,
             0x11, 0x12});
    EXPECT_EQ(m->hle.event_count, 16u);
    int dropped = 0;
    for (const std::string &l : system_log) dropped += l == "input.device event queue full; event dropped";
    EXPECT_EQ(dropped, 1);
    order(m, 'a', 1);
    run_frames(m, 2);
    std::vector<std::string> waiting;
    char line[64];
    for (int code = 0x01; code <= 0x10; code++) {
        std::snprintf(line, sizeof line, "h1 #1: rawkey %02x q0000 0,0", code);
        waiting.push_back(line);
    }
    EXPECT_EQ(report(m), events(waiting));
}

TEST(KeyboardDevice, MatrixFromBootAndTheAcceptedCommands) {
    Machine *m = start();
    type(m, {0x20, 0x60, 0x45, 0xC5});
    EXPECT_FALSE(m->hle.input_open);
    // A 32-byte buffer gets the 16 bytes of the matrix: 0x20 and 0x60 held, 0x45 let go.
    const std::string held = "0000000001000000" "0000000001000000";
    EXPECT_EQ(order(m, 'm', 32),
              std::vector<std::string>{"matrix: error 0, actual 16: " + held + std::string(32, 'e')});
    EXPECT_EQ(order(m, 'm', 5),
              std::vector<std::string>{"matrix: error 0, actual 5: " + held.substr(0, 10) + std::string(54, 'e')});
    // Through the device's own BeginIO: replied to the port, or with IOF_QUICK done at once and
    // not replied; its AbortIO finds nothing to abort.
    EXPECT_EQ(order(m, 'M', 32), (std::vector<std::string>{"beginio: replied 1, type 7, taken from the port 1",
                                                           "matrix: error 0, actual 16: " + held + std::string(32, 'e')}));
    EXPECT_EQ(order(m, 'Q', 5), (std::vector<std::string>{"beginio: replied 0, type 7, taken from the port 0",
                                                          "matrix: error 0, actual 5: " + held.substr(0, 10) +
                                                              std::string(54, 'e')}));
    EXPECT_EQ(order(m, 'x'), std::vector<std::string>{"abortio: 0"});
    for (uint32_t command : {11, 12, 13}) // the reset handler commands
        EXPECT_EQ(order(m, 'k', command),
                  std::vector<std::string>{"keyboard command " + std::to_string(command) + ": error 0"});

    order(m, 'o');
    EXPECT_EQ(m->hle.event_count, 0u) << "keys before the open are no events";
    for (uint32_t command : {1, 12, 13, 14, 15, 16}) {
        const std::string done = "command " + std::to_string(command) + ": error 0";
        EXPECT_EQ(order(m, 'c', command), std::vector<std::string>{done});
        EXPECT_EQ(order(m, 'c', command), std::vector<std::string>{done});
        int logged = 0;
        for (const std::string &l : system_log)
            logged += l == "input.device command " + std::to_string(command) + " accepted and ignored";
        EXPECT_EQ(logged, 1) << command;
    }
}

TEST(LayersLibrary, InstallClipRegionSwapsTheRegion) {
    Machine *m = start();
    EXPECT_EQ(order(m, 'l'),
              std::vector<std::string>{"clip: before 0, then the first 1, holding the second 1"});
}

TEST(InputDevice, UnknownCommandsStopTheMachine) {
    const struct {
        char command;
        uint32_t arg;
        const char *message;
    } cases[] = {
        {'c', 11, "input.device command 11 is not implemented"},    // IND_WRITEEVENT
        {'k', 9, "keyboard.device command 9 is not implemented"},   // KBD_READEVENT
    };
    for (const auto &c : cases) {
        Machine *m = start();
        order(m, 'o');
        mem_write32(m, box + 4, c.arg);
        mem_write32(m, box, uint32_t(c.command));
        run_frames(m, 5);
        EXPECT_STREQ(m->fatal_text, c.message);
    }
}

TEST(CiaInterrupts, TheKeyboardIsReceivedWithoutCallingGameCode) {
    Machine *m = start();
    // The boot block has returned and the CIAs were set up again: the system holds its bits, but
    // only CIA-A's timer B and serial port and CIA-B's alarm interrupt.
    EXPECT_EQ(m->cia_a.icr_mask, 0x0A);
    EXPECT_EQ(m->cia_b.icr_mask, 0x04);
    const struct {
        int cia, bit;
        const char *name;
        uint32_t data, code;
    } claims[] = {
        {CIA_A, 0, "timer.device", HLE_TIMER_BASE, HLE_EMPTY_HANDLER},
        {CIA_A, 1, "timer.device", HLE_TIMER_BASE, HLE_EMPTY_HANDLER},
        {CIA_A, 2, "timer.device", HLE_TIMER_BASE, HLE_EMPTY_HANDLER},
        {CIA_A, 3, "keyboard.device", HLE_KEYBOARD_BASE, HLE_KEYBOARD_INTERRUPT},
        {CIA_B, 2, "graphics.library", HLE_GFX_BASE, HLE_EMPTY_HANDLER},
        {CIA_B, 4, "disk.resource", 0, HLE_EMPTY_HANDLER},
    };
    for (const auto &c : claims) {
        uint32_t node = m->hle.cia_vectors[c.cia][c.bit];
        char name[64];
        hle_name(m, r32(node + LN_NAME), name);
        EXPECT_EQ(mem_read8(m, node + LN_TYPE), NT_INTERRUPT) << c.name;
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(r32(node + IS_DATA), c.data) << c.name;
        EXPECT_EQ(r32(node + IS_CODE), c.code) << c.name;
    }
    for (auto [cia, bit] : {std::pair{CIA_A, 4}, {CIA_B, 0}, {CIA_B, 1}, {CIA_B, 3}})
        EXPECT_EQ(m->hle.cia_vectors[cia][bit], 0u) << "free for the game: CIA " << cia << " bit " << bit;

    // Timer B runs out in the frame a key arrives: one interrupt serves both.
    order(m, 'o');
    order(m, 'a', 0);
    m->cia_a.icr_status |= CIA_ICR_TB;
    type(m, {0x33});
    EXPECT_EQ(report(m), events({"h0 #1: rawkey 33 q0000 0,0"}));

    // The server alone: the key is received and the server returns to its caller at once.
    Cpu &c = m->cpu;
    constexpr uint32_t CALLER = 0x4000;
    c.a[7] = 0x70000;
    hle_push32(m, CALLER);
    m->cia_a.icr_status = CIA_ICR_SP | CIA_ICR_TB;
    m->cia_a.sdr = uint8_t(~(0x34 << 1)); // 0x34 pressed, as the keyboard sends it
    hle_icr_server(m, CIA_A);
    EXPECT_EQ(c.pc, CALLER);
    EXPECT_EQ(c.z, 1);
    EXPECT_EQ(m->hle.frame_depth, 0u);
    EXPECT_TRUE(held(m, 0x34));
    EXPECT_EQ(m->cia_a.icr_status, 0);

    // A game's handler on a free bit is called after the keyboard was received, and its return
    // ends the server.
    constexpr uint32_t NODE = 0x70100, CODE = 0x5000, DATA = 0x6000;
    mem_write32(m, NODE + IS_DATA, DATA);
    mem_write32(m, NODE + IS_CODE, CODE);
    m->hle.cia_vectors[CIA_A][4] = NODE;
    m->cia_a.icr_mask |= CIA_ICR_FLAG;
    hle_push32(m, CALLER);
    m->cia_a.icr_status = CIA_ICR_SP | CIA_ICR_FLAG;
    m->cia_a.sdr = uint8_t(~(0x35 << 1));
    hle_icr_server(m, CIA_A);
    EXPECT_EQ(c.pc, CODE);
    EXPECT_EQ(c.a[1], DATA);
    EXPECT_EQ(m->hle.frame_depth, 1u);
    EXPECT_TRUE(held(m, 0x35));
    hle_rts(m); // the handler returns into the continuation
    hle_dispatch(m);
    EXPECT_EQ(c.pc, CALLER);
    EXPECT_EQ(m->hle.frame_depth, 0u);

    // A bit the mask disables is not served, whatever its status.
    m->cia_a.icr_mask &= uint8_t(~CIA_ICR_FLAG);
    hle_push32(m, CALLER);
    m->cia_a.icr_status = CIA_ICR_FLAG;
    hle_icr_server(m, CIA_A);
    EXPECT_EQ(c.pc, CALLER);
    EXPECT_EQ(m->hle.frame_depth, 0u);
    EXPECT_FALSE(m->fatal) << m->fatal_text;
}

TEST(InputQueue, EventsArrivingDuringAPassWaitForTheNext) {
    Machine *m = start();
    order(m, 'o'); // and no handler: nothing but this test hands the queue on
    hle_input_event(m, 1, 0x20, 0, 0);
    hle_input_event(m, 1, 0x21, 0, 0);
    m->hle.event_passing = 2;          // a pass hands these two to the handlers ...
    hle_input_event(m, 2, 0xFF, 3, 4); // ... when an interrupt nested in a handler adds two more
    hle_input_event(m, 1, 0x22, 0, 0);
    const uint32_t e = HLE_INPUT_EVENTS;
    EXPECT_EQ(r32(e), e + 22);
    EXPECT_EQ(r32(e + 22), 0u) << "the pass's list ends with its own last event";
    EXPECT_EQ(r32(e + 44), e + 66);
    hle_input_take(m);
    EXPECT_EQ(m->hle.event_count, 2u);
    EXPECT_EQ(m->hle.event_passing, 0u);
    EXPECT_EQ(r32(e), e + 22);
    EXPECT_EQ(r32(e + 4), 0x020000FFu); // class, subclass, code
    EXPECT_EQ(r32(e + 8), 0x80000003u); // qualifier, x
    EXPECT_EQ(r32(e + 22), 0u);
    EXPECT_EQ(mem_read16(m, e + 22 + 6), 0x22);
}
