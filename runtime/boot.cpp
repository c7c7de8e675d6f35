// boot.cpp - boot, reset and the drives: the host's disk images attached as roles, drives filled
// and emptied with the disk-change signals, DF0's boot block read and started the way the boot
// strap starts it, its return into the dos initialisation, and the reset that boots again.
#include <cstring>

#include "game.h"
#include "hle.h"

namespace {

constexpr int ROLES = 8, DRIVES = 4, HACKS = 16;
constexpr uint32_t BOOT_BLOCK = 0x001558, BOOT_CODE = 0x001564;
constexpr uint32_t BOOT_BLOCK_BYTES = 1024, BOOT_FREE_BYTES = 1160;
constexpr uint32_t CMD_READ = 2;
constexpr uint32_t DMACON = 0x096, BPLCON3 = 0x106, BPLCON4 = 0x10C;
constexpr uint16_t DMAF_RASTER = 0x0100;

// tdu_Counter in a drive's trackdisk unit mirrors the drive's change count.
constexpr uint32_t TDU_COUNTER = 60;

// The CIAs as the boot strap leaves them; only the time-of-day counters differ between the start
// of the boot block and its return. Only CIA-A's timer B and serial port and CIA-B's alarm may
// interrupt: a boot block polling timer A or the disk index sees every event itself, because no
// system server reads the ICR before it.
void set_cias(Machine *m, uint32_t tod_a, uint32_t tod_b) {
    Cia a{};
    a.pra = 0xC0;
    a.ddra = 0x03;
    a.ta_latch = a.ta = 0xFFFF;
    a.tb_latch = a.tb = 0x02CB;
    a.crb = 0x08; // one-shot
    a.tod = tod_a;
    a.sdr = 0x3E;
    a.icr_mask = CIA_ICR_TB | CIA_ICR_SP;
    m->cia_a = a;

    Cia b{};
    b.pra = b.prb = 0xFF;
    b.ddra = 0xC0;
    b.ddrb = 0xFF;
    b.ta_latch = b.ta = b.tb_latch = b.tb = 0xFFFF;
    b.crb = 0x80; // TOD writes set the alarm
    b.tod = tod_b;
    b.icr_status = CIA_ICR_FLAG;
    b.icr_mask = CIA_ICR_ALARM;
    m->cia_b = b;
}

// Every member a save state holds; the drives empty.
void clear_saved_sections(Machine *m) {
    auto *record = reinterpret_cast<uint8_t *>(m);
    for (const StateField &f : state_fields) std::memset(record + f.offset, 0, f.size);
    for (int8_t &role : m->drive_role) role = -1;
}

} // namespace

const uint8_t *amiga_attach(Machine *m, int role, const uint8_t *image, uint8_t *overlay) {
    if (role < 0 || role >= ROLES) {
        amiga_fatal(m, "role %d: the runtime holds %d roles", role, ROLES);
        return nullptr;
    }
    DiskRole &r = m->roles[role];
    r.data = overlay ? overlay : image;
    r.overlay = overlay;
    r.image = image;
    r.dirty = 0;
    return r.data;
}

void amiga_insert(Machine *m, int drive, int role) {
    const GameDef &g = game_def;
    if (drive < 0 || drive >= DRIVES || uint32_t(drive) >= g.drive_count) {
        amiga_fatal(m, "DF%d: the machine has %d drives", drive, int(g.drive_count));
        return;
    }
    if (role < -1 || (role >= 0 && (uint32_t(role) >= g.disk_count || !m->roles[role].data))) {
        amiga_fatal(m, "DF%d: role %d has no image", drive, role);
        return;
    }
    m->drive_role[drive] = int8_t(role);
    // Before the first boot a disk is simply there; afterwards every change is one the system sees.
    m->floppy.changed[drive] = m->booted || role < 0;
    if (m->booted) hle_w32(m, HLE_TD_UNITS[drive] + TDU_COUNTER, ++m->hle.td_changes[drive]);
    if (m->hle.dos_running) hle_dos_mount(m);
    if (m->booted && role >= 0) hle_con_disk_inserted(m); // a waiting requester looks again
}

int amiga_boot(Machine *m) {
    int df0 = m->drive_role[0];
    mem_mark_all(m); // a new run: nothing is as the rewind history last saw it
    interp_init(m);
    hle_build(m);

    Paula &p = m->paula;
    p.dmacon = 0x02D0; // DMAEN, COPEN, BLTEN, DSKEN: the picture stays off until the boot block returns
    p.intena = 0x602C; // INTEN, EXTER, VERTB, PORTS, SOFT
    p.intreq = INT_DSKSYNC; // as the boot strap leaves it
    custom_write(m, BPLCON3, 0x0C00, 0);
    custom_write(m, BPLCON4, 0x0011, 0);
    set_cias(m, 100, 107);

    Cpu c{}; // user mode, interrupt mask 0
    c.z = 1;
    c.a[1] = HLE_BOOT_REQUEST;
    c.a[6] = HLE_EXEC_BASE;
    c.a[7] = HLE_BOOT_STACK;
    c.sp_other = HLE_SYS_STACK_UPPER;
    m->cpu = c;

    if (game_def.hack_count > HACKS) {
        amiga_fatal(m, "game_def has %u hacks; the runtime holds %d", game_def.hack_count, HACKS);
        return -1;
    }
    if (df0 < 0 || !m->roles[df0].data) {
        amiga_fatal(m, "DF0 is empty: nothing to boot");
        return -1;
    }
    // The boot block comes in through the boot request like any trackdisk read, and so opens the
    // load log.
    const uint32_t req = HLE_BOOT_REQUEST;
    m->load_count = m->load_reads = 0;
    hle_w16(m, req + IO_COMMAND, CMD_READ);
    hle_w32(m, req + IO_LENGTH, BOOT_BLOCK_BYTES);
    hle_w32(m, req + IO_DATA, BOOT_BLOCK);
    hle_w32(m, req + IO_OFFSET, 0);
    hle_td_io(m, req);

    hle_w32(m, HLE_BOOT_STACK, HLE_BOOT_RETURN); // the boot block's RTS leads to boot_return
    m->cpu.pc = BOOT_CODE;
    m->booted = 1;
    return m->fatal ? -1 : 0;
}

void boot_return(Machine *m) {
    Cpu &c = m->cpu;
    // The boot block returns once, into the dos init it found; after that its memory is free.
    if (m->hle.dos_running) {
        amiga_fatal(m, "the boot block's return (0x%06X) reached again after dos had booted", HLE_BOOT_RETURN);
        return;
    }
    if (c.d[0]) {
        amiga_fatal(m, "bootblock returned d0 = 0x%08X", c.d[0]);
        return;
    }
    hle_free(m, BOOT_BLOCK, BOOT_FREE_BYTES);
    custom_write(m, DMACON, INT_SETCLR | DMAF_RASTER, 0);
    c.pc = c.a[0]; // the initialisation entry the boot block found through FindResident
    c.a[6] = HLE_EXEC_BASE;
    set_cias(m, 122, 62);
}

int amiga_reset(Machine *m) {
    int8_t drives[DRIVES];
    std::memcpy(drives, m->drive_role, sizeof drives);
    uint32_t calls[HLE_LIBS_COUNTED][HLE_LVO_SLOTS];
    std::memcpy(calls, m->hle.lvo_calls, sizeof calls);
    clear_saved_sections(m);
    std::memcpy(m->hle.lvo_calls, calls, sizeof calls);
    // Only the game's drives exist; the others stay empty.
    for (uint32_t d = 0; d < DRIVES && d < game_def.drive_count; d++) amiga_insert(m, int(d), drives[d]);
    return m->fatal ? -1 : amiga_boot(m);
}
