// hle_disk.cpp - trackdisk.device: block access to the four drives straight out of the disk images,
// every request finished within the call that issues it, and the load log of distinct reads.
#include <cstring>

#include "game.h"
#include "hle.h"

namespace {

constexpr uint32_t IOTD_COUNT = 48;
constexpr uint32_t CYLINDER_BYTES = 11264, LAST_CYLINDER = 79;
constexpr uint32_t LOAD_LOG = sizeof(Machine::loads) / sizeof(LoadRecord);
constexpr uint8_t TDERR_NotSpecified = 20, TDERR_WriteProt = 28, TDERR_DiskChanged = 29;
constexpr uint16_t TD_CHANGENUM = 13, TD_CHANGESTATE = 14, TD_ADDCHANGEINT = 20;
constexpr uint16_t EXTENDED = 0x8000;

struct Request {
    uint32_t address;
    int drive;
    uint16_t command; // as the request holds it, bit 15 included
    uint32_t length, data, offset;
};

void set_error(Machine *m, const Request &r, uint8_t error) { hle_w8(m, r.address + IO_ERROR, error); }
void set_actual(Machine *m, const Request &r, uint32_t actual) { hle_w32(m, r.address + IO_ACTUAL, actual); }

DiskRole &role_of(Machine *m, const Request &r) { return m->roles[m->drive_role[r.drive]]; }

// Any byte range inside the image is served.
bool in_range(Machine *m, const Request &r) {
    if (r.offset <= AMIGA_DISK_SIZE && AMIGA_DISK_SIZE - r.offset >= r.length) return true;
    set_error(m, r, TDERR_NotSpecified);
    return false;
}

LoadRecord load_record(int drive, uint32_t offset, uint32_t length, uint32_t destination) {
    LoadRecord record{};
    record.bytes[0] = uint8_t(drive);
    std::memcpy(record.bytes + 4, &offset, 4);
    std::memcpy(record.bytes + 8, &length, 4);
    std::memcpy(record.bytes + 12, &destination, 4);
    return record;
}

void record_load(Machine *m, const Request &r) {
    LoadRecord record = load_record(r.drive, r.offset, r.length, r.data);
    for (uint32_t i = 0; i < m->load_count; i++)
        if (!std::memcmp(&m->loads[i], &record, sizeof record)) return;
    if (m->load_count < LOAD_LOG)
        m->loads[m->load_count++] = record;
    else
        amiga_log_once(m, 0xD1000000, "load log full; later loads are not recorded");
}

// ---- The commands. Each sets io_Error and io_Actual as it needs.

void cmd_read(Machine *m, const Request &r) {
    const DiskRole &role = role_of(m, r);
    if (!role.data) {
        set_error(m, r, TDERR_NotSpecified);
        return;
    }
    if (!in_range(m, r)) return;
    record_load(m, r);
    m->load_reads++;
    m->disk_access++;
    mem_dma_load(m, r.data, role.data + r.offset, r.length);
    uint32_t cylinder = r.offset / CYLINDER_BYTES; // an empty read at the very end is still cylinder 79
    m->floppy.cylinder[r.drive] = uint8_t(cylinder < LAST_CYLINDER ? cylinder : LAST_CYLINDER);
    amiga_logf(m, "load %d: DF%d=%s ADF 0x%06X +0x%05X -> RAM 0x%06X", int(m->load_reads), r.drive,
               game_def.disks[m->drive_role[r.drive]].id, r.offset, r.length, r.data & 0xFFFFFF);
    set_actual(m, r, r.length);
}

// CMD_WRITE and TD_FORMAT: the bytes come through the CPU's read path, as a DMA would see them.
void cmd_write(Machine *m, const Request &r) {
    DiskRole &role = role_of(m, r);
    if (!role.overlay) {
        set_error(m, r, TDERR_WriteProt);
        return;
    }
    if (!in_range(m, r)) return;
    for (uint32_t i = 0; i < r.length; i++) role.overlay[r.offset + i] = mem_read8(m, r.data + i);
    role.dirty = 1;
    m->disk_access++;
    set_actual(m, r, r.length);
}

void cmd_update(Machine *m, const Request &r) {
    DiskRole &role = role_of(m, r);
    if (role.overlay) role.dirty = 1;
}

void cmd_nothing(Machine *, const Request &) {}

void cmd_motor(Machine *m, const Request &r) {
    set_actual(m, r, m->hle.td_motor);
    m->hle.td_motor = r.length != 0;
}

void cmd_change_num(Machine *m, const Request &r) { set_actual(m, r, m->hle.td_changes[r.drive]); }

void cmd_prot_status(Machine *m, const Request &r) { set_actual(m, r, role_of(m, r).overlay ? 0 : 1); }

void cmd_drive_type(Machine *m, const Request &r) { set_actual(m, r, 1); } // DRIVE3_5

void cmd_num_tracks(Machine *m, const Request &r) { set_actual(m, r, 160); }

void cmd_change_int(Machine *m, const Request &r) {
    amiga_log_once(m, 0xD0000000 | r.command, "TD_%sCHANGEINT stored but never fired",
                   (r.command & ~EXTENDED) == TD_ADDCHANGEINT ? "ADD" : "REM");
}

using Command = void (*)(Machine *, const Request &);
constexpr Command td_commands[] = {
    nullptr,         // 0 CMD_INVALID
    nullptr,         // 1 CMD_RESET
    cmd_read,        // 2 CMD_READ
    cmd_write,       // 3 CMD_WRITE
    cmd_update,      // 4 CMD_UPDATE
    cmd_nothing,     // 5 CMD_CLEAR
    nullptr,         // 6 CMD_STOP
    nullptr,         // 7 CMD_START
    nullptr,         // 8 CMD_FLUSH
    cmd_motor,       // 9 TD_MOTOR
    cmd_nothing,     // 10 TD_SEEK
    cmd_write,       // 11 TD_FORMAT
    nullptr,         // 12 TD_REMOVE
    cmd_change_num,  // 13 TD_CHANGENUM
    cmd_nothing,     // 14 TD_CHANGESTATE: 0, a disk is present
    cmd_prot_status, // 15 TD_PROTSTATUS
    nullptr,         // 16 TD_RAWREAD
    nullptr,         // 17 TD_RAWWRITE
    cmd_drive_type,  // 18 TD_GETDRIVETYPE
    cmd_num_tracks,  // 19 TD_GETNUMTRACKS
    cmd_change_int,  // 20 TD_ADDCHANGEINT
    cmd_change_int,  // 21 TD_REMCHANGEINT
};

} // namespace

int hle_td_io(Machine *m, uint32_t request) {
    Request r{};
    r.address = request;
    r.command = hle_r16(m, request + IO_COMMAND);
    r.length = hle_r32(m, request + IO_LENGTH);
    r.data = hle_r32(m, request + IO_DATA);
    r.offset = hle_r32(m, request + IO_OFFSET);
    uint32_t unit = hle_r32(m, request + IO_UNIT);
    r.drive = -1;
    for (int d = 0; d < 4; d++)
        if (HLE_TD_UNITS[d] == unit) r.drive = d;
    if (r.drive < 0) {
        amiga_fatal(m, "trackdisk: IORequest 0x%06X names unit 0x%06X, which is not a drive", request & 0xFFFFFF,
                    unit);
        return -1;
    }
    set_error(m, r, 0);
    set_actual(m, r, 0);

    uint16_t plain = r.command & ~EXTENDED;
    if (m->drive_role[r.drive] < 0) {
        if (plain == TD_CHANGENUM)
            cmd_change_num(m, r);
        else if (plain == TD_CHANGESTATE)
            set_actual(m, r, 1); // no disk
        else
            set_error(m, r, TDERR_DiskChanged);
        return 1;
    }
    if ((r.command & EXTENDED) && hle_r32(m, request + IOTD_COUNT) < m->hle.td_changes[r.drive]) {
        set_error(m, r, TDERR_DiskChanged);
        return 1;
    }
    Command command = plain < sizeof td_commands / sizeof *td_commands ? td_commands[plain] : nullptr;
    if (!command) {
        amiga_fatal(m, "trackdisk command %u (0x%04X) is not implemented", plain, r.command);
        return -1;
    }
    command(m, r);
    return m->fatal ? -1 : 1;
}

// BeginIO and AbortIO; Open, Close and Expunge are exec's.
int hle_td_call(Machine *m, uint32_t offset) {
    Cpu &c = m->cpu;
    if (offset == 36) { // AbortIO: nothing is ever pending
        c.d[0] = 0;
        return 0;
    }
    if (offset != 30) return -1;
    uint32_t request = c.a[1];
    if (hle_td_io(m, request) < 0) return 0;
    if (hle_r8(m, request + IO_FLAGS) & IOF_QUICK) return 0; // quick: neither replied nor retyped
    hle_w8(m, request + LN_TYPE, NT_REPLYMSG);
    if (uint32_t port = hle_r32(m, request + MN_REPLYPORT)) hle_put_msg(m, port, request);
    return 0;
}
