// dos_test.cpp - dos.library and the Initial CLI on test disks: the boot through the boot block
// and dos's resident tag, the script's comments, quotes, long line, redirection, RUN and ENDCLI,
// commands from the current directory and from C:, commands that exercise the file, character,
// lock and program calls on the boot disk and on a writable disk in DF1, the volume request's
// Retry, volume names shared by two drives, and the misuses that stop the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// A boot disk in DF0 (read-only) and the data disk in DF1 with a writable overlay, booted with
// intuition's EasyRequestArgs answering Cancel. `script` replaces the start of the boot disk's
// S:Startup-Sequence when given.
Machine *boot(const char *disk = BOOT_DISK, const char *script = nullptr) {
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
    // The answer is a stub in free chip RAM behind intuition's vector.
    mem_write32(m, REQUESTER, 0x70004E75); // moveq #0,d0; rts
    mem_write16(m, HLE_INTUITION_BASE - 588, 0x4EF9);
    mem_write32(m, HLE_INTUITION_BASE - 586, REQUESTER);
    return m;
}

void run(Machine *m, int frames) {
    for (int i = 0; i < frames && !m->fatal; i++) amiga_run_frame(m);
}

// Boots and runs until the machine stops or `frames` have passed.
Machine *boot_and_run(int frames, const char *disk = BOOT_DISK, const char *script = nullptr) {
    Machine *m = boot(disk, script);
    run(m, frames);
    return m;
}

// Runs until dos has booted; a script of "probe wait" then leaves its command in a Delay.
void run_until_dos(Machine *m) {
    for (int i = 0; i < 200 && !m->fatal && !m->hle.dos_running; i++) amiga_run_frame(m);
    EXPECT_TRUE(m->hle.dos_running) << m->fatal_text;
}

// Renames the volume of an OFS image in place: the BCPL name in the root block, whose checksum
// the reader does not check.
void rename_volume(Bytes &image, const char *name) {
    constexpr uint32_t BLOCK_BYTES = 512, ROOT_NAME = 432;
    uint8_t *bstr = image.data() + OFS_ROOT * BLOCK_BYTES + ROOT_NAME;
    bstr[0] = uint8_t(std::strlen(name));
    std::memcpy(bstr + 1, name, bstr[0]);
}

// Takes DF1's disk out and puts it back, which mounts it again.
void reinsert_df1(Machine *m) {
    amiga_insert(m, 1, -1);
    amiga_insert(m, 1, 1);
}

// The position of a log line, or -1.
int line_at(const std::string &text) {
    auto it = std::find(log_lines.begin(), log_lines.end(), text);
    return it == log_lines.end() ? -1 : int(it - log_lines.begin());
}

bool logged_line(const std::string &text) { return line_at(text) >= 0; }

// The position of the first log line starting with `prefix`, or -1.
int line_starting(const std::string &prefix) {
    for (size_t i = 0; i < log_lines.size(); i++)
        if (log_lines[i].rfind(prefix, 0) == 0) return int(i);
    return -1;
}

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
        "dos: console: read the rest: 4 bytes, then 0",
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
        {"\"my hello\" spaced\n",
         {"dos: LoadSeg(\"C:my hello\") DF0 ", "dos: console: hello from C: 7 bytes: ", "dos: console: spaced",
          "CLI: command returned 7"},
         nullptr},
        {"\"no such\" thing\n", {}, "CLI: unknown command no such"},
        {"calls\n",
         {"dos: console: no requester: type 13, open 0, IoErr 218", "dos: LoadSeg(\"C:hello\") DF0 ",
          "dos: console: hello from C: 6 bytes: ", "dos: console: inner",
          "dos: console: runcommand: returned 6, own arguments back 1",
          "dos: console: buffered: 65 3 0, Ab 98 b \"cdef\", end -1",
          "dos: console: write-protected: -1 0 -1, IoErr 214", "dos: console: nil: 120 -1",
          "dos: console: fputs to the console", "dos: console: writechars!", "dos: console: writechars: 12",
          "dos: console: vprintf 42 six", "dos: console: vprintf: 15",
          "dos: console: vprintf with no arguments", "dos: console: the console stays open",
          "dos: console: dirs: dup of data, of 0 0; lines 5 \"ab|cd\"; back 1; then 0, IoErr 205",
          "dos: console: signals: 1000, then 2000", "dos: console: short delays: 0 ticks", "CLI: command returned 0"},
         nullptr},
        {"answers\n",
         {"OpenLibrary(\"test.library\"): loaded from LIBS:, version 5", "dos: console: oldopen: version 5",
          "dos: console: ungetc: console 120, nil 121",
          "dos: console: examinefh: console 0 IoErr 209, nil 0 IoErr 209",
          "dos: LoadSeg of an overlay node into the hunk table 0x", "dos: console: node: 0 IoErr 212",
          "dos: Write DF1 block ", "dos: console: vprintf text: 1500, written 1500",
          "dos: console: vprintf string: 1500, written 1500", "dos: console: star: the console 1",
          "dos: console: printed through *", "CLI: command returned 0"},
         nullptr},
    };
    for (const Case &c : cases) {
        Machine *m = boot_and_run(200, SCRIPT_DISK, c.script);
        SCOPED_TRACE(c.script);
        EXPECT_STREQ(m->fatal_text, c.fatal ? c.fatal : "CLI: S:Startup-Sequence ended; the CLI has no console window");
        int previous = -1;
        for (const std::string &line : c.lines) {
            int at = line_starting(line); // LoadSeg lines end in a size
            EXPECT_GT(at, previous) << "missing or out of order: " << line;
            previous = at;
        }
        EXPECT_EQ(line_starting("dos: LVO"), -1) << "a volume request";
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

TEST(DosCalls, SameVolumeInTwoDrivesResolvesToTheLowerDrive) {
    Machine *m = boot(SCRIPT_DISK, "probe wait\n");
    run_until_dos(m);
    const Hle &h = m->hle;
    rename_volume(data_overlay, "Bolt1");
    reinsert_df1(m);
    ASSERT_STREQ(h.drive_volumes[1], "Bolt1") << m->fatal_text;
    EXPECT_EQ(call_dos(m, 174, put_string(m, "bolt1:")), h.handler_ports[0]);
    EXPECT_EQ(call_dos(m, 84, put_string(m, "Bolt1:save"), uint32_t(-2)), 0u) << "save is only on DF1's disk";
    EXPECT_EQ(call_dos(m, 132, 0), 205u);
    amiga_insert(m, 0, -1);
    EXPECT_EQ(call_dos(m, 174, put_string(m, "bolt1:")), h.handler_ports[1]);
    EXPECT_NE(call_dos(m, 84, put_string(m, "Bolt1:save"), uint32_t(-2)), 0u);
    EXPECT_FALSE(m->fatal) << m->fatal_text;
}

TEST(DosCalls, VolumeRequestRetriedAfterTheDiskIsInserted) {
    // EasyRequestArgs waits for the host's flag, then answers Retry.
    constexpr uint32_t FLAG = REQUESTER - 2;
    Machine *m = boot(SCRIPT_DISK, "probe open Bolt2:data/lines\n");
    mem_write16(m, FLAG, 0);
    mem_write32(m, REQUESTER, 0x4A780000 | FLAG); // tst.w FLAG.w
    mem_write32(m, REQUESTER + 4, 0x67FA7001);    // beq.s back to the tst; moveq #1,d0
    mem_write16(m, REQUESTER + 8, 0x4E75);        // rts
    amiga_insert(m, 1, -1);
    const std::string request = "dos: LVO -30 asks for volume \"Bolt2\" through EasyRequestArgs";
    for (int i = 0; i < 200 && !m->fatal && !logged_line(request); i++) amiga_run_frame(m);
    ASSERT_TRUE(logged_line(request)) << m->fatal_text << dump_log();
    run(m, 5);
    EXPECT_EQ(line_starting("dos: console: open"), -1) << "the Open returned before the answer";
    amiga_insert(m, 1, 1);
    mem_write16(m, FLAG, 1);
    run(m, 200);
    EXPECT_STREQ(m->fatal_text, "CLI: S:Startup-Sequence ended; the CLI has no console window");
    EXPECT_TRUE(logged_line("dos: console: open: 5 bytes \"ab|cd\"")) << dump_log();
    EXPECT_TRUE(logged_line("CLI: command returned 0"));
    EXPECT_EQ(std::count(log_lines.begin(), log_lines.end(), request), 1);
}

TEST(DosStops, MisusesStopTheMachine) {
    struct Case {
        const char *script;
        void (*host)(Machine *); // once dos has booted
        const char *fatal;
    } cases[] = {
        {"probe wait\n", nullptr, "CLI: S:Startup-Sequence ended; the CLI has no console window"},
        {"probe files\n", nullptr, "dos: more than 15 files open"},
        {"probe foreign\n", nullptr, "dos: 0x004000 is not a FileHandle this runtime opened"},
        {"probe pastend\n", nullptr, "dos: writing past the end of a file is not implemented (11 bytes at 590 of 600)"},
        {"probe fgetsend\n", nullptr, "dos FGets: the buffer at 0x1FFFFE, 4 bytes, runs outside memory"},
        // Entries the boot ran, entered again by a command.
        {"probe reinit\n", nullptr,
         "dos.library's resident init (0xF0F41C) entered again: dos has booted, and its init runs once per boot"},
        {"probe bootreturn\n", nullptr, "the boot block's return (0xF0F400) reached again after dos had booted"},
        {"probe overlaynode\n", nullptr, "dos: reading the Initial CLI's console handle as a file"},
        {"probe wait\n",
         [](Machine *m) {
             for (const char *name : {"Vol3", "Vol4", "Vol5", "Vol6", "Vol7", "Vol8", "Vol9"}) {
                 EXPECT_FALSE(m->fatal) << "before " << name;
                 rename_volume(data_overlay, name);
                 reinsert_df1(m);
             }
         },
         "dos: more than 8 volumes"},
        {"probe wait\n",
         [](Machine *m) {
             data_overlay[3] = 2;
             reinsert_df1(m);
         },
         "dos: DF1 holds a DOS\\2 volume; only DOS\\0 (OFS) and DOS\\1 (FFS) are implemented"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        Machine *m = boot(SCRIPT_DISK, c.script);
        if (c.host) {
            run_until_dos(m);
            c.host(m);
        }
        run(m, 200);
        EXPECT_STREQ(m->fatal_text, c.fatal);
        if (HasFailure()) {
            ADD_FAILURE() << "the log:\n" << dump_log();
            break;
        }
    }
}
