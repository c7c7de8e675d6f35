// hle_dos.cpp - dos.library answered by host code: the library base and its resident tag, the
// volume list with its DosList nodes, path resolution with assigns, locks, files read and written
// in place on the disk images, Examine and Info, the volume request, LoadSeg with overlays,
// RunCommand, the clock, Delay, the drives' handler ports, single-object matching, and the
// Initial CLI that runs S:Startup-Sequence after the boot.
//
// There is no file system task behind any of it: each call works on the images through the
// OFS/FFS reader and answers at once. The Amiga-side objects (FileHandle, FileLock, DosList,
// Process, CLI) are the published structures in Amiga memory; the host tables in the hle block
// say which of them are ours.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "hle.h"
#include "hle_args.h"
#include "hle_hunk.h"
#include "hle_ofs.h"

namespace {

constexpr uint32_t EB = HLE_EXEC_BASE, DOS = HLE_DOS_BASE;
// The RootNode and DosInfo live in the free slow RAM behind the dos base.
constexpr uint32_t ROOT_NODE = 0xC06450, DOS_INFO = 0xC06490, DOS_ID_STRING = 0xC0371A;

// A file slot's unit is a drive number 0 to 3 or one of these three. They lie above DRIVES, so the
// single test unit >= DRIVES in file_image and lvo_examine_fh separates disk files from everything
// else.
constexpr uint8_t UNIT_CON = 0xFD, UNIT_NIL = 0xFE, UNIT_CLI = 0xFF;
constexpr uint8_t NT_PROCESS = 13;
// dos_handle hands out slots 1 to FILE_SLOTS. Slot 0 is the Initial CLI's console handle, filled
// by make_cli, so the files table needs 16 entries. Name buffers are NAME_MAX + 1 bytes to leave
// room for the NUL.
constexpr int DRIVES = 4, NAME_MAX = 255, FILE_SLOTS = 15;

constexpr uint32_t DL_ROOT = 34, RN_TASKARRAY = 0, RN_INFO = 24, DI_DEVINFO = 4;
constexpr uint32_t RT_MATCHTAG = 2, RT_ENDSKIP = 6, RT_VERSION = 11, RT_TYPE = 12, RT_NAME = 14,
                   RT_IDSTRING = 18, RT_INIT = 22, RT_SIZE = 26;
constexpr uint32_t FH_PORT = 4, FH_ARGS = 36, FH_SIZE = 44;
constexpr uint32_t FL_KEY = 4, FL_ACCESS = 8, FL_VOLUME = 16, FL_SIZE = 20;
// The name's BSTR sits in the same allocation, behind the node proper: offset 44, one length byte
// and at most 31 characters end at 76, which is DOL_SIZE.
constexpr uint32_t DOL_TYPE = 4, DOL_TASK = 8, DOL_LOCK = 12, DOL_NAME = 40, DOL_NAME_AT = 44, DOL_SIZE = 76;
constexpr uint32_t DLT_DEVICE = 0, DLT_DIRECTORY = 1, DLT_VOLUME = 2;
constexpr uint32_t TC_SPLOWER = 58, TC_SPUPPER = 62;
constexpr uint32_t PR_MSGPORT = 92, PR_STACKSIZE = 132, PR_TASKNUM = 140, PR_RESULT2 = 148,
                   PR_CURRENTDIR = 152, PR_CIS = 156, PR_COS = 160, PR_CLI = 172, PR_WINDOWPTR = 184,
                   PR_HOMEDIR = 188, PR_ARGUMENTS = 204, PR_SIZE = 228;
// The command name's BSTR follows the CLI structure in one block: offset 64 plus a length byte and
// 63 characters makes CLI_SIZE, 128.
constexpr uint32_t CLI_RETURNCODE = 12, CLI_COMMANDNAME = 16, CLI_STANDARDINPUT = 28, CLI_CURRENTINPUT = 32,
                   CLI_CURRENTOUTPUT = 48, CLI_DEFAULTSTACK = 52, CLI_STANDARDOUTPUT = 56, CLI_MODULE = 60,
                   CLI_NAME_BUFFER = 64, CLI_SIZE = 128;
constexpr uint32_t FIB_DISKKEY = 0, FIB_DIRENTRYTYPE = 4, FIB_FILENAME = 8, FIB_PROTECTION = 116,
                   FIB_ENTRYTYPE = 120, FIB_SIZE = 124, FIB_NUMBLOCKS = 128, FIB_DATE = 132,
                   FIB_COMMENT = 144, FIB_BYTES = 260;
constexpr uint32_t ID_UNITNUMBER = 4, ID_DISKSTATE = 8, ID_NUMBLOCKS = 12, ID_NUMBLOCKSUSED = 16,
                   ID_BYTESPERBLOCK = 20, ID_DISKTYPE = 24, ID_VOLUMENODE = 28, ID_INUSE = 32;
constexpr uint32_t DP_PORT = 4, DP_TYPE = 8, DP_RES1 = 12, DP_RES2 = 16, DP_ARG1 = 20;
// AP_BUF follows the FileInfoBlock embedded in the anchor: 20 + 260 = 280.
constexpr uint32_t AP_BASE = 0, AP_LAST = 4, AP_STRLEN = 18, AP_INFO = 20, AP_BUF = 280;
constexpr uint32_t AN_LOCK = 8, AN_INFO = 12, ACHAIN_SIZE = 276;
constexpr uint32_t ACTION_INHIBIT = 31;

constexpr int32_t MODE_READWRITE = 1004, MODE_OLDFILE = 1005, MODE_NEWFILE = 1006;
constexpr int32_t SHARED_LOCK = -2;
constexpr uint32_t ERROR_NO_FREE_STORE = 103, ERROR_OBJECT_NOT_FOUND = 205, ERROR_ACTION_NOT_KNOWN = 209,
                   ERROR_OBJECT_WRONG_TYPE = 212,
                   ERROR_DISK_WRITE_PROTECTED = 214, ERROR_DEVICE_NOT_MOUNTED = 218, ERROR_SEEK_ERROR = 219,
                   ERROR_NO_MORE_ENTRIES = 232;
// The clock counts 50 ticks a second: 50 * 60 = 3000 a minute, and 3000 * 1440 = 4320000 a day.
constexpr uint32_t TICKS_PER_DAY = 4320000, TICKS_PER_MINUTE = 3000;
constexpr uint32_t LOG_FOREIGN_HUNK_TABLE = 0xF1000000; // log-once key

// The assigns the boot makes, each a directory in DF0's root (empty: the root itself).
struct SystemAssign {
    const char *name, *directory;
};
constexpr SystemAssign dos_system_assigns[] = {
    {"SYS", ""}, {"C", "c"}, {"S", "s"}, {"L", "l"}, {"LIBS", "libs"}, {"DEVS", "devs"}, {"FONTS", "fonts"},
};
static_assert(sizeof dos_system_assigns / sizeof *dos_system_assigns <= Hle::DOS_ASSIGNS,
              "the boot's assigns fit the assign table");

// The volume request's block: EasyStruct, argument array, IDCMP flags, saved A2/A3, the texts.
constexpr uint32_t REQ_BYTES = 140, REQ_ARGS = 20, REQ_IDCMP = 24, REQ_A2 = 28, REQ_A3 = 32,
                   REQ_NAME = 36, REQ_TITLE = 68, REQ_TEXT = 84, REQ_GADGETS = 121;
constexpr uint32_t INTUITION_EASY_REQUEST = 588, IDCMP_DISKINSERTED = 0x8000;

Cpu &cpu(Machine *m) { return m->cpu; }
// A BPTR is an address divided by four, so the address must be a multiple of 4 or its low bits are
// lost: 0xC06490 becomes 0x301924, and baddr turns it back.
uint32_t bptr(uint32_t address) { return address >> 2; }
// The mask keeps the result within the 24-bit address space, whatever the top bits of the pointer
// hold.
uint32_t baddr(uint32_t pointer) { return (pointer << 2) & 0xFFFFFF; }

// Folds the ASCII letters a to z and leaves other bytes alone, so accented Latin-1 letters compare
// exactly.
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
bool same_ascii(const char *a, const char *b) {
    for (; *a && *b; a++, b++)
        if (upper(*a) != upper(*b)) return false;
    // The loop stops at the first NUL of either string. They are equal only if both end there, so
    // "DF" does not match "DF0".
    return *a == *b;
}

bool starts_ascii(const char *text, const char *prefix) {
    // A text shorter than the prefix needs no length test: its NUL differs from the prefix's next
    // character and ends the loop with false.
    for (; *prefix; text++, prefix++)
        if (upper(*text) != upper(*prefix)) return false;
    return true;
}

// Cuts a text that is too long to size - 1 characters and terminates it.
void copy_text(char *dest, size_t size, const char *src) { std::snprintf(dest, size, "%s", src); }

// ---- The current process, IoErr and names.

// ThisTask when it is a Process (the Initial CLI), else 0: before the CLI exists there is none.
uint32_t process(Machine *m) {
    uint32_t task = hle_r32(m, EB + EB_THISTASK);
    // The node type tells a Process from a plain Task. The pr_ fields lie behind the Task
    // structure, so touching them on a plain Task would hit memory that is not part of it.
    return hle_r8(m, task + LN_TYPE) == NT_PROCESS ? task : 0;
}
// Without a process each field reads as 0, which the callers take as "not set": no current
// directory, no home directory, no output handle.
uint32_t process_field(Machine *m, uint32_t offset) {
    uint32_t pr = process(m);
    return pr ? hle_r32(m, pr + offset) : 0;
}
void set_process_field(Machine *m, uint32_t offset, uint32_t value) {
    // Without a process the value is dropped, so code that runs during the boot can report errors
    // through set_ioerr before the CLI exists.
    if (uint32_t pr = process(m)) hle_w32(m, pr + offset, value);
}
void set_ioerr(Machine *m, uint32_t code) { set_process_field(m, PR_RESULT2, code); }

// A name argument from Amiga memory; false after the fatal stop for a name too long.
bool read_name(Machine *m, uint32_t address, char name[NAME_MAX + 1]) {
    // Looks at up to 256 bytes, that is 255 characters and the NUL. If the last of them is not the
    // NUL, the name is too long and the buffer is left without a terminator, so a caller must not
    // use it after false.
    for (int i = 0; i <= NAME_MAX; i++)
        if (!(name[i] = char(hle_r8(m, address + uint32_t(i))))) return true;
    amiga_fatal(m, "dos: a name longer than %u characters", unsigned(NAME_MAX));
    return false;
}

// A BSTR is a length byte followed by the characters, without a NUL. A text over max is cut, so
// the caller must have max + 1 bytes at the address.
void write_bstr(Machine *m, uint32_t address, const char *text, uint32_t max) {
    uint32_t n = uint32_t(std::strlen(text));
    if (n > max) n = max;
    hle_w8(m, address, n);
    for (uint32_t i = 0; i < n; i++) hle_w8(m, address + 1 + i, uint8_t(text[i]));
}

// ---- Drives and volumes.

const uint8_t *drive_data(Machine *m, int drive) {
    // A negative role marks an empty drive. Otherwise the role indexes the table that owns the
    // image.
    int role = m->drive_role[drive];
    return role >= 0 ? m->roles[role].data : nullptr;
}

// The image of a drive that holds one, with its disk-changed flag cleared as a head step would.
const uint8_t *touch_drive(Machine *m, int drive) {
    const uint8_t *data = drive_data(m, drive);
    if (data) m->floppy.changed[drive] = 0;
    return data;
}

// Makes a DosList node and pushes it at the head of the DosInfo list, so the newest node comes
// first. Devices pass their handler port as task and assigns their lock; volumes pass neither.
// Gives the node's plain address, or 0 without memory.
uint32_t dos_node(Machine *m, uint32_t type, const char *name, uint32_t task, uint32_t lock) {
    uint32_t node = hle_alloc(m, DOL_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!node) return 0;
    hle_w32(m, node + DOL_TYPE, type);
    hle_w32(m, node + DOL_TASK, task);
    hle_w32(m, node + DOL_LOCK, lock);
    write_bstr(m, node + DOL_NAME_AT, name, 31);
    hle_w32(m, node + DOL_NAME, bptr(node + DOL_NAME_AT));
    // The node takes over the old head before the head is moved to it. In the other order the rest
    // of the list would be lost. Both links are BPTRs.
    hle_w32(m, node, hle_r32(m, DOS_INFO + DI_DEVINFO)); // dol_Next
    hle_w32(m, DOS_INFO + DI_DEVINFO, bptr(node));
    return node;
}

// The volumes entry of a name, added with its DosList node when new; -1 after a fatal stop.
int volume_entry(Machine *m, const char *name) {
    Hle &h = m->hle;
    // The comparison is exact here, while dos_resolve looks volumes up without regard to case. Two
    // disks with the same name share one entry and one node.
    for (uint32_t i = 0; i < h.volume_count; i++)
        if (!std::strcmp(h.volumes[i].name, name)) return int(i);
    if (h.volume_count == Hle::DOS_VOLUMES) {
        amiga_fatal(m, "dos: more than %d volumes", int(Hle::DOS_VOLUMES));
        return -1;
    }
    // Nothing here takes an entry out again when its disk leaves. Locks point at the node, and
    // dos_resolve needs the name to tell a known but absent volume from an unknown one.
    Hle::DosVolume &v = h.volumes[h.volume_count];
    copy_text(v.name, sizeof v.name, name);
    v.node = dos_node(m, DLT_VOLUME, name, 0, 0);
    return int(h.volume_count++);
}

// The lowest drive holding the volume name exactly, or -1.
int drive_of_volume(Machine *m, const char *name) {
    // An empty string in drive_volumes means the drive has no usable volume, so it must not take
    // part in the comparison.
    for (int d = 0; d < DRIVES; d++)
        if (m->hle.drive_volumes[d][0] && !std::strcmp(m->hle.drive_volumes[d], name)) return d;
    return -1;
}

// Only notes the wanted name. hle_dos_call raises the requester after the function has returned,
// and callers that want none, such as run_program, clear the note instead.
void request_volume(Machine *m, const char *text) {
    Hle &h = m->hle;
    // A pr_WindowPtr of -1 is a program's way to turn requesters off. When a name is already noted
    // it stays, so the first failure of a call decides what the user is asked for.
    if (process_field(m, PR_WINDOWPTR) == 0xFFFFFFFFu || h.requested_volume[0]) return;
    // The callers may pass a whole path, so the text is cut to the 31 characters that the
    // requester's name field can hold.
    std::snprintf(h.requested_volume, sizeof h.requested_volume, "%.31s", text);
}

// The drive of a lock (through its volume); -1 after the fatal stop.
int lock_drive(Machine *m, uint32_t lock) {
    // A lock carries its volume's node, not a drive number. Going from node to name to drive lets
    // a lock follow its disk: after a new mount, a volume moved from DF0 to DF1 is found in DF1.
    uint32_t node = baddr(hle_r32(m, baddr(lock) + FL_VOLUME));
    const Hle &h = m->hle;
    for (uint32_t i = 0; i < h.volume_count; i++)
        if (h.volumes[i].node == node) {
            int d = drive_of_volume(m, h.volumes[i].name);
            if (d >= 0) return d;
            break;
        }
    amiga_fatal(m, "dos: a lock's volume is in no drive");
    return -1;
}

// Builds a FileLock for a block of the volume now in the drive and gives it as a BPTR, or 0 with
// IoErr. The access mode is stored, and DupLock copies it, but it is not compared with other
// locks. The receiver owns the FL_SIZE bytes.
uint32_t dos_lock(Machine *m, int drive, uint32_t block, int32_t access) {
    uint32_t lock = hle_alloc(m, FL_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!lock) {
        set_ioerr(m, ERROR_NO_FREE_STORE);
        return 0;
    }
    hle_w32(m, lock + FL_KEY, block);
    hle_w32(m, lock + FL_ACCESS, uint32_t(access));
    int v = volume_entry(m, m->hle.drive_volumes[drive]);
    // A failed volume_entry is a fatal stop, so the lock then keeps a zero volume field and is
    // still returned.
    if (v >= 0) hle_w32(m, lock + FL_VOLUME, bptr(m->hle.volumes[v].node));
    return bptr(lock);
}

// ---- Path resolution.

int dos_resolve(Machine *m, const char *path, int *drive_out, uint32_t *block_out) {
    // Works in two stages: the part before the colon picks a drive and a starting block, then the
    // rest is walked from there one component at a time. Gives 0 and fills both outputs, or gives
    // -1 and leaves them untouched. Apart from fatal stops, a failure sets IoErr.
    Hle &h = m->hle;
    const char *colon = std::strchr(path, ':');
    const char *rest = path;
    // DF0's root is the start when nothing below picks another, as for a relative path while there
    // is no process or its current directory is the null lock.
    int drive = 0;
    uint32_t block = OFS_ROOT;
    // The device buffer holds 31 characters and a NUL. A longer prefix is refused before the
    // memcpy and asks for no volume.
    if (colon && colon - path > 31) {
        set_ioerr(m, ERROR_OBJECT_NOT_FOUND);
        return -1;
    }
    uint32_t current = process_field(m, PR_CURRENTDIR);
    if (!colon) {
        if (current) {
            if ((drive = lock_drive(m, current)) < 0) return -1;
            block = hle_r32(m, baddr(current) + FL_KEY);
        }
    } else {
        char device[32];
        std::memcpy(device, path, size_t(colon - path));
        device[colon - path] = 0;
        rest = colon + 1;
        uint32_t home = process_field(m, PR_HOMEDIR);
        int found = 0;
        // A path that starts with the colon means the root of the current volume: the drive comes
        // from the current lock while the block stays OFS_ROOT. With the lock on SYS:c, ":s" is
        // the directory s in the root.
        if (!device[0]) {
            if (current && (drive = lock_drive(m, current)) < 0) return -1;
            found = 1;
        } else if (home && same_ascii(device, "PROGDIR")) {
            // PROGDIR: is recognised only while the process has a home directory. Without one the
            // name goes on to the assigns and volumes like any other.
            if ((drive = lock_drive(m, home)) < 0) return -1;
            block = hle_r32(m, baddr(home) + FL_KEY);
            found = 1;
        } else if (upper(device[0]) == 'D' && upper(device[1]) == 'F' && device[2] >= '0' && device[2] <= '3' && !device[3]) {
            drive = device[2] - '0';
            // The drive exists even when it is empty, so the user is asked for a disk by the
            // drive's name.
            if (!h.drive_volumes[drive][0]) {
                request_volume(m, device);
                set_ioerr(m, ERROR_DEVICE_NOT_MOUNTED);
                return -1;
            }
            found = 1;
        }
        // Order matters: PROGDIR and the drive names come first, then the assigns, then the
        // volumes, and the first match wins. A volume called "C" is therefore hidden by the C:
        // assign.
        for (uint32_t i = 0; !found && i < h.assign_count; i++)
            if (same_ascii(device, h.assigns[i].name)) {
                drive = h.assigns[i].drive;
                block = h.assigns[i].block;
                found = 1;
            }
        for (uint32_t i = 0; !found && i < h.volume_count; i++)
            if (same_ascii(device, h.volumes[i].name)) {
                // A known volume that is in no drive is asked for by its recorded spelling, not
                // the one typed, so that the requester shows the disk's real name.
                drive = drive_of_volume(m, h.volumes[i].name);
                if (drive < 0) {
                    request_volume(m, h.volumes[i].name);
                    set_ioerr(m, ERROR_DEVICE_NOT_MOUNTED);
                    return -1;
                }
                found = 1;
            }
        if (!found) {
            request_volume(m, device);
            set_ioerr(m, ERROR_DEVICE_NOT_MOUNTED);
            return -1;
        }
    }
    // The drive is checked here for all roads at once, because an assign or the default start
    // names a drive without asking whether it still holds a disk.
    const uint8_t *image = touch_drive(m, drive);
    if (!image || !h.drive_volumes[drive][0]) {
        request_volume(m, path);
        set_ioerr(m, ERROR_DEVICE_NOT_MOUNTED);
        return -1;
    }
    // A slash at the start of a component means the parent, and one slash after a component is its
    // separator. From the root, "c//s" enters c, skips the first slash, goes back up at the second
    // and then enters s.
    while (*rest) {
        if (*rest == '/') {
            OfsEntry e;
            // The root has no parent, so a slash there breaks out with text left over, which the
            // test after the loop reports as not found.
            if (hle_ofs_entry(image, block, &e) || !e.parent) break;
            block = e.parent;
            rest++;
            continue;
        }
        const char *end = std::strchr(rest, '/');
        size_t n = end ? size_t(end - rest) : std::strlen(rest);
        // No entry can have a longer name, and the component buffer holds 31 characters and a NUL.
        if (n > 31) break;
        char component[32];
        std::memcpy(component, rest, n);
        component[n] = 0;
        block = hle_ofs_lookup(image, block, component);
        if (block == OFS_NONE) break;
        rest += n;
        // Skipping a single separator makes "c/" name the directory c itself and leaves a second
        // slash for the parent rule.
        if (*rest == '/') rest++;
    }
    // Each break leaves text in rest, so leftover text means failure. An empty rest from the
    // start, as in "DF0:", succeeds with the starting block.
    if (*rest || block == OFS_NONE) {
        set_ioerr(m, ERROR_OBJECT_NOT_FOUND);
        return -1;
    }
    *drive_out = drive;
    *block_out = block;
    return 0;
}

// ---- Files.

Hle::DosFile *slot_of(Machine *m, uint32_t fh) {
    // fh_Args holds the slot number plus one. A cleared field wraps to 0xFFFFFFFF and fails the
    // range test below. The in_use and fh tests catch a closed handle and a copied structure.
    uint32_t index = hle_r32(m, baddr(fh) + FH_ARGS) - 1;
    if (index < Hle::DOS_FILES && m->hle.files[index].in_use && m->hle.files[index].fh == fh)
        return &m->hle.files[index];
    amiga_fatal(m, "dos: 0x%06X is not a FileHandle this runtime opened", baddr(fh));
    return nullptr;
}

uint32_t dos_handle(Machine *m, uint8_t unit, uint32_t header, uint32_t size) {
    Hle &h = m->hle;
    // The search starts at 1 because slot 0 is kept for the Initial CLI's console. On success the
    // table and the Amiga-side FileHandle refer to each other, and dos_close undoes both.
    int index = 1;
    while (index <= FILE_SLOTS && h.files[index].in_use) index++;
    if (index > FILE_SLOTS) {
        amiga_fatal(m, "dos: more than %d files open", FILE_SLOTS);
        return 0;
    }
    uint32_t fh = hle_alloc(m, FH_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!fh) {
        set_ioerr(m, ERROR_NO_FREE_STORE);
        return 0;
    }
    // The stored value is the slot plus one, the form that slot_of and slot_index take apart.
    hle_w32(m, fh + FH_ARGS, uint32_t(index) + 1);
    h.files[index] = Hle::DosFile{1, unit, 0, header, size, 0, bptr(fh)};
    return bptr(fh);
}

// Opens a file for reading by path (or NIL:); the handle or 0 with IoErr set.
uint32_t dos_open(Machine *m, const char *path, const char *caller) {
    // NIL: is no volume and has to be caught before the path is resolved, or it would end in a
    // request for a disk named NIL.
    if (same_ascii(path, "NIL:")) return dos_handle(m, UNIT_NIL, 0, 0);
    int drive;
    uint32_t block;
    if (dos_resolve(m, path, &drive, &block)) return 0;
    OfsEntry e;
    // Files have negative entry types; the root and directories have positive ones. A path that
    // leads to a directory is refused here.
    if (hle_ofs_entry(drive_data(m, drive), block, &e) || e.type >= 0) {
        set_ioerr(m, ERROR_OBJECT_WRONG_TYPE);
        return 0;
    }
    uint32_t fh = dos_handle(m, uint8_t(drive), block, e.size);
    if (fh) amiga_logf(m, "dos: %s(\"%s\") DF%d %u bytes", caller, path, drive, e.size);
    return fh;
}

void dos_close(Machine *m, uint32_t fh) {
    // Close(0) is allowed, which also lets hle_dos_cli_return pass its redirection handles
    // unchecked.
    if (!fh) return;
    Hle::DosFile *f = slot_of(m, fh);
    // Each Open("*") returns the handle of slot 0 itself, so closing one of them must leave it
    // open for the CLI and for the next program.
    if (!f || f == &m->hle.files[0]) return;
    if (f->unit == UNIT_CON) hle_con_close(m);
    f->in_use = 0;
    hle_free(m, baddr(fh), FH_SIZE);
}

// The drive image still holding a file, or null after the fatal stop naming the verb.
const uint8_t *file_image(Machine *m, const Hle::DosFile &f, const char *verb) {
    // The calls serve NIL: and the consoles before they come here, but not every road does (a
    // LoadSeg of an overlay node reads through whatever handle it is given).
    if (f.unit >= DRIVES) {
        const char *handle = f.unit == UNIT_CLI ? "the Initial CLI's console handle"
                             : f.unit == UNIT_CON ? "a CON: window's handle" : "a NIL: handle";
        amiga_fatal(m, "dos: %s %s as a file", verb, handle);
        return nullptr;
    }
    const uint8_t *data = touch_drive(m, f.unit);
    if (!data) amiga_fatal(m, "dos: %s a file whose disk has left DF%d", verb, int(f.unit));
    return data;
}

// The host bytes of an Amiga buffer wholly in RAM, or null after the fatal stop.
uint8_t *ram_buffer(Machine *m, uint32_t address, uint32_t length) {
    // The whole span must be RAM because the callers move bytes with host copies through the
    // pointer instead of going byte by byte through the bus.
    if (uint8_t *first = mem_ram_span(m, address, length)) return first;
    amiga_fatal(m, "dos: a buffer of %u bytes at 0x%06X is not wholly in RAM", length, address);
    return nullptr;
}

bool on_console(const Hle::DosFile &f) { return f.unit == UNIT_CLI || f.unit == UNIT_CON; }

// Reads from a file slot; the bytes read, or -1 (as a count: nothing) after a fatal stop.
int32_t file_read(Machine *m, Hle::DosFile &f, uint32_t buffer, uint32_t length) {
    if (f.unit == UNIT_CLI) {
        amiga_fatal(m, "dos: reading the console is not implemented");
        return -1;
    }
    if (f.unit == UNIT_NIL) return 0;
    // Only the bytes the file still holds are read: a large length into a small buffer is fine.
    const uint32_t wanted = std::min(length, f.pos < f.size ? f.size - f.pos : 0);
    // With nothing left to read no buffer is checked, so a read at the end of the file gives 0
    // even for a bad address. Example: 100 bytes of file, position 90 and a length of 4096 check
    // and read 10 bytes.
    uint8_t *dest = wanted ? ram_buffer(m, buffer, wanted) : nullptr;
    if (wanted && !dest) return -1;
    const uint8_t *data = file_image(m, f, "reading");
    if (!data) return 0;
    uint32_t n = hle_ofs_read(data, f.header, f.pos, dest, wanted);
    // The position moves by what was really read, which may be less than wanted if the file's
    // blocks end early.
    f.pos += n;
    m->disk_access++;
    return int32_t(n);
}

// What a program writes to the console, in the log: each of its lines (a longer one every 255
// bytes) as a log line of its own after the "dos: console: " mark, so that a line feed of the
// program's cannot start a line that looks like the host's.
void log_console(Machine *m, const uint8_t *bytes, uint32_t length) {
    char line[255];
    uint32_t n = 0;
    for (uint32_t i = 0; i < length; i++) {
        // A full line is sent before the next byte is stored. If byte 256 is the newline, the 255
        // bytes go out once and the newline adds no empty line. Two newlines in a row do log an
        // empty one.
        if (bytes[i] == '\n' || n == sizeof line) {
            amiga_log_guest(m, "dos: console: ", line, n);
            n = 0;
        }
        if (bytes[i] != '\n') line[n++] = char(bytes[i]);
    }
    // Text without a final newline is logged at once, so a prompt or a partial line shows up as a
    // line of its own.
    if (n) amiga_log_guest(m, "dos: console: ", line, n);
}

// Writes to a file or NIL:; the consoles go through write_call.
int32_t file_write(Machine *m, Hle::DosFile &f, uint32_t buffer, uint32_t length) {
    if (f.unit == UNIT_NIL) return int32_t(length);
    const uint8_t *data = file_image(m, f, "writing");
    if (!data) return 0;
    DiskRole &role = m->roles[m->drive_role[f.unit]];
    // Writes go into the disk's overlay. A disk without one behaves like a write-protected floppy:
    // the caller gets -1 and IoErr, not a stop.
    if (!role.overlay) {
        set_ioerr(m, ERROR_DISK_WRITE_PROTECTED);
        return -1;
    }
    // Files are changed in place and cannot grow. The subtraction relies on the position not
    // passing the size, which Seek and the reads keep to. With size 100 and position 90, 10 bytes
    // fit and 11 stop the machine.
    if (f.size - f.pos < length) {
        amiga_fatal(m, "dos: writing past the end of a file is not implemented (%u bytes at %u of %u)", length, f.pos, f.size);
        return 0;
    }
    const uint8_t *source = ram_buffer(m, buffer, length);
    if (!source) return 0;
    // A short count means the block chain holds less than the header's size claims, so the image
    // is inconsistent and the machine stops.
    if (hle_ofs_write(role.overlay, f.header, f.pos, source, length) != length) {
        amiga_fatal(m, "dos: the data blocks of the file at block %u end before its size", f.header);
        return 0;
    }
    amiga_logf(m, "dos: Write DF%d block %u: %u bytes at %u", int(f.unit), f.header, length, f.pos);
    m->disk_access++;
    f.pos += length;
    // Marks the disk as changed only after the complete write.
    role.dirty = 1;
    return int32_t(length);
}

// A write to a console, by `call`, with `done` of its bytes written before: the whole buffer must
// lie in RAM, it goes to the log line by line, and the CON: window draws a scan line's share of
// the bytes at a time. Gives the bytes done now, `length` once all are (or after a fatal stop).
uint32_t console_write(Machine *m, const Hle::DosFile &f, const char *call, uint32_t buffer, uint32_t length,
                       uint32_t done) {
    // The check and the log belong to the first step. A resumed call comes in with done above 0
    // and must not log the same text a second time.
    if (!done) {
        if (!hle_check_ram(m, call, "the buffer", buffer, length)) return length;
        log_console(m, mem_ram(m, buffer), length);
    }
    // The Initial CLI's handle has no window to draw in, so its text is finished as soon as it is
    // logged.
    if (f.unit != UNIT_CON) return length;
    return done + hle_con_write(m, buffer + done, length - done);
}

// A write by `call` through `f`, `done` bytes of it written before the call parked. On a console
// with bytes left it pushes `keep`, then the bytes done, and parks: the dispatcher's 1. Otherwise
// 0, with the count written, or -1, in `written`.
int write_call(Machine *m, const char *call, Hle::DosFile &f, uint32_t buffer, uint32_t length, uint32_t done,
               std::initializer_list<uint32_t> keep, int32_t &written) {
    // Preset for the consoles, where a finished write counts as complete. For files and NIL: the
    // result of file_write replaces it.
    written = int32_t(length);
    if (!on_console(f)) {
        written = file_write(m, f, buffer, length);
        return 0;
    }
    done = console_write(m, f, call, buffer, length, done);
    if (done == length || m->fatal) return 0;
    // The resumed call has to pop in the reverse order: first the bytes done, then the values of
    // keep from last to first. A change to keep must be matched by the pops in the caller.
    for (uint32_t value : keep) hle_push32(m, value);
    hle_push32(m, done);
    return hle_resume_later(m);
}

// Up to `length` bytes of a file from its position, which does not move; 0 at its end (or after a
// fatal stop).
uint32_t file_peek(Machine *m, const Hle::DosFile &f, uint8_t *bytes, uint32_t length) {
    // Leaves the position alone so that FGets can look for the line's end first and then take just
    // the bytes up to it.
    if (f.unit == UNIT_NIL) return 0;
    const uint8_t *data = file_image(m, f, "reading");
    return data ? hle_ofs_read(data, f.header, f.pos, bytes, length) : 0;
}

// One byte of a file, or -1 at its end (or after a fatal stop).
int32_t file_getc(Machine *m, Hle::DosFile &f) {
    uint8_t byte;
    if (file_peek(m, f, &byte, 1) != 1) return -1;
    // Advances only after a byte was delivered, so calls at the end of the file stay there and
    // keep giving -1.
    f.pos++;
    return byte;
}

// ---- Examine and Info.

void dos_examine(Machine *m, int drive, uint32_t block, uint32_t fib) {
    OfsEntry e;
    const uint8_t *data = touch_drive(m, drive);
    // Callers get here with a block from a lock, a handle or a resolved path, so a block that is
    // not a header means the disk under it changed. That is a stop and not an IoErr.
    if (!data || hle_ofs_entry(data, block, &e)) {
        amiga_fatal(m, "dos: Examine of block %u, which is not a header", block);
        return;
    }
    // The whole FileInfoBlock is cleared first, so fields not set below read as zero and nothing
    // of an earlier Examine shows through.
    for (uint32_t i = 0; i < FIB_BYTES; i += 4) hle_w32(m, fib + i, 0);
    hle_w32(m, fib + FIB_DISKKEY, block);
    // The type is stored in both type fields, as programs read either one.
    hle_w32(m, fib + FIB_DIRENTRYTYPE, uint32_t(e.type));
    hle_w32(m, fib + FIB_ENTRYTYPE, uint32_t(e.type));
    hle_string(m, fib + FIB_FILENAME, e.name);
    hle_w32(m, fib + FIB_PROTECTION, e.protection);
    hle_w32(m, fib + FIB_SIZE, e.size);
    hle_w32(m, fib + FIB_NUMBLOCKS, e.blocks);
    hle_w32(m, fib + FIB_DATE, e.days);
    hle_w32(m, fib + FIB_DATE + 4, e.minutes);
    hle_w32(m, fib + FIB_DATE + 8, e.ticks);
    hle_string(m, fib + FIB_COMMENT, e.comment);
}

// The drive and block a lock names; the null lock is DF0's root. False after a fatal stop.
bool lock_place(Machine *m, uint32_t lock, int *drive, uint32_t *block) {
    // Callers turn every lock argument into a place here, so the null lock means the same to
    // Examine and Info. The disk's presence in the drive is established by lock_drive for a real
    // lock, but not for the null lock; callers test the image.
    if (!lock) {
        *drive = 0;
        *block = OFS_ROOT;
        return true;
    }
    *drive = lock_drive(m, lock);
    *block = hle_r32(m, baddr(lock) + FL_KEY);
    return *drive >= 0;
}

// ---- The hunk loader's reader over a files slot.

uint32_t dos_hunk_read(Machine *m, void *user, uint8_t *buffer, uint32_t count) {
    // The loader hands back the user pointer it was given, which points at a slot number in the
    // caller's frame. The reader is therefore valid only while that caller runs.
    Hle::DosFile &f = m->hle.files[*static_cast<const int *>(user)];
    if (f.unit == UNIT_NIL) return 0;
    const uint8_t *data = file_image(m, f, "reading");
    if (!data) return 0;
    uint32_t n = hle_ofs_read(data, f.header, f.pos, buffer, count);
    f.pos += n;
    m->disk_access++;
    return n;
}

// Does no checking of its own: the handle must come straight from dos_open or have passed slot_of.
int slot_index(Machine *m, uint32_t fh) { return int(hle_r32(m, baddr(fh) + FH_ARGS) - 1); }

// Opens the file, lets the hunk loader build the segment list and decides who keeps the file.
// Gives the segment list, or 0 with IoErr.
uint32_t dos_loadseg(Machine *m, const char *path) {
    uint32_t fh = dos_open(m, path, "LoadSeg");
    if (!fh) return 0;
    int index = slot_index(m, fh);
    HunkReader reader{dos_hunk_read, &index};
    uint32_t error = 0;
    HunkOverlay overlay{};
    uint32_t seglist = hle_hunk_load(m, reader, fh, &error, &overlay);
    // A plain program needs its file no longer. An overlaid one goes on reading nodes from it, so
    // its handle stays open and passes to the overlay record below.
    if (!seglist || !overlay.table) {
        dos_close(m, fh);
        // The loader's error is stored after the close, so that the close cannot replace it.
        if (!seglist) set_ioerr(m, error);
        return seglist;
    }
    // A zero seglist marks a free record. The record keeps the addresses and sizes of both tables
    // because dos_unloadseg must free them with the same sizes.
    for (Hle::DosOverlay &o : m->hle.overlays)
        if (!o.seglist) {
            o = Hle::DosOverlay{seglist, overlay.table, overlay.table_size, overlay.hunks, overlay.hunks_size, fh};
            return seglist;
        }
    amiga_fatal(m, "dos: more than %d overlaid programs loaded", int(Hle::DOS_OVERLAYS));
    return 0;
}

void dos_unloadseg(Machine *m, uint32_t seglist) {
    if (!seglist) return;
    hle_hunk_unload(m, seglist);
    // An overlaid program also owns its two tables and its open file. Resetting the record
    // afterwards makes it free for the next load.
    for (Hle::DosOverlay &o : m->hle.overlays)
        if (o.seglist == seglist) {
            hle_free(m, o.table, o.table_size);
            hle_free(m, o.hunks, o.hunks_size);
            dos_close(m, o.fh);
            o = Hle::DosOverlay{};
        }
}

// ---- The function table. Each returns 0 (done), 1 (suspended) or -1 (not implemented).

void set_d0(Machine *m, uint32_t v) { cpu(m).d[0] = v; }

// The files slot of a handle argument, null for 0 (ignored) or after the fatal stop.
Hle::DosFile *handle_arg(Machine *m, uint32_t fh) { return fh ? slot_of(m, fh) : nullptr; }

// The special names are tested before the modes: CON: and "*" accept all three modes, while for
// other names MODE_NEWFILE ends in a stop.
int lvo_open(Machine *m) {
    char name[NAME_MAX + 1];
    if (!read_name(m, cpu(m).d[1], name)) return 0;
    int32_t mode = int32_t(cpu(m).d[2]);
    bool known_mode = mode == MODE_NEWFILE || mode == MODE_READWRITE || mode == MODE_OLDFILE;
    // A CON: window is opened in any of the modes; MODE_NEWFILE is the usual one for it.
    if (starts_ascii(name, "CON:") && known_mode) {
        // A window that cannot be opened gives 0 and takes up no file slot.
        set_d0(m, hle_con_open(m, name) ? dos_handle(m, UNIT_CON, 0, 0) : 0);
        return 0;
    }
    // "*" is the console in any mode, and MODE_NEWFILE is the usual one for a program that opens
    // it to print: no file is written.
    if (!std::strcmp(name, "*") && known_mode) {
        // No new handle is made: each opener of "*" shares the CLI's own, which is why dos_close
        // leaves slot 0 alone.
        set_d0(m, m->hle.files[0].fh);
        return 0;
    }
    if (mode == MODE_NEWFILE) {
        amiga_fatal(m, "dos: writing files is not implemented (Open(\"%s\", MODE_NEWFILE))", name);
        return 0;
    }
    if (mode != MODE_READWRITE && mode != MODE_OLDFILE) {
        amiga_fatal(m, "dos: Open(\"%s\") in mode %d is not implemented", name, mode);
        return 0;
    }
    // MODE_READWRITE and MODE_OLDFILE end up the same: the file must exist, and whether it can be
    // written is settled at the first Write.
    set_d0(m, dos_open(m, name, "Open"));
    return 0;
}

// Input, Output, IoErr, GetArgStr and GetProgramDir: a field of the current process.
template <uint32_t field> int lvo_process_field(Machine *m) {
    set_d0(m, process_field(m, field));
    return 0;
}

int lvo_close(Machine *m) {
    dos_close(m, cpu(m).d[1]);
    set_d0(m, 0xFFFFFFFFu);
    return 0;
}

int lvo_read(Machine *m) {
    const Cpu &c = cpu(m);
    Hle::DosFile *f = handle_arg(m, c.d[1]);
    // A null handle leaves D0 as it was, as in the other calls that take a handle through
    // handle_arg and return early.
    if (!f) return 0;
    if (f->unit == UNIT_CON) { // no typed line yet: the caller waits at the console's entry
        // A negative count means there is no input yet. The call then parks by moving the PC to
        // the console's waiting entry, with D1 to D3 unchanged.
        int32_t n = hle_con_read(m, c.d[2], c.d[3]);
        if (n >= 0) set_d0(m, uint32_t(n));
        if (n >= 0 || m->fatal) return 0;
        cpu(m).pc = HLE_CON_PARK;
        return 1;
    }
    int32_t n = file_read(m, *f, c.d[2], c.d[3]);
    // A negative count here follows a fatal stop, so D0 is not set.
    if (n >= 0) set_d0(m, uint32_t(n));
    return 0;
}

int lvo_write(Machine *m) {
    // On a resumed call the bytes done lie on top of the program's stack. They must be popped
    // before anything else, or a later RTS would take the count for its return address.
    const uint32_t done = hle_resumed(m) ? hle_pop32(m) : 0;
    const Cpu &c = cpu(m);
    Hle::DosFile *f = handle_arg(m, c.d[1]);
    int32_t written;
    if (!f) return 0;
    if (const int parked = write_call(m, "dos Write", *f, c.d[2], c.d[3], done, {}, written)) return parked;
    set_d0(m, uint32_t(written));
    return 0;
}

int lvo_seek(Machine *m) {
    const Cpu &c = cpu(m);
    Hle::DosFile *f = handle_arg(m, c.d[1]);
    if (!f) return 0;
    if (on_console(*f)) {
        amiga_fatal(m, "dos: Seek on the console is not implemented");
        return 0;
    }
    int32_t mode = int32_t(c.d[3]);
    // Mode -1 counts from the start, 0 from the position and 1 from the end. Any other mode gives
    // an origin of -1, which the test below refuses.
    int64_t origin = mode == -1 ? 0 : mode == 0 ? int64_t(f->pos) : mode == 1 ? int64_t(f->size) : -1;
    // 64-bit arithmetic keeps a negative offset from wrapping. At position 40, an offset of -50
    // gives -10 and a seek error; the position stays 40.
    int64_t target = origin + int32_t(c.d[2]);
    if (origin < 0 || target < 0 || target > int64_t(f->size)) {
        set_ioerr(m, ERROR_SEEK_ERROR);
        set_d0(m, 0xFFFFFFFFu);
        return 0;
    }
    // Seek returns the position before the move, so D0 has to be set before pos changes.
    set_d0(m, f->pos);
    f->pos = uint32_t(target);
    return 0;
}

int lvo_lock(Machine *m) {
    char name[NAME_MAX + 1];
    if (!read_name(m, cpu(m).d[1], name)) return 0;
    int drive;
    uint32_t block;
    // The resolver has set IoErr when it fails, and D0 is then 0. The lock remembers the access
    // mode from D2 as it was given.
    set_d0(m, dos_resolve(m, name, &drive, &block) ? 0 : dos_lock(m, drive, block, int32_t(cpu(m).d[2])));
    return 0;
}

int lvo_unlock(Machine *m) {
    // The lock is one block of FL_SIZE bytes with no host table behind it, so freeing it is all
    // there is to do. UnLock(0) does nothing.
    if (cpu(m).d[1]) hle_free(m, baddr(cpu(m).d[1]), FL_SIZE);
    return 0;
}

int lvo_dup_lock(Machine *m) {
    uint32_t lock = cpu(m).d[1];
    int drive;
    uint32_t block;
    // A copy of the null lock is the null lock again. Without this case lock_place would turn it
    // into a real lock on DF0's root.
    if (!lock) set_d0(m, 0);
    else if (lock_place(m, lock, &drive, &block))
        set_d0(m, dos_lock(m, drive, block, int32_t(hle_r32(m, baddr(lock) + FL_ACCESS))));
    return 0;
}

int lvo_examine(Machine *m) {
    int drive;
    uint32_t block;
    if (!lock_place(m, cpu(m).d[1], &drive, &block)) return 0;
    dos_examine(m, drive, block, cpu(m).d[2]);
    set_d0(m, 0xFFFFFFFFu);
    return 0;
}

int lvo_info(Machine *m) {
    int drive;
    uint32_t block;
    if (!lock_place(m, cpu(m).d[1], &drive, &block)) return 0;
    const uint8_t *data = touch_drive(m, drive);
    uint32_t total, used, bytes;
    // The bitmap supplies the number of used blocks, so a volume whose bitmap is not valid cannot
    // be answered.
    if (!data || hle_ofs_info(data, &total, &used, &bytes)) {
        amiga_fatal(m, "dos: Info of DF%d, %s, is not implemented", drive, data ? "whose bitmap is not valid" : "which is empty");
        return 0;
    }
    int v = volume_entry(m, m->hle.drive_volumes[drive]);
    if (v < 0) return 0;
    uint32_t id = cpu(m).d[2];
    for (uint32_t i = 0; i < 36; i += 4) hle_w32(m, id + i, 0);
    hle_w32(m, id + ID_UNITNUMBER, uint32_t(drive));
    // The state follows file_write: a disk with an overlay takes writes and is reported as 82,
    // validated; one without is 80, write-protected.
    hle_w32(m, id + ID_DISKSTATE, m->roles[m->drive_role[drive]].overlay ? 82 : 80);
    hle_w32(m, id + ID_NUMBLOCKS, 1758);
    hle_w32(m, id + ID_NUMBLOCKSUSED, used);
    hle_w32(m, id + ID_BYTESPERBLOCK, bytes);
    // The disk's first four bytes become one big-endian longword: an FFS disk, "DOS" and a byte of
    // 1, gives 0x444F5301.
    hle_w32(m, id + ID_DISKTYPE, uint32_t(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3]);
    hle_w32(m, id + ID_VOLUMENODE, bptr(m->hle.volumes[v].node));
    hle_w32(m, id + ID_INUSE, 1);
    set_d0(m, 0xFFFFFFFFu);
    return 0;
}

int lvo_current_dir(Machine *m) {
    // The old lock goes back to the caller, who owns it from then on, and the new one is stored
    // unchecked. A 0 stored here makes relative paths start at DF0's root.
    set_d0(m, process_field(m, PR_CURRENTDIR));
    set_process_field(m, PR_CURRENTDIR, cpu(m).d[1]);
    return 0;
}

int lvo_load_seg(Machine *m) {
    const Cpu &c = cpu(m);
    // D1 tells the two uses apart. A name loads a program; with D1 at 0 the call loads an overlay
    // node, with the hunk table in D2 and the open file in D3.
    if (c.d[1]) {
        char name[NAME_MAX + 1];
        if (read_name(m, c.d[1], name)) set_d0(m, dos_loadseg(m, name));
        return 0;
    }
    if (!c.d[3]) return 0;
    uint32_t fh = c.d[3];
    if (!slot_of(m, fh)) return 0;
    // The table arrives as a BPTR and the overlay records keep plain addresses, so it is converted
    // before the comparison.
    uint32_t hunks = baddr(c.d[2]);
    const Hle::DosOverlay *entry = nullptr;
    for (const Hle::DosOverlay &o : m->hle.overlays)
        if (o.seglist && o.hunks == hunks) entry = &o;
    // Only a table this runtime loaded has a known size to load a node into.
    if (!entry) {
        amiga_log_once(m, LOG_FOREIGN_HUNK_TABLE,
                       "dos: LoadSeg of an overlay node into the hunk table 0x%06X, which no overlaid program owns; "
                       "IoErr %u", hunks, ERROR_OBJECT_WRONG_TYPE);
        set_ioerr(m, ERROR_OBJECT_WRONG_TYPE);
        set_d0(m, 0);
        return 0;
    }
    // The node is read from the file's current position, and the handle stays open because it
    // belongs to the overlay record, which needs it for later nodes.
    int index = slot_index(m, fh);
    HunkReader reader{dos_hunk_read, &index};
    uint32_t error = 0;
    uint32_t seglist = hle_hunk_node(m, reader, entry->hunks, entry->hunks_size, &error);
    if (!seglist) set_ioerr(m, error);
    set_d0(m, seglist);
    return 0;
}

int lvo_unload_seg(Machine *m) {
    dos_unloadseg(m, cpu(m).d[1]);
    set_d0(m, 0xFFFFFFFFu);
    return 0;
}

int lvo_device_proc(Machine *m) {
    char name[NAME_MAX + 1];
    if (!read_name(m, cpu(m).d[1], name)) return 0;
    const char *colon = std::strchr(name, ':');
    if (!colon) {
        amiga_fatal(m, "dos: DeviceProc(\"%s\") without a device name is not implemented", name);
        return 0;
    }
    char device[NAME_MAX + 1];
    std::memcpy(device, name, size_t(colon - name));
    device[colon - name] = 0;
    // Assigns are tested first, ahead of the drive names and of the volume road below, so an
    // assign's name stops the machine before dos_resolve could give a port for it.
    for (uint32_t i = 0; i < m->hle.assign_count; i++)
        if (same_ascii(device, m->hle.assigns[i].name)) {
            amiga_fatal(m, "dos: DeviceProc(\"%s:\") of an assign is not implemented", device);
            return 0;
        }
    // A drive's handler exists whether or not a disk is in, so the drive names are answered
    // without dos_resolve, which would fail and ask for a volume on an empty drive.
    for (int d = 0; d < DRIVES; d++) {
        char drive_name[4] = {'D', 'F', char('0' + d), 0};
        if (same_ascii(device, drive_name)) {
            set_d0(m, m->hle.handler_ports[d]);
            return 0;
        }
    }
    int drive;
    uint32_t block;
    // Volume names go through the resolver to find their drive. An absent volume gives 0 and
    // leaves a volume request behind.
    set_d0(m, dos_resolve(m, name, &drive, &block) ? 0 : m->hle.handler_ports[drive]);
    return 0;
}

// One video frame counts as one tick of 1/50 second. The base is the boot volume's date, and the
// frames since the boot are added to it.
uint64_t system_ticks(const Machine *m) { return m->hle.clock_base + (m->frame_count - m->hle.clock_frame); }

int lvo_date_stamp(Machine *m) {
    uint64_t t = system_ticks(m);
    uint32_t ds = cpu(m).d[1];
    hle_w32(m, ds, uint32_t(t / TICKS_PER_DAY));
    // Minutes within the day. For t = 8820050 the stamp is 8820050 / 4320000 = 2 days, 2940 % 1440
    // = 60 minutes and 8820050 % 3000 = 50 ticks.
    hle_w32(m, ds + 4, uint32_t(t / TICKS_PER_MINUTE % 1440));
    hle_w32(m, ds + 8, uint32_t(t % TICKS_PER_MINUTE));
    set_d0(m, ds);
    return 0;
}

int lvo_delay(Machine *m) {
    int32_t frames = int32_t(cpu(m).d[1]);
    // A count of zero or less returns at once without giving up the CPU.
    if (frames < 1) return 0;
    m->hle.delay_until = m->frame_count + uint32_t(frames);
    // The caller is parked at the delay entry until the frame count reaches delay_until. The 1
    // tells the dispatcher that the call has not finished.
    cpu(m).pc = HLE_DELAY;
    return 1;
}

int lvo_is_interactive(Machine *m) {
    uint32_t fh = cpu(m).d[1];
    Hle::DosFile *f = handle_arg(m, fh);
    // NIL:, disk files and a null handle are answered with 0.
    set_d0(m, f && on_console(*f) ? 0xFFFFFFFFu : 0);
    return 0;
}

// The buffered calls refuse the console; true when the handle is a usable non-console file.
Hle::DosFile *buffered_file(Machine *m, const char *function) {
    // Null covers three cases, a zero handle, a handle that is not ours and a console, so the
    // callers return without looking further.
    Hle::DosFile *f = handle_arg(m, cpu(m).d[1]);
    if (f && on_console(*f)) {
        amiga_fatal(m, "dos: %s on the console is not implemented", function);
        return nullptr;
    }
    return f;
}

int lvo_fgetc(Machine *m) {
    // Bytes come back as 0 to 255 and the end of the file as 0xFFFFFFFF, so a byte of 0xFF stays
    // distinct from the end.
    if (Hle::DosFile *f = buffered_file(m, "FGetC")) set_d0(m, uint32_t(file_getc(m, *f)));
    return 0;
}

// A byte or string written from host memory goes through a scratch buffer in Amiga memory.
int32_t write_host(Machine *m, uint32_t fh, const char *text, uint32_t length) {
    // The writers take Amiga addresses, hence the copy. One byte more than the length is asked
    // for, so the size is not zero for an empty text, and the free below must pass the same size.
    uint32_t buffer = hle_alloc(m, length + 1, MEMF_PUBLIC, 0);
    if (!buffer) {
        set_ioerr(m, ERROR_NO_FREE_STORE);
        return -1;
    }
    for (uint32_t i = 0; i < length; i++) hle_w8(m, buffer + i, uint8_t(text[i]));
    Hle::DosFile *f = handle_arg(m, fh);
    int32_t n = 0;
    if (f && on_console(*f)) n = int32_t(console_write(m, *f, "dos FPutC", buffer, length, 0)); // one byte: one step
    else if (f) n = file_write(m, *f, buffer, length);
    hle_free(m, buffer, length + 1);
    return n;
}

int lvo_fputc(Machine *m) {
    char byte = char(cpu(m).d[2]);
    // Success returns the whole of D2 as it came in, not just the byte written.
    set_d0(m, write_host(m, cpu(m).d[1], &byte, 1) == -1 ? 0xFFFFFFFFu : cpu(m).d[2]);
    return 0;
}

// The consoles and NIL: keep no position, so for them only D2 comes back.
int lvo_unget_c(Machine *m) {
    Hle::DosFile *f = handle_arg(m, cpu(m).d[1]);
    if (!f) return 0;
    // Ungetting is a step back in the file: the next read delivers the byte stored there, not the
    // character in D2. At position 0 there is nothing to step back over.
    if (f->pos) f->pos--;
    set_d0(m, cpu(m).d[2]);
    return 0;
}

int lvo_fwrite(Machine *m) {
    const uint32_t done = hle_resumed(m) ? hle_pop32(m) : 0;
    const Cpu &c = cpu(m);
    Hle::DosFile *f = handle_arg(m, c.d[1]);
    int32_t written = 0;
    if (f)
        if (const int parked = write_call(m, "dos FWrite", *f, c.d[2], c.d[3] * c.d[4], done, {}, written)) return parked;
    set_d0(m, written == -1 ? 0 : c.d[4]);
    return 0;
}

int lvo_fgets(Machine *m) {
    Hle::DosFile *f = buffered_file(m, "FGets");
    if (!f) return 0;
    // A piece of the file at a time, up to the line's end: the line goes into the buffer, which
    // must lie in RAM as far as it is filled, as machine time.
    uint32_t buffer = cpu(m).d[2], size = cpu(m).d[3], stored = 0;
    // One byte of the buffer is kept for the NUL, so a size of 10 takes at most 9 characters.
    // Sizes 0 and 1 skip the loop, which also keeps size - 1 from wrapping.
    for (bool line_end = false; !line_end && size > 1 && stored < size - 1;) {
        uint8_t piece[256];
        const uint32_t n = file_peek(m, *f, piece, std::min<uint32_t>(sizeof piece, size - 1 - stored));
        const uint8_t *end = static_cast<const uint8_t *>(std::memchr(piece, '\n', n));
        // The newline belongs to the line and is taken with it. Without one in this piece, the
        // whole piece is taken and the loop goes on.
        const uint32_t taken = end ? uint32_t(end - piece) + 1 : n;
        // Nothing taken means the end of the file. The range checked covers what is stored, this
        // piece and the NUL: with 256 bytes stored and 10 more, 267 bytes from the buffer's start.
        if (!taken || !hle_check_ram(m, "dos FGets", "the buffer", buffer, uint64_t(stored) + taken + 1)) break;
        std::memcpy(mem_ram_span(m, buffer + stored, taken), piece, taken);
        hle_charge(m, taken);
        // The position moves only past the bytes copied, so what lies behind the newline stays for
        // the next call.
        f->pos += taken, stored += taken;
        line_end = end != nullptr;
    }
    if (m->fatal) return 0;
    // A size of 0 leaves no room even for the NUL, so nothing is written then.
    if (size) hle_w8(m, buffer + stored, 0);
    // A line with at least one byte gives the buffer's address. Nothing stored, as at the end of
    // the file, gives 0.
    set_d0(m, stored ? buffer : 0);
    return 0;
}

// FPuts and PutStr: the string's length is measured once and pushed below the bytes done while
// the call is parked.
int put_string(Machine *m, const char *call, uint32_t fh, uint32_t text, uint32_t failed) {
    uint32_t done = 0, length;
    if (hle_resumed(m)) {
        // Popped in the reverse of write_call's order: the bytes done were pushed last. The length
        // comes from the stack so that a string changed while the call was parked keeps its first
        // measure.
        done = hle_pop32(m);
        length = hle_pop32(m);
    } else {
        length = hle_string_length(m, call, text);
        if (m->fatal) return 0;
    }
    Hle::DosFile *f = handle_arg(m, fh);
    int32_t written = 0;
    if (f)
        if (const int parked = write_call(m, call, *f, text, length, done, {length}, written)) return parked;
    set_d0(m, written == -1 ? failed : 0);
    return 0;
}

int lvo_fputs(Machine *m) { return put_string(m, "dos FPuts", cpu(m).d[1], cpu(m).d[2], 0xFFFFFFFFu); }

// Nothing is held back by the write calls in host buffers, so there is nothing to flush and the
// answer is success.
int lvo_flush(Machine *m) {
    set_d0(m, 0xFFFFFFFFu);
    return 0;
}

int lvo_examine_fh(Machine *m) {
    Hle::DosFile *f = handle_arg(m, cpu(m).d[1]);
    if (!f) return 0;
    if (f->unit >= DRIVES) { // the handlers of NIL: and the consoles have nothing to examine
        set_ioerr(m, ERROR_ACTION_NOT_KNOWN);
        set_d0(m, 0);
        return 0;
    }
    dos_examine(m, f->unit, f->header, cpu(m).d[2]);
    set_d0(m, 0xFFFFFFFFu);
    return 0;
}

// RunCommand's saved block above the new stack: D2-D7, A2-A7, then four task fields.
constexpr uint32_t RUN_SAVED = 64, RUN_TASK_FIELDS = 48;
// The order of the fields must match the values array in lvo_run_command. The saved block is 12
// registers of 4 bytes, 48 in all, then these four longwords, making RUN_SAVED's 64.
constexpr uint32_t run_task_fields[4] = {TC_SPLOWER, TC_SPUPPER, PR_STACKSIZE, PR_ARGUMENTS};

int lvo_run_command(Machine *m) {
    Cpu &c = cpu(m);
    // The stack size is rounded up to a multiple of 4 to keep the top longword-aligned: 4001
    // becomes 4004.
    uint32_t size = (c.d[2] + 3) & ~3u, seglist = c.d[1];
    uint32_t stack = hle_alloc(m, size + RUN_SAVED, MEMF_PUBLIC, 0);
    if (!stack) {
        set_ioerr(m, ERROR_NO_FREE_STORE);
        set_d0(m, 0xFFFFFFFFu);
        return 0;
    }
    // The saved block lies directly above the new stack's top, in the same allocation.
    // hle_dos_run_done finds it again as stack + size.
    uint32_t saved = stack + size, task = hle_r32(m, EB + EB_THISTASK);
    for (int i = 0; i < 6; i++) {
        // The program may change any register, while the caller of a library function expects
        // D2-D7 and A2-A6 back. A7 is saved too, because the program runs on the new stack.
        hle_w32(m, saved + 4 * uint32_t(i), c.d[2 + i]);
        hle_w32(m, saved + 24 + 4 * uint32_t(i), c.a[2 + i]);
    }
    const uint32_t values[4] = {stack, stack + size, size, c.d[3]};
    for (int i = 0; i < 4; i++) {
        // Each field is saved before its new value goes in. The stack bounds must describe the new
        // stack while the program runs, or stack checks would look at the caller's.
        hle_w32(m, saved + RUN_TASK_FIELDS + 4 * uint32_t(i), hle_r32(m, task + run_task_fields[i]));
        hle_w32(m, task + run_task_fields[i], values[i]);
    }
    hle_w32(m, saved - 4, size);
    Hle::Frame f = hle_frame(m, HLE_FRAME_RUN);
    // The frame carries the only record of the block's address and size, and hle_dos_run_done
    // depends on both.
    f.arg = stack;
    f.bit = size;
    uint32_t args = c.d[3], length = c.d[4];
    c.a[7] = saved - 4;
    // A segment starts with the link to the next one, so the code begins 4 bytes in. The arguments
    // were copied to locals before, because the registers are loaded for the program below.
    hle_call(m, f, baddr(seglist) + 4);
    c.d[0] = length;
    c.d[1] = c.a[0] = args;
    c.d[2] = size;
    c.a[3] = baddr(seglist);
    c.a[4] = saved - 4;
    // The call counts as suspended while the program runs. Its return value is put into D0 and D1
    // by hle_dos_run_done, not by hle_dos_call.
    return 1;
}

int lvo_check_signal(Machine *m) {
    uint32_t task = hle_r32(m, EB + EB_THISTASK), received = hle_r32(m, task + TC_SIGRECVD);
    uint32_t got = received & cpu(m).d[1];
    // Only the signals asked for are taken. With 0x3000 received and a mask of 0x1000 the answer
    // is 0x1000, and 0x2000 stays pending.
    hle_w32(m, task + TC_SIGRECVD, received & ~got);
    set_d0(m, got);
    return 0;
}

int lvo_match_first(Machine *m) {
    char pattern[NAME_MAX + 1];
    if (!read_name(m, cpu(m).d[1], pattern)) return 0;
    // A name with a pattern character cannot be matched as a single object and stops here.
    // Anything left is a plain path for the resolver.
    if (std::strpbrk(pattern, "#?*[]()|~%")) {
        amiga_fatal(m, "dos: MatchFirst(\"%s\"): wildcards are not implemented", pattern);
        return 0;
    }
    uint32_t anchor = cpu(m).d[2];
    int drive;
    uint32_t block;
    if (dos_resolve(m, pattern, &drive, &block)) {
        // MatchFirst reports its error code as the result, so the IoErr left by dos_resolve goes
        // into D0.
        set_d0(m, process_field(m, PR_RESULT2));
        return 0;
    }
    uint32_t chain = hle_alloc(m, ACHAIN_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!chain) {
        set_d0(m, ERROR_NO_FREE_STORE);
        return 0;
    }
    OfsEntry e;
    // The chain holds a lock on the directory containing the object, since programs change to it
    // to reach the name found. The root has no parent and stands for itself.
    uint32_t parent = hle_ofs_entry(drive_data(m, drive), block, &e) == 0 && e.parent ? e.parent : block;
    hle_w32(m, chain + AN_LOCK, dos_lock(m, drive, parent, SHARED_LOCK));
    dos_examine(m, drive, block, chain + AN_INFO);
    hle_w32(m, anchor + AP_BASE, chain);
    hle_w32(m, anchor + AP_LAST, chain);
    // The object is described twice, in the chain and in the anchor, because programs read the
    // anchor's copy.
    dos_examine(m, drive, block, anchor + AP_INFO);
    uint32_t room = hle_r16(m, anchor + AP_STRLEN);
    // The field is a signed word: 0 means no path buffer, and 0x8000 and up would be negative, so
    // both are skipped.
    if (room && room < 0x8000) {
        uint32_t n = 0;
        // Leaves room for the NUL: a length of 5 and the path "c/dir" store "c/di" and the
        // terminator.
        for (; n + 1 < room && pattern[n]; n++) hle_w8(m, anchor + AP_BUF + n, uint8_t(pattern[n]));
        hle_w8(m, anchor + AP_BUF + n, 0);
    }
    set_d0(m, 0);
    return 0;
}

int lvo_match_next(Machine *m) {
    // MatchFirst has already given the one object a plain path can name, so the search is over at
    // the first call.
    set_ioerr(m, ERROR_NO_MORE_ENTRIES);
    set_d0(m, ERROR_NO_MORE_ENTRIES);
    return 0;
}

int lvo_match_end(Machine *m) {
    uint32_t anchor = cpu(m).d[1], chain = hle_r32(m, anchor + AP_BASE);
    // After a failed MatchFirst the anchor may hold no chain. The fields are zeroed below, so a
    // second MatchEnd frees nothing twice.
    if (chain) {
        if (uint32_t lock = hle_r32(m, chain + AN_LOCK)) hle_free(m, baddr(lock), FL_SIZE);
        hle_free(m, chain, ACHAIN_SIZE);
    }
    hle_w32(m, anchor + AP_BASE, 0);
    hle_w32(m, anchor + AP_LAST, 0);
    return 0;
}

int lvo_read_args(Machine *m) {
    const Cpu &c = cpu(m);
    uint32_t code = 0;
    uint32_t result = hle_args_read(m, c.d[1], c.d[2], c.d[3], process_field(m, PR_ARGUMENTS), ~0u, &code);
    // The code goes to IoErr only on failure, so a successful call leaves the earlier IoErr in
    // place.
    if (!result) set_ioerr(m, code);
    set_d0(m, result);
    return 0;
}

int lvo_free_args(Machine *m) {
    hle_args_free(m, cpu(m).d[1]);
    return 0;
}

int lvo_write_chars(Machine *m) {
    const uint32_t done = hle_resumed(m) ? hle_pop32(m) : 0;
    const Cpu &c = cpu(m);
    int32_t written;
    if (Hle::DosFile *f = handle_arg(m, process_field(m, PR_COS)))
        if (const int parked = write_call(m, "dos WriteChars", *f, c.d[1], c.d[2], done, {}, written)) return parked;
    // The count asked for is returned whatever the write gave, even without an output handle.
    set_d0(m, c.d[2]);
    return 0;
}

int lvo_put_str(Machine *m) { return put_string(m, "dos PutStr", process_field(m, PR_COS), cpu(m).d[1], 0); }

// The text is measured first, so that it is written whole however long it is.
// On a console the text's buffer and length are pushed below the bytes done while it is parked.
int lvo_vprintf(Machine *m) {
    uint32_t done = 0, buffer, length;
    if (hle_resumed(m)) {
        done = hle_pop32(m);
        buffer = hle_pop32(m);
        length = hle_pop32(m);
    } else {
        const uint32_t format = cpu(m).d[1], args = cpu(m).d[2]; // a null argument array is fine
        HleFmtOut text{};
        // This first pass has no destination and just counts the length. The second one formats
        // the same arguments into a buffer of that length plus the NUL.
        hle_fmt_out(m, format, args, text);
        length = text.length;
        if (m->fatal) return 0;
        text = HleFmtOut{nullptr, length, hle_alloc(m, length + 1, MEMF_PUBLIC, 0), 0};
        if (!text.address) {
            set_ioerr(m, ERROR_NO_FREE_STORE);
            set_d0(m, 0xFFFFFFFFu);
            return 0;
        }
        hle_fmt_out(m, format, args, text);
        buffer = text.address;
    }
    int32_t written;
    if (Hle::DosFile *f = handle_arg(m, process_field(m, PR_COS)))
        if (const int parked = write_call(m, "dos VPrintf", *f, buffer, length, done, {length, buffer}, written))
            return parked;
    // Reached only when the write is finished: a parked call returns above and keeps the buffer,
    // whose address and length wait on the stack until then.
    hle_free(m, buffer, length + 1);
    set_d0(m, length);
    return 0;
}

// An entry pairs the positive distance below the library base with its function, so LVO -30 is
// listed as 30.
struct DosFunction {
    uint16_t lvo;
    int (*run)(Machine *);
};
constexpr DosFunction dos_functions[] = {
    {30, lvo_open}, {36, lvo_close}, {42, lvo_read},
    {48, lvo_write}, {54, lvo_process_field<PR_CIS>}, {60, lvo_process_field<PR_COS>},
    {66, lvo_seek}, {84, lvo_lock}, {90, lvo_unlock},
    {96, lvo_dup_lock}, {102, lvo_examine}, {114, lvo_info},
    {126, lvo_current_dir}, {132, lvo_process_field<PR_RESULT2>}, {150, lvo_load_seg},
    {156, lvo_unload_seg}, {174, lvo_device_proc}, {192, lvo_date_stamp},
    {198, lvo_delay}, {216, lvo_is_interactive}, {306, lvo_fgetc},
    {312, lvo_fputc}, {318, lvo_unget_c}, {330, lvo_fwrite},
    {336, lvo_fgets}, {342, lvo_fputs}, {360, lvo_flush},
    {390, lvo_examine_fh}, {504, lvo_run_command}, {534, lvo_process_field<PR_ARGUMENTS>},
    {600, lvo_process_field<PR_HOMEDIR>}, {792, lvo_check_signal}, {798, lvo_read_args},
    {858, lvo_free_args}, {822, lvo_match_first}, {828, lvo_match_next},
    {834, lvo_match_end}, {942, lvo_write_chars}, {948, lvo_put_str},
    {954, lvo_vprintf},
};

int dos_call(Machine *m, uint32_t offset) {
    // A linear search, so the table needs no particular order. An offset not in it gives -1, the
    // mark for a function that is not implemented.
    for (const DosFunction &f : dos_functions)
        if (f.lvo == offset) return f.run(m);
    return -1;
}

// Raises the pending volume request through intuition's EasyRequestArgs; the dos call stays
// suspended until hle_dos_request_done.
int raise_request(Machine *m, uint32_t offset) {
    Hle &h = m->hle;
    Cpu &c = cpu(m);
    uint32_t block = hle_alloc(m, REQ_BYTES, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!block) {
        amiga_fatal(m, "dos: no memory for the requester for volume \"%s\"", h.requested_volume);
        return 0;
    }
    hle_w32(m, block, 20); // es_StructSize; es_Flags stays 0
    // The texts share the block with the structures: the title takes 15 bytes from 68, the body 37
    // from 84, ending at 121 where the gadgets start, and those end at 134 of 140. A longer text
    // needs new offsets.
    hle_w32(m, block + 8, hle_string(m, block + REQ_TITLE, "System Request"));
    hle_w32(m, block + 12, hle_string(m, block + REQ_TEXT, "Please insert volume\n%s\nin any drive"));
    hle_w32(m, block + 16, hle_string(m, block + REQ_GADGETS, "Retry|Cancel"));
    hle_w32(m, block + REQ_ARGS, hle_string(m, block + REQ_NAME, h.requested_volume));
    hle_w32(m, block + REQ_IDCMP, IDCMP_DISKINSERTED);
    // A2 and A3 carry arguments to EasyRequestArgs and must be given back to the program, but the
    // frame has no place for them, so they wait in the block.
    hle_w32(m, block + REQ_A2, c.a[2]);
    hle_w32(m, block + REQ_A3, c.a[3]);
    amiga_logf(m, "dos: LVO -%u asks for volume \"%s\" through EasyRequestArgs", offset, h.requested_volume);
    // Cleared before the requester opens, so the retried call can note a name afresh if it fails
    // again.
    h.requested_volume[0] = 0;
    // The frame keeps the call: LVO, D1-D4 (in the d0/d1/a0/a1 slots), A6 and the block.
    Hle::Frame f{HLE_FRAME_REQUEST, offset, 0, block, c.d[2], c.d[1], c.d[3], c.d[4], 0, c.a[6]};
    // The requester appears where the program asked for it, through its own pr_WindowPtr.
    uint32_t window = process_field(m, PR_WINDOWPTR);
    hle_call(m, f, HLE_INTUITION_BASE - INTUITION_EASY_REQUEST);
    c.a[0] = window;
    c.a[1] = block;
    c.a[2] = block + REQ_IDCMP;
    c.a[3] = block + REQ_ARGS;
    c.a[6] = HLE_INTUITION_BASE;
    return 1;
}

// ---- Mounting.

void mount(Machine *m) {
    Hle &h = m->hle;
    for (int d = 0; d < DRIVES; d++) {
        const uint8_t *data = drive_data(m, d);
        // The name is cleared before the drive is looked at, so a drive that was emptied or holds
        // an unreadable disk ends up without a volume.
        h.drive_volumes[d][0] = 0;
        if (!data) continue;
        m->floppy.changed[d] = 0;
        // Only disks that claim to be AmigaDOS are judged by their type byte. Other data goes on
        // to hle_ofs_volume.
        if (!std::memcmp(data, "DOS", 3) && data[3] > 1) {
            amiga_fatal(m, "dos: DF%d holds a DOS\\%d volume; only DOS\\0 (OFS) and DOS\\1 (FFS) are implemented", d, data[3]);
            return;
        }
        char name[32];
        // A disk without a readable volume is no error, since it may belong to a program that
        // reads tracks itself. The drive just has no volume name.
        if (hle_ofs_volume(data, name) == OFS_NONE) continue;
        copy_text(h.drive_volumes[d], sizeof h.drive_volumes[d], name);
        if (volume_entry(m, name) < 0) return;
    }
}

// ---- The Initial CLI.

// The next line of the script into `line` (at most 255 characters); false at its end.
bool dos_script_line(Machine *m, char line[NAME_MAX + 1]) {
    // The script is read by its block and a position in the Hle state, without a file handle. That
    // position is all RUN needs to look at a line ahead and go back.
    Hle &h = m->hle;
    const uint8_t *data = touch_drive(m, h.script_drive);
    if (!data) {
        amiga_fatal(m, "CLI: the disk holding S:Startup-Sequence has left DF%d", int(h.script_drive));
        return false;
    }
    m->disk_access++;
    uint8_t byte;
    // The end is reported only if no byte is left before the line starts, so a last line without a
    // newline still counts.
    if (hle_ofs_read(data, h.script_block, h.script_pos, &byte, 1) != 1) return false;
    uint32_t n = 0;
    do {
        h.script_pos++;
        if (byte == '\n') break;
        // Characters past 255 are read and dropped, so an overlong line does not spill into the
        // next one.
        if (n < NAME_MAX) line[n++] = char(byte);
    } while (hle_ofs_read(data, h.script_block, h.script_pos, &byte, 1) == 1);
    line[n] = 0;
    return true;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Strips the comment and the blanks around the line; returns its start.
char *dos_cli_trim(char *line) {
    // A semicolon inside quotes is text. The line  echo "a;b" ; note  is cut at the second
    // semicolon and trimmed to  echo "a;b".
    bool quoted = false;
    for (char *p = line; *p; p++) {
        if (*p == '"') quoted = !quoted;
        else if (*p == ';' && !quoted) {
            *p = 0;
            break;
        }
    }
    while (blank(*line)) line++;
    size_t n = std::strlen(line);
    while (n && (blank(line[n - 1]) || line[n - 1] == '\r')) line[--n] = 0;
    return line;
}

// Takes one word at the cursor into `word`; false after the fatal stop for an open quote.
bool dos_cli_word(Machine *m, const char **cursor, char word[NAME_MAX + 1]) {
    const char *p = *cursor;
    size_t n = 0;
    // A quoted word may hold blanks and ends at the next quote, with the cursor set behind it. An
    // unquoted word ends at a blank or at the line's end.
    if (*p == '"') {
        const char *end = std::strchr(p + 1, '"');
        if (!end) {
            amiga_fatal(m, "CLI: unmatched quote: %s", p);
            return false;
        }
        n = size_t(end - p - 1);
        // The word buffer is as large as the longest script line, so a word taken from such a line
        // fits with its NUL.
        std::memcpy(word, p + 1, n);
        *cursor = end + 1;
    } else {
        while (p[n] && !blank(p[n])) n++;
        std::memcpy(word, p, n);
        *cursor = p + n;
    }
    word[n] = 0;
    return true;
}

const char *skip_blanks(const char *p) {
    while (blank(*p)) p++;
    return p;
}

void end_cli(Machine *m) {
    m->hle.endcli = 1;
    amiga_logf(m, "CLI: ENDCLI; the Initial CLI's window closes");
}

// The next non-empty line's text into `line`; false at the end of the script.
bool next_command_line(Machine *m, char line[NAME_MAX + 1], char **start) {
    // Lines that are empty after trimming, comment lines among them, are skipped here, so callers
    // get a real command. The start points into the caller's line buffer.
    while (dos_script_line(m, line)) {
        *start = dos_cli_trim(line);
        if (**start) return true;
    }
    return false;
}

void set_streams(Machine *m, uint32_t input, uint32_t output) {
    // The process and the CLI structure each hold the current streams, and they are changed
    // together so that programs see the same handle by either road.
    uint32_t pr = m->hle.cli_process, cli = m->hle.cli_struct;
    hle_w32(m, pr + PR_CIS, input);
    hle_w32(m, cli + CLI_CURRENTINPUT, input);
    hle_w32(m, pr + PR_COS, output);
    hle_w32(m, cli + CLI_CURRENTOUTPUT, output);
}

// Starts a program of the script: loaded, given its stack, arguments and streams, and entered.
void run_program(Machine *m, const char *word, const char *arguments, bool nil_in, bool nil_out) {
    Hle &h = m->hle;
    char text[NAME_MAX + 2];
    // The argument string ends with a newline as the shell passes it, so a command without
    // arguments still gets "\n" and a length of 1.
    std::snprintf(text, sizeof text, "%s\n", arguments);
    char path[NAME_MAX + 4];
    int drive;
    uint32_t block;
    // A bare name is tried from the current directory first and from C: if that fails. A word with
    // a colon or slash is taken as a complete path.
    if (!std::strpbrk(word, ":/") && dos_resolve(m, word, &drive, &block)) std::snprintf(path, sizeof path, "C:%s", word);
    else copy_text(path, sizeof path, word);
    h.requested_volume[0] = 0; // the CLI raises no volume requests
    if (m->fatal) return;
    uint32_t seglist = dos_loadseg(m, path);
    h.requested_volume[0] = 0;
    if (!seglist) {
        if (!m->fatal) amiga_fatal(m, "CLI: unknown command %s", word);
        return;
    }
    uint32_t pr = h.cli_process, cli = h.cli_struct;
    OfsEntry e;
    // The path is resolved again because loading gives only the segment list. The program's
    // directory becomes PROGDIR:, and hle_dos_cli_return frees this lock.
    if (!dos_resolve(m, path, &drive, &block) && !hle_ofs_entry(drive_data(m, drive), block, &e))
        hle_w32(m, pr + PR_HOMEDIR, dos_lock(m, drive, e.parent, SHARED_LOCK));
    h.cmd_seglist = seglist;
    uint32_t length = uint32_t(std::strlen(text));
    // The CLI keeps its default stack in longwords: 1000 means 4000 bytes. This and the other cmd_
    // fields tell hle_dos_cli_return what to free and with which size.
    h.cmd_stack_size = hle_r32(m, cli + CLI_DEFAULTSTACK) * 4;
    h.cmd_args_size = length + 2;
    h.cmd_stack = hle_alloc(m, h.cmd_stack_size, MEMF_PUBLIC, 0);
    h.cmd_args = hle_alloc(m, h.cmd_args_size, MEMF_PUBLIC, 0);
    if (!h.cmd_stack || !h.cmd_args) {
        amiga_fatal(m, "CLI: no memory to run %s", word);
        return;
    }
    hle_string(m, h.cmd_args, text);
    hle_w32(m, pr + PR_ARGUMENTS, h.cmd_args);
    uint32_t console = h.files[0].fh;
    if (nil_in) h.cmd_input = dos_open(m, "NIL:", "Open");
    if (nil_out) h.cmd_output = dos_open(m, "NIL:", "Open");
    if (m->fatal) return;
    // A stream without a redirection falls back to the CLI's console. The cmd_ handles stay 0 in
    // that case, so nothing is closed for them later.
    set_streams(m, h.cmd_input ? h.cmd_input : console, h.cmd_output ? h.cmd_output : console);
    write_bstr(m, cli + CLI_NAME_BUFFER, word, 63);
    hle_w32(m, cli + CLI_MODULE, seglist);
    uint32_t top = h.cmd_stack + h.cmd_stack_size;
    hle_w32(m, pr + TC_SPLOWER, h.cmd_stack);
    hle_w32(m, pr + TC_SPUPPER, top);
    hle_w32(m, pr + PR_STACKSIZE, h.cmd_stack_size);
    Cpu &c = cpu(m);
    for (uint32_t &r : c.d) r = 0;
    for (int i = 0; i < 7; i++) c.a[i] = 0;
    // The top of the stack is laid out as after a call: the return address at the top minus 8, the
    // stack size above it. The program's final RTS thus lands at HLE_CLI_RETURN.
    hle_w32(m, top - 8, HLE_CLI_RETURN);
    hle_w32(m, top - 4, h.cmd_stack_size);
    c.a[7] = top - 8;
    c.d[0] = length;
    c.d[1] = c.a[0] = h.cmd_args;
    c.d[2] = h.cmd_stack_size;
    c.a[3] = baddr(seglist);
    c.a[4] = top - 4;
    // The program is entered by setting the PC, past the segment's link longword. The next script
    // line waits until its return reaches hle_dos_cli_return.
    c.pc = baddr(seglist) + 4;
}

void dos_cli_command(Machine *m, const char *line, bool nil_in, bool nil_out) {
    char word[NAME_MAX + 1];
    const char *p = line;
    if (!dos_cli_word(m, &p, word)) return;
    p = skip_blanks(p);
    // Redirections are recognised only between the command word and its arguments, with the target
    // directly behind the sign, as in  >NIL:.
    while (*p == '<' || *p == '>') {
        char direction = *p++;
        size_t n = 0;
        while (p[n] && !blank(p[n])) n++;
        char target[NAME_MAX + 1];
        std::memcpy(target, p, n);
        target[n] = 0;
        if (!same_ascii(target, "NIL:")) {
            amiga_fatal(m, "CLI: redirection %c%s is not implemented; only NIL: is", direction, target);
            return;
        }
        (direction == '<' ? nil_in : nil_out) = true;
        p = skip_blanks(p + n);
    }
    if (same_ascii(word, "RUN")) {
        if (!*p) {
            amiga_fatal(m, "CLI: RUN with no command");
            return;
        }
        amiga_logf(m, "CLI: RUN %s", p);
        // The position is kept so that a following line that is not ENDCLI can be put back. This
        // CLI is the only process, so RUN starts its program here, and an ENDCLI behind it has to
        // be noted before the program starts.
        uint32_t back = m->hle.script_pos;
        char ahead[NAME_MAX + 1], *start;
        const char *cursor;
        char first[NAME_MAX + 1];
        if (next_command_line(m, ahead, &start) && (cursor = start, dos_cli_word(m, &cursor, first)) &&
            same_ascii(first, "ENDCLI"))
            end_cli(m);
        else m->hle.script_pos = back;
        if (m->fatal) return;
        // The rest of the line is handled as a command of its own, and redirections given to RUN
        // are passed on to it.
        dos_cli_command(m, p, nil_in, nil_out);
        return;
    }
    if (same_ascii(word, "ENDCLI")) {
        end_cli(m);
        amiga_fatal(m, "CLI: ENDCLI ended the Initial CLI; no other process runs");
        return;
    }
    run_program(m, word, p, nil_in, nil_out);
}

void dos_cli_next(Machine *m) {
    char line[NAME_MAX + 1], *start;
    // Runs one command and returns. hle_dos_cli_return calls this again when the program ends, so
    // the script moves on by one command for each return.
    if (next_command_line(m, line, &start)) dos_cli_command(m, start, false, false);
    else if (!m->fatal) amiga_fatal(m, "CLI: S:Startup-Sequence ended; the CLI has no console window");
}

// ---- The boot.

// A drive's handler port: packets to it are served by hle_dos_packet.
uint32_t handler_port(Machine *m) {
    uint32_t port = hle_alloc(m, MP_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!port) return 0;
    // The port signals nobody: no task waits on it, as hle_dos_packet answers a packet when it is
    // sent.
    hle_init_port(m, port, PA_IGNORE, 0, 0);
    return port;
}

bool make_assigns(Machine *m) {
    Hle &h = m->hle;
    const uint8_t *data = drive_data(m, 0);
    for (const SystemAssign &a : dos_system_assigns) {
        uint32_t block = OFS_ROOT;
        OfsEntry e;
        if (a.directory[0]) {
            block = hle_ofs_lookup(data, OFS_ROOT, a.directory);
            // A directory missing from the boot disk, or a file of that name, means no such
            // assign. It is not an error here.
            if (block == OFS_NONE || hle_ofs_entry(data, block, &e) || e.type < 0) continue;
        }
        if (h.assign_count == Hle::DOS_ASSIGNS) {
            amiga_fatal(m, "dos: more than %d assigns (making %s:)", int(Hle::DOS_ASSIGNS), a.name);
            return false;
        }
        uint32_t lock = dos_lock(m, 0, block, SHARED_LOCK);
        // Two records are made of each assign: the DosList node that programs can walk, which
        // keeps the lock, and the host entry below that dos_resolve uses.
        if (!lock || !dos_node(m, DLT_DIRECTORY, a.name, 0, lock)) return false;
        Hle::DosAssign &slot = h.assigns[h.assign_count++];
        copy_text(slot.name, sizeof slot.name, a.name);
        slot.drive = 0;
        slot.block = block;
    }
    return true;
}

bool make_cli(Machine *m) {
    Hle &h = m->hle;
    const uint32_t flags = MEMF_PUBLIC | MEMF_CLEAR;
    uint32_t pr = hle_alloc(m, PR_SIZE, flags, 0), cli = hle_alloc(m, CLI_SIZE, flags, 0);
    uint32_t fh = hle_alloc(m, FH_SIZE, flags, 0), tasks = hle_alloc(m, 8, flags, 0);
    if (!pr || !cli || !fh || !tasks) {
        amiga_fatal(m, "dos: no memory for the Initial CLI");
        return false;
    }
    h.cli_process = pr;
    h.cli_struct = cli;
    hle_w8(m, pr + LN_TYPE, NT_PROCESS);
    hle_w8(m, pr + TC_STATE, 2); // TS_RUN
    // The low 16 signals are marked as taken because the system reserves them, so AllocSignal
    // gives programs the upper ones.
    hle_w32(m, pr + TC_SIGALLOC, 0xFFFF);
    uint32_t port = pr + PR_MSGPORT;
    hle_init_port(m, port, PA_SIGNAL, 8, pr);
    hle_w32(m, pr + PR_TASKNUM, 1);
    // The lock is made while ThisTask is not yet this process, so a failure here could not be seen
    // in its IoErr.
    hle_w32(m, pr + PR_CURRENTDIR, dos_lock(m, 0, OFS_ROOT, SHARED_LOCK));
    uint32_t handle = bptr(fh);
    hle_w32(m, fh + FH_PORT, 0xFFFFFFFFu);
    // Slot 0 in the plus-one form that slot_of expects.
    hle_w32(m, fh + FH_ARGS, 1);
    h.files[0] = Hle::DosFile{1, UNIT_CLI, 0, 0, 0, 0, handle};
    hle_w32(m, pr + PR_CLI, bptr(cli));
    hle_w32(m, cli + CLI_DEFAULTSTACK, 1000);
    hle_w32(m, cli + CLI_COMMANDNAME, bptr(cli + CLI_NAME_BUFFER));
    hle_w32(m, cli + CLI_STANDARDINPUT, handle);
    hle_w32(m, cli + CLI_STANDARDOUTPUT, handle);
    set_streams(m, handle, handle);
    // The task array starts with its highest CLI number, 1, and then holds the message port of
    // each CLI, which agrees with pr_TaskNum above.
    hle_w32(m, tasks, 1);
    hle_w32(m, tasks + 4, port);
    hle_w32(m, ROOT_NODE + RN_TASKARRAY, bptr(tasks));
    // Done last: from here on process() finds the CLI, and the fields it hands out are already
    // filled in.
    hle_w32(m, EB + EB_THISTASK, pr);
    return !m->fatal;
}

} // namespace

// ---- The library's entries.

int hle_dos_call(Machine *m, uint32_t offset) {
    // Until its resident tag has run there is no dos world to answer from.
    if (!m->hle.dos_running) return -1;
    int result = dos_call(m, offset);
    // A suspended or unknown call goes straight back to the dispatcher. The code below is for
    // calls that have finished.
    if (result) return result;
    // The request replaces the failed result. It depends on the functions leaving D1 to D4 and A6
    // as the program set them, since raise_request saves those registers to run the call again.
    if (m->hle.requested_volume[0] && !m->fatal) return raise_request(m, offset);
    m->hle.requested_volume[0] = 0;
    // The result is also left in D1, where some programs look for it.
    cpu(m).d[1] = cpu(m).d[0];
    return 0;
}

void hle_dos_request_done(Machine *m, const Hle::Frame &frame) {
    Cpu &c = cpu(m);
    uint32_t block = frame.node;
    // The block must be read before it is freed below, for it holds the only copies of A2 and A3.
    c.a[2] = hle_r32(m, block + REQ_A2);
    c.a[3] = hle_r32(m, block + REQ_A3);
    c.a[6] = frame.a6;
    hle_free(m, block, REQ_BYTES);
    // The requester gives 0 for its last gadget, Cancel. Retry and an inserted disk give other
    // values, and the call is run again with its own registers. The frame's d0, a0 and a1 slots
    // hold D2, D3 and D4.
    if (c.d[0]) {
        c.d[1] = frame.d1;
        c.d[2] = frame.d0;
        c.d[3] = frame.a0;
        c.d[4] = frame.a1;
        int result = hle_dos_call(m, frame.arg);
        // A retry that suspends again, perhaps with a new requester, returns later by its own
        // road. A second return from here would unwind the stack twice.
        if (result == 0) hle_rts(m);
        return;
    }
    // On Cancel the program sees what an ordinary failure would give: 0 and an IoErr for a device
    // that is not mounted.
    set_ioerr(m, ERROR_DEVICE_NOT_MOUNTED);
    c.d[0] = c.d[1] = 0;
    hle_rts(m);
}

void hle_dos_run_done(Machine *m, const Hle::Frame &frame) {
    Cpu &c = cpu(m);
    uint32_t stack = frame.arg, size = frame.bit, saved = stack + size, task = hle_r32(m, EB + EB_THISTASK);
    for (int i = 0; i < 6; i++) {
        // Also brings back A7, so from here on the caller's stack is in use again and the RTS at
        // the end takes the caller's return address.
        c.d[2 + i] = hle_r32(m, saved + 4 * uint32_t(i));
        c.a[2 + i] = hle_r32(m, saved + 24 + 4 * uint32_t(i));
    }
    for (int i = 0; i < 4; i++)
        hle_w32(m, task + run_task_fields[i], hle_r32(m, saved + RUN_TASK_FIELDS + 4 * uint32_t(i)));
    // Freed after the last read, since the saved values lie inside this block.
    hle_free(m, stack, size + RUN_SAVED);
    c.d[1] = c.d[0];
    hle_rts(m);
}

void hle_dos_build(Machine *m) {
    // The library base holds a plain address of the RootNode, while the RootNode refers to DosInfo
    // by a BPTR.
    hle_w32(m, DOS + DL_ROOT, ROOT_NODE);
    hle_w32(m, ROOT_NODE + RN_INFO, bptr(DOS_INFO));
    const uint32_t rt = HLE_DOS_RESIDENT;
    hle_w16(m, rt, 0x4AFC);
    // A resident tag is recognised by the match word together with a pointer to the tag itself, so
    // a stray 0x4AFC in memory is not mistaken for one.
    hle_w32(m, rt + RT_MATCHTAG, rt);
    hle_w32(m, rt + RT_ENDSKIP, rt + RT_SIZE);
    hle_w8(m, rt + RT_VERSION, 39);
    hle_w8(m, rt + RT_TYPE, NT_LIBRARY);
    hle_w32(m, rt + RT_NAME, hle_r32(m, DOS + LN_NAME));
    hle_w32(m, rt + RT_IDSTRING, hle_string(m, DOS_ID_STRING, "dos 39.23"));
    hle_w32(m, rt + RT_INIT, HLE_DOS_INIT);
}

void hle_dos_mount(Machine *m) { mount(m); }

void hle_dos_boot(Machine *m) {
    Hle &h = m->hle;
    // A second run would link the library into LibList again and rebuild the CLI over the one
    // that runs; the resident init of a ROM is not made to run twice either.
    if (h.dos_running) {
        amiga_fatal(m, "dos.library's resident init (0x%06X) entered again: dos has booted, and its init runs "
                       "once per boot", HLE_DOS_INIT);
        return;
    }
    hle_add_tail(m, EB + EB_LIBLIST, DOS);
    // The handler ports and device nodes come before the volumes and do not depend on a disk, so
    // all four drives are in the DosList even when empty.
    for (int d = 0; d < DRIVES; d++) {
        char name[4] = {'D', 'F', char('0' + d), 0};
        uint32_t port = handler_port(m);
        if (!port || !dos_node(m, DLT_DEVICE, name, port, 0)) {
            if (!m->fatal) amiga_fatal(m, "dos: no memory for DF%d's handler", d);
            return;
        }
        h.handler_ports[d] = port;
    }
    mount(m);
    if (m->fatal) return;
    if (!h.drive_volumes[0][0]) {
        amiga_fatal(m, "dos: the disk in DF0 holds no OFS volume to boot from");
        return;
    }
    // Set once a boot volume is known. hle_dos_call refuses every call until then.
    h.dos_running = 1;
    h.cli_window_open = 1;
    uint32_t days, minutes, ticks;
    hle_ofs_volume_date(drive_data(m, 0), &days, &minutes, &ticks);
    // The clock starts at the boot volume's own date, so the time a program sees depends on the
    // disk and on the frames run, not on the host's clock.
    h.clock_base = uint64_t(days) * TICKS_PER_DAY + uint64_t(minutes) * TICKS_PER_MINUTE + ticks;
    h.clock_frame = m->frame_count;
    // The assigns must exist before S:Startup-Sequence is resolved below, and the CLI process
    // before a program can be started.
    if (!make_assigns(m) || !make_cli(m)) return;
    int drive;
    uint32_t block;
    if (dos_resolve(m, "S:Startup-Sequence", &drive, &block)) {
        // Resolving S: may have noted a volume request. The boot raises none, so the note is
        // dropped before the stop.
        h.requested_volume[0] = 0;
        if (!m->fatal) amiga_fatal(m, "CLI: DF0 has no S:Startup-Sequence");
        return;
    }
    h.script_drive = uint8_t(drive);
    h.script_block = block;
    h.script_pos = 0;
    amiga_logf(m, "dos: booted from DF0 (%s); running S:Startup-Sequence", h.drive_volumes[0]);
    dos_cli_next(m);
}

void hle_dos_cli_return(Machine *m) {
    Hle &h = m->hle;
    Cpu &c = cpu(m);
    // cmd_seglist is set while a script command runs and doubles as the mark for it. It is cleared
    // below, so a stray second arrival does not free the same memory again.
    if (!h.cmd_seglist) {
        amiga_fatal(m, "CLI: the command return entry (0x%06X) reached with no command running", HLE_CLI_RETURN);
        return;
    }
    uint32_t pr = h.cli_process, cli = h.cli_struct;
    hle_w32(m, cli + CLI_RETURNCODE, c.d[0]);
    hle_w32(m, cli + CLI_MODULE, 0);
    amiga_logf(m, "CLI: command returned %d", int32_t(c.d[0]));
    // Also closes the file and frees the tables of an overlaid program. From here to the next
    // command the CLI's memory holds nothing of the old one.
    dos_unloadseg(m, h.cmd_seglist);
    hle_free(m, h.cmd_stack, h.cmd_stack_size);
    hle_free(m, h.cmd_args, h.cmd_args_size);
    h.cmd_seglist = 0;
    if (uint32_t home = hle_r32(m, pr + PR_HOMEDIR)) hle_free(m, baddr(home), FL_SIZE);
    hle_w32(m, pr + PR_HOMEDIR, 0);
    hle_w32(m, pr + PR_ARGUMENTS, 0);
    // The streams go back to the console before the redirection handles are closed, so that no
    // field is left pointing at a freed FileHandle.
    set_streams(m, h.files[0].fh, h.files[0].fh);
    dos_close(m, h.cmd_input);
    dos_close(m, h.cmd_output);
    h.cmd_input = h.cmd_output = 0;
    // After ENDCLI no further script lines are read, and with the program gone there is no process
    // left to run.
    if (h.endcli) {
        amiga_fatal(m, "CLI: the command RUN started has returned; ENDCLI had ended the Initial CLI");
        return;
    }
    dos_cli_next(m);
}

uint32_t hle_dos_loadseg(Machine *m, const char *path) {
    uint32_t seglist = dos_loadseg(m, path);
    m->hle.requested_volume[0] = 0; // exec's LIBS: road raises no volume request
    return seglist;
}

int hle_dos_packet(Machine *m, uint32_t port, uint32_t message) {
    Hle &h = m->hle;
    int drive = 0;
    while (drive < DRIVES && (!port || h.handler_ports[drive] != port)) drive++;
    // 0 tells the caller that the port belongs to no drive and the message is an ordinary one. 1
    // means the packet was dealt with here.
    if (drive == DRIVES) return 0;
    // A DosPacket travels behind a message whose name field holds the packet's address.
    uint32_t packet = hle_r32(m, message + LN_NAME);
    int32_t type = int32_t(hle_r32(m, packet + DP_TYPE));
    if (uint32_t(type) != ACTION_INHIBIT) {
        amiga_fatal(m, "dos: packet type %d to DF%d's handler is not implemented", type, drive);
        return 1;
    }
    bool on = hle_r32(m, packet + DP_ARG1) != 0;
    amiga_logf(m, "dos: DF%d %s", drive, on ? "inhibited" : "no longer inhibited");
    // A program inhibits a drive to work on the raw disk, so the volumes are read afresh once it
    // lets go.
    if (!on) mount(m);
    hle_w32(m, packet + DP_RES1, 0xFFFFFFFFu);
    hle_w32(m, packet + DP_RES2, 0);
    // The reply port has to be read before the field is overwritten with the handler's port, the
    // form in which a packet goes back to its sender.
    uint32_t reply = hle_r32(m, packet + DP_PORT);
    hle_w32(m, packet + DP_PORT, port);
    hle_w8(m, message + LN_TYPE, NT_MESSAGE);
    hle_put_msg(m, reply, message);
    return 1;
}

void hle_dos_time(Machine *m, uint32_t *seconds, uint32_t *micros) {
    // Splits the ticks into whole seconds and the rest, at 20000 microseconds a tick: 120 ticks
    // are 2 seconds and 400000 microseconds.
    uint64_t t = system_ticks(m);
    *seconds = uint32_t(t / 50);
    *micros = uint32_t(t % 50) * 20000;
}
