// dos_test.cpp - dos.library and the Initial CLI on test disks: the boot through the boot block
// and dos's resident tag, the script's comments, quotes, long line, redirection, RUN and ENDCLI,
// commands from the current directory and from C:, and a command that exercises the file calls
// on the boot disk and on a writable disk in DF1.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "disks/disk_image.h"
#include "hle.h"
#include "hle_ofs.h"

namespace {

constexpr uint32_t REQUESTER = 0x600;

Machine machine;
std::vector<std::string> log_lines;
Bytes boot_disk, data_disk, data_overlay;

void collect(const char *text) { log_lines.emplace_back(text); }

// A boot disk in DF0 (read-only) and the data disk in DF1 with a writable overlay, booted and
// run until the machine stops or `frames` have passed. `script` replaces the start of the boot
// disk's S:Startup-Sequence when given.
Machine *boot_and_run(int frames, const char *disk = BOOT_DISK, const char *script = nullptr) {
    Machine *m = amiga_init(&machine);
    m->log_fn = collect;
    log_lines.clear();
    boot_disk = read_file(disk);
    if (script) {
        uint32_t s = hle_ofs_lookup(boot_disk.data(), OFS_ROOT, "s");
        uint32_t file = hle_ofs_lookup(boot_disk.data(), s, "Startup-Sequence");
        uint32_t n = uint32_t(std::strlen(script));
        EXPECT_EQ(hle_ofs_write(boot_disk.data(), file, 0, reinterpret_cast<const uint8_t *>(script), n), n);
    }
    data_disk = read_file(DATA_DISK);
    data_overlay = data_disk;
    amiga_attach(m, 0, boot_disk.data(), nullptr);
    amiga_attach(m, 1, data_disk.data(), data_overlay.data());
    amiga_insert(m, 0, 0);
    amiga_insert(m, 1, 1);
    EXPECT_EQ(amiga_boot(m), 0) << m->fatal_text;
    // Intuition's EasyRequestArgs answers Cancel: a stub in free chip RAM behind its vector.
    mem_write32(m, REQUESTER, 0x70004E75); // moveq #0,d0; rts
    mem_write16(m, HLE_INTUITION_BASE - 588, 0x4EF9);
    mem_write32(m, HLE_INTUITION_BASE - 586, REQUESTER);
    for (int i = 0; i < frames && !m->fatal; i++) amiga_run_frame(m);
    return m;
}

// The position of a log line, or -1.
int line_at(const std::string &text) {
    auto it = std::find(log_lines.begin(), log_lines.end(), text);
    return it == log_lines.end() ? -1 : int(it - log_lines.begin());
}

bool logged_line(const std::string &text) { return line_at(text) >= 0; }

std::string dump_log() {
    std::string all;
    for (const std::string &line : log_lines) all += "  " + line + "\n";
    return all;
}

} // namespace

TEST(DosBoot, RunsTheStartupSequenceToEndcli) {
    Machine *m = boot_and_run(400);
    ASSERT_TRUE(m->fatal) << dump_log();
    EXPECT_STREQ(m->fatal_text, "CLI: the command RUN started has returned; ENDCLI had ended the Initial CLI")
        << dump_log();
    std::string long_args;
    for (int i = 0; i < 249; i++) long_args += char('a' + i % 26);
    // In script order; the line after ENDCLI never runs.
    const std::vector<std::string> expected = {
        "dos: booted from DF0 (Bolt1); running S:Startup-Sequence",
        "dos: LoadSeg(\"C:hello\") DF0 ",
        "dos: console: hello from C: 19 bytes: ",
        "dos: console: \"one ; two\"  three",
        "CLI: command returned 19",
        "CLI: command returned 10", // c:hello >NIL: not shown
        "dos: console: hello from Bolt1: 1 bytes: ",
        "CLI: command returned 1",
        "dos: console: open s:startup-sequence: 8 bytes \"; the te\"",
        "dos: console: open bolt1:S/STARTUP-SEQUENCE: 8 bytes \"; the te\"",
        "dos: Open(\"Bolt2:data/lines\") DF1 5 bytes",
        "dos: console: open Bolt2:data/lines: 5 bytes \"ab|cd\"",
        "dos: Open(\"df1:data/lines\") DF1 5 bytes",
        "dos: console: open PROGDIR:data/lines: 5 bytes \"ab|cd\"",
        "dos: console: open data//data/lines: 5 bytes \"ab|cd\"",
        "dos: console: open /s/startup-sequence: fails, IoErr 205",
        "dos: LVO -30 asks for volume \"nothere\" through EasyRequestArgs",
        "dos: console: open nothere:file: fails, IoErr 218",
        "dos: console: open s:nothing: fails, IoErr 205",
        "dos: console: open s: fails, IoErr 212",
        "dos: console: seek: size 5, to the end from 0, past it -1 (IoErr 219), back to 0 from 5",
        "dos: console: fgets: line \"ab|\"",
        "dos: console: fgets: line \"cd\"",
        "dos: console: fgets: end \"\"",
        "dos: Write DF1 block 885: 10 bytes at 590",
        "dos: console: write: 10, then 12 bytes \"ssssssssssss\"",
        "dos: console: write-protected: -1, IoErr 214",
        "dos: console: delay: 50 ticks",
        "dos: console: match: 0 test.library 5 bytes \"libs:test.library\", next 232",
        "dos: console: lock: data type 2, interactive -1 0",
        "CLI: command returned 0",
        "CLI: RUN hello started by RUN",
        "dos: console: started by RUN",
        "dos: console: " + long_args,
        "CLI: RUN hello before ENDCLI",
        "CLI: ENDCLI; the Initial CLI's window closes",
        "dos: console: before ENDCLI",
        "CLI: command returned 14",
    };
    int previous = -1;
    for (const std::string &line : expected) {
        if (line.rfind("dos: LoadSeg", 0) == 0) continue; // sizes vary with the compiler
        int at = line_at(line);
        EXPECT_GT(at, previous) << "missing or out of order: " << line;
        if (at >= 0) previous = at;
    }
    if (HasFailure()) ADD_FAILURE() << "the log:\n" << dump_log();
    EXPECT_EQ(line_at("dos: console: not shown"), -1) << ">NIL: output reached the console";
    EXPECT_EQ(line_at("dos: console: never"), -1);
    EXPECT_EQ(m->hle.cmd_seglist, 0u);
    // The write went into DF1's overlay only, and marked the role for the host to save.
    EXPECT_TRUE(m->roles[1].dirty);
    EXPECT_NE(data_overlay, data_disk);
}

TEST(DosBoot, ScriptLinesAndTheirEnds) {
    struct Case {
        const char *script;
        std::vector<std::string> lines; // in order
        const char *fatal;
    } cases[] = {
        {"; only a comment\n  \t \n", {}, "CLI: S:Startup-Sequence ended; the CLI has no console window"},
        {"ENDCLI\nhello never\n", {"CLI: ENDCLI; the Initial CLI's window closes"},
         "CLI: ENDCLI ended the Initial CLI; no other process runs"},
        {"run\n", {}, "CLI: RUN with no command"},
        {"hello >RAM:out\n", {}, "CLI: redirection >RAM:out is not implemented; only NIL: is"},
        {"hello <nil: >nil: quiet\n", {"CLI: command returned 6"}, nullptr},
        {"\"hello open\n", {}, "CLI: unmatched quote: \"hello open"},
        {"hello \"open\n", {"dos: console: \"open"}, nullptr}, // only the command word is a quoted word
        {"nothing here\n", {}, "CLI: unknown command nothing"},
        {"RUN hello first\nhello second\n",
         {"CLI: RUN hello first", "dos: console: first", "dos: console: second"}, nullptr},
        {"libuser\n",
         {"dos: LoadSeg(\"LIBS:test.library\") DF0 ", "OpenLibrary(\"test.library\"): loaded from LIBS:, version 5",
          "dos: console: libuser: version 5, 40 + 2 = 42", "CLI: command returned 0"},
         nullptr},
        {"overlay\n",
         {"dos: LoadSeg(\"C:overlay\") DF0 ", "dos: console: the overlay node answers", "CLI: command returned 0"},
         nullptr},
        {"args Bolt COUNT 7 QUIET\nargs COUNT=3\n",
         {"dos: console: args: name Bolt, count 7, quiet -1", "dos: console: args: fails, IoErr 116"}, nullptr},
    };
    for (const Case &c : cases) {
        Machine *m = boot_and_run(200, SCRIPT_DISK, c.script);
        SCOPED_TRACE(c.script);
        EXPECT_STREQ(m->fatal_text, c.fatal ? c.fatal : "CLI: S:Startup-Sequence ended; the CLI has no console window");
        int previous = -1;
        for (const std::string &line : c.lines) {
            int at = -1;
            for (size_t i = 0; i < log_lines.size() && at < 0; i++)
                if (log_lines[i].rfind(line, 0) == 0) at = int(i); // LoadSeg lines end in a size
            EXPECT_GT(at, previous) << "missing or out of order: " << line;
            previous = at;
        }
        EXPECT_EQ(line_at("dos: console: never"), -1);
        EXPECT_EQ(line_at("dos: console: quiet"), -1);
        for (int i = 1; i < Hle::DOS_FILES; i++) EXPECT_FALSE(m->hle.files[i].in_use) << "slot " << i;
        for (const Hle::DosOverlay &o : m->hle.overlays) EXPECT_EQ(o.seglist, 0u);
        if (HasFailure()) {
            ADD_FAILURE() << "the log:\n" << dump_log();
            break;
        }
    }
}

TEST(DosBoot, NeedsTheScript) {
    Machine *m = boot_and_run(20, BARE_DISK);
    EXPECT_STREQ(m->fatal_text, "CLI: DF0 has no S:Startup-Sequence");
    EXPECT_EQ(m->hle.assign_count, 2u) << "SYS and C only";
    EXPECT_TRUE(m->hle.dos_running);
    EXPECT_EQ(line_at("dos: booted from DF0 (Bolt1); running S:Startup-Sequence"), -1);
}

namespace {

// Calls a dos function from the host with the given D1-D4 while the command waits in Delay;
// the command's registers are left as they were. Returns D0.
uint32_t call_dos(Machine *m, uint32_t offset, uint32_t d1, uint32_t d2 = 0, uint32_t d3 = 0, uint32_t d4 = 0) {
    const Cpu saved = m->cpu;
    m->cpu.d[1] = d1, m->cpu.d[2] = d2, m->cpu.d[3] = d3, m->cpu.d[4] = d4;
    EXPECT_EQ(hle_dos_call(m, offset), 0) << "LVO -" << offset;
    uint32_t d0 = m->cpu.d[0];
    EXPECT_EQ(m->cpu.d[1], d0) << "the D0-to-D1 copy";
    m->cpu = saved;
    return d0;
}

uint32_t put_string(Machine *m, const char *text) {
    uint32_t at = hle_alloc(m, 64, MEMF_PUBLIC | MEMF_CLEAR, 0);
    hle_string(m, at, text);
    return at;
}

} // namespace

TEST(DosCalls, HandlersInfoAndTimeWhileACommandWaits) {
    Machine *m = boot_and_run(0);
    for (int i = 0; i < 400 && !m->fatal && m->hle.delay_until <= m->frame_count; i++) amiga_run_frame(m);
    ASSERT_GT(m->hle.delay_until, m->frame_count) << m->fatal_text << dump_log();
    const Hle &h = m->hle;

    // DeviceProc: a drive by name with or without a disk, and the drive a path resolves to.
    EXPECT_EQ(call_dos(m, 174, put_string(m, "DF2:")), h.handler_ports[2]);
    EXPECT_EQ(call_dos(m, 174, put_string(m, "bolt2:data")), h.handler_ports[1]);

    // Info of the null lock: DF0, an OFS disk without a writable copy.
    uint32_t info = hle_alloc(m, 36, MEMF_PUBLIC, 0);
    EXPECT_EQ(call_dos(m, 114, 0, info), 0xFFFFFFFFu);
    EXPECT_EQ(mem_read32(m, info + 4), 0u);    // id_UnitNumber
    EXPECT_EQ(mem_read32(m, info + 8), 80u);   // ID_WRITE_PROTECTED
    EXPECT_EQ(mem_read32(m, info + 12), 1758u);
    EXPECT_EQ(mem_read32(m, info + 20), 488u); // OFS data bytes per block
    EXPECT_EQ(mem_read32(m, info + 24), 0x444F5300u);

    // DateStamp: the boot volume's date plus one tick per frame since the boot.
    uint32_t days, minutes, ticks;
    hle_ofs_volume_date(boot_disk.data(), &days, &minutes, &ticks);
    uint64_t t = uint64_t(days) * 4320000 + minutes * 3000 + ticks + (m->frame_count - h.clock_frame);
    uint32_t stamp = hle_alloc(m, 12, MEMF_PUBLIC, 0);
    EXPECT_EQ(call_dos(m, 192, stamp), stamp);
    EXPECT_EQ(mem_read32(m, stamp), uint32_t(t / 4320000));
    EXPECT_EQ(mem_read32(m, stamp + 4), uint32_t(t / 3000 % 1440));
    EXPECT_EQ(mem_read32(m, stamp + 8), uint32_t(t % 3000));

    // ACTION_INHIBIT to DF1's handler: answered and replied; other ports are exec's business.
    uint32_t reply = hle_alloc(m, 34, MEMF_PUBLIC | MEMF_CLEAR, 0);
    hle_new_list(m, reply + MP_MSGLIST, NT_MESSAGE);
    hle_w8(m, reply + MP_FLAGS, 2); // PA_IGNORE
    uint32_t message = hle_alloc(m, 68, MEMF_PUBLIC | MEMF_CLEAR, 0), packet = message + 20;
    hle_w32(m, message + LN_NAME, packet);
    hle_w32(m, packet, message);
    hle_w32(m, packet + 4, reply);
    hle_w32(m, packet + 8, 31);
    for (uint32_t on : {1u, 0u}) {
        hle_w32(m, packet + 4, reply);
        hle_w32(m, packet + 20, on);
        EXPECT_EQ(hle_dos_packet(m, h.handler_ports[1], message), 1);
        EXPECT_EQ(mem_read32(m, packet + 12), 0xFFFFFFFFu);
        EXPECT_EQ(mem_read32(m, packet + 4), h.handler_ports[1]);
        EXPECT_EQ(hle_rem_head(m, reply + MP_MSGLIST), message);
    }
    EXPECT_TRUE(logged_line("dos: DF1 inhibited"));
    EXPECT_TRUE(logged_line("dos: DF1 no longer inhibited"));
    EXPECT_EQ(hle_dos_packet(m, reply, message), 0);

    // With DF1 emptied the volume is still known; without requesters the Open fails at once.
    amiga_insert(m, 1, -1);
    EXPECT_STREQ(h.drive_volumes[1], "");
    hle_w32(m, h.cli_process + 184, 0xFFFFFFFFu); // pr_WindowPtr
    EXPECT_EQ(call_dos(m, 30, put_string(m, "Bolt2:data/lines"), 1005), 0u);
    EXPECT_EQ(call_dos(m, 132, 0), 218u);
    EXPECT_EQ(h.requested_volume[0], 0);
    EXPECT_FALSE(m->fatal) << m->fatal_text;
}
