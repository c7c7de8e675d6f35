// record.cpp - writes the player's input as an input script. Lines go out as they happen, into a
// temporary file beside the recording that takes its place at the end (so that an earlier
// recording of that name is replaced only by a whole one, and a crash leaves the play so far in
// the temporary); frames in which nothing but time passes are gathered into one "wait". The machine's own state after
// the host's input (buttons, joystick, drives) is compared from frame to frame, so that every way
// the host changes it is written down the same way.
#include "record.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "amiga.h"
#include "game.h"
#include "platform.h"
#include "script.h"

namespace {

struct Recording {
    SdlTemporary out;
    FILE *file; // out's file while the recording is open
    const char *path;
    int failed;
    int started;      // the first boot has been written down
    int waits;        // frames run since the last line
    uint8_t left, right, joy;
    int32_t drives[4];
};

Recording rec;

void line(const char *format, ...) __attribute__((format(printf, 1, 2)));
void line(const char *format, ...) {
    if (!rec.started) return; // the script begins with the first boot
    if (rec.waits) {
        if (std::fprintf(rec.file, "wait %d\n", rec.waits) < 0) rec.failed = 1;
        rec.waits = 0;
    }
    va_list args;
    va_start(args, format);
    if (std::vfprintf(rec.file, format, args) < 0) rec.failed = 1;
    va_end(args);
    if (std::fputc('\n', rec.file) == EOF) rec.failed = 1;
}

const char *button_word(int left, int right) {
    return left && right ? "both" : left ? "left" : right ? "right" : "none";
}

} // namespace

int sdl_record_open(const char *path) {
    rec = {};
    if (const char *reason = sdl_temporary_open(path, &rec.out)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, reason);
        return -1;
    }
    rec.file = rec.out.file;
    rec.path = path;
    return 0;
}

void sdl_record_boot(const Machine *m) {
    if (!rec.file) return;
    if (rec.started) {
        line("# the machine booted again here; a replay cannot follow");
    } else {
        rec.started = 1;
        line("# recorded by %s; replay with --headless --script and the same disks", game_def.id);
        for (uint32_t i = 0; i < game_def.hack_count && i < sizeof m->hacks / sizeof m->hacks[0]; i++) {
            const GameSetting &s = game_def.hacks[i]->setting;
            const int32_t v = m->hacks[i];
            if (s.kind == 0)
                line("hack %s %s", s.key, v ? "on" : "off");
            else if (s.choices && v >= 0)
                line("hack %s %s", s.key, s.choices[v]);
        }
        if (!m->show_sprites) line("sprites off");
    }
    for (int d = 0; d < 4; d++) rec.drives[d] = m->drive_role[d];
}

void sdl_record_key(int code, int released) {
    char name[8];
    line("%s %s", released ? "release" : "press", script_key_name(code, name, sizeof name));
}

void sdl_record_directive(const char *text) { line("%s", text); }

void sdl_record_note(const char *text) { line("# %s", text); }

void sdl_record_frame(const Machine *m, int dx, int dy, int left, int right) {
    if (!rec.started) return;
    if (left != rec.left || right != rec.right) {
        line("buttons %s", button_word(left, right));
        rec.left = uint8_t(left);
        rec.right = uint8_t(right);
    }
    if (m->paula.joy[1] != rec.joy) {
        char text[64];
        line("joy %s", script_joy_text(m->paula.joy[1], text, sizeof text));
        rec.joy = m->paula.joy[1];
    }
    for (uint32_t d = 0; d < 4 && d < game_def.drive_count; d++) {
        const int32_t role = m->drive_role[d];
        if (role == rec.drives[d]) continue;
        if (role >= 0 && uint32_t(role) < game_def.disk_count)
            line("disk df%u %s", d, game_def.disks[role].id);
        else
            line("# df%u emptied (a script cannot eject a disk)", d);
        rec.drives[d] = role;
    }
    if (dx || dy)
        line("mouse %d %d", dx, dy);
    else
        rec.waits++;
}

void sdl_record_close() {
    if (!rec.file) return;
    if (rec.waits) line("# the end");
    rec.file = nullptr;
    if (rec.failed) { // the play up to the failure is worth keeping, but not as the recording
        std::fclose(rec.out.file);
        std::fprintf(stderr, "cannot write %s: a line could not be written; the play before it is in %s\n", rec.path,
                     rec.out.path);
    } else if (const char *reason = sdl_temporary_commit(&rec.out, rec.path)) {
        std::fprintf(stderr, "cannot write %s: %s\n", rec.path, reason);
    }
}
