// script.cpp - the input-script stepper: reads the script a line at a time, acts on each directive,
// and carries the operations that take frames (waits, colour waits, keys, clicks, mouse moves and
// fire) from one call to the next. Errors and time-outs leave a message and change nothing; a text
// that cannot be read as written is refused before its first line acts.
#include "script.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "amiga.h"
#include "game.h"

namespace {

// The tables of these are read both ways: lookup turns a name into its code for the directives,
// and script_key_name and script_joy_text turn codes back into names.
struct ScriptName {
    const char *name;
    uint8_t code;
};

// Key names and their Amiga raw key codes.
constexpr ScriptName script_keys[] = {
    {"1", 0x01},     {"2", 0x02},      {"3", 0x03},      {"4", 0x04},     {"5", 0x05},    {"6", 0x06},
    {"7", 0x07},     {"8", 0x08},      {"9", 0x09},      {"0", 0x0A},     {"q", 0x10},    {"w", 0x11},
    {"e", 0x12},     {"r", 0x13},      {"t", 0x14},      {"y", 0x15},     {"u", 0x16},    {"i", 0x17},
    {"o", 0x18},     {"p", 0x19},      {"a", 0x20},      {"s", 0x21},     {"d", 0x22},    {"f", 0x23},
    {"g", 0x24},     {"h", 0x25},      {"j", 0x26},      {"k", 0x27},     {"l", 0x28},    {"z", 0x31},
    {"x", 0x32},     {"c", 0x33},      {"v", 0x34},      {"b", 0x35},     {"n", 0x36},    {"m", 0x37},
    {"space", 0x40}, {"return", 0x44}, {"esc", 0x45},    {"del", 0x46},   {"help", 0x5F}, {"up", 0x4C},
    {"down", 0x4D},  {"right", 0x4E},  {"left", 0x4F},   {"f1", 0x50},    {"f2", 0x51},   {"f3", 0x52},
    {"f4", 0x53},    {"f5", 0x54},     {"f6", 0x55},     {"f7", 0x56},    {"f8", 0x57},   {"f9", 0x58},
    {"f10", 0x59},   {"shift", 0x60},
};
// An entry added or dropped stops the build until this count is changed with it.
static_assert(sizeof script_keys / sizeof script_keys[0] == 56);

// Joystick inputs as port bits.
constexpr uint8_t JOY_FIRE = 0x10;
// The order here is also the order in which script_joy_text lists the inputs held.
constexpr ScriptName script_joy[] = {{"up", 0x01},   {"down", 0x02}, {"left", 0x04},
                                     {"right", 0x08}, {"fire", JOY_FIRE}, {"fire2", 0x20}};

// Frames that `until colours` waits when its line gives no time-out of its own.
constexpr int32_t UNTIL_TIMEOUT = 3000;
constexpr int32_t HOME_FRAMES = 8, HOME_STEP = -100; // far enough to pin the pointer in the corner
constexpr int32_t APPROACH_STEP = 100;               // input.device reads the counters as signed bytes
// A `mouse` line is sent as a single movement, so each axis is limited to what a signed byte holds
// either way.
constexpr int32_t MOUSE_STEP = 127;
constexpr int32_t PRESS_FRAMES = 3;
constexpr int32_t FIRE_FRAMES = 3;

// Values of s->phase during a click, in the order they run. begin sets phase 0, so CLICK_HOME has
// to stay first.
enum : int32_t { CLICK_HOME, CLICK_APPROACH, CLICK_PRESS, CLICK_RELEASE };

// It has to differ from every SCRIPT_ verdict, since script_tick and advance tell them apart by
// value alone.
constexpr int READ_ON = -1; // no verdict: read the next line

// The carriage return is in the set, so text with CR LF line ends reads the same as text with LF
// alone.
constexpr const char *BLANKS = " \t\r\v\f";

// The words of a line, whole (a word cannot be longer than the line); words past the fourth are
// ignored.
struct Words {
    int count;
    char word[4][sizeof Script::line];
};

Words split(const char *line) {
    // Zeroed, so words past count are empty strings and can be compared without looking at count.
    Words w = {};
    const char *p = line + std::strspn(line, BLANKS);
    while (*p && w.count < 4) {
        size_t n = std::strcspn(p, BLANKS);
        // The copy keeps at most 63 characters, but p moves on by the full length n, so the rest
        // of a long word is not taken for another word.
        std::snprintf(w.word[w.count++], sizeof w.word[0], "%.*s", int(n), p);
        p += n;
        p += std::strspn(p, BLANKS);
    }
    return w;
}

// A whole decimal number from low to high.
bool number(const char *text, int32_t low, int32_t high, int32_t *value) {
    char *end;
    // strtol reports an overflow only through errno and leaves it alone on success, so an old
    // value must be cleared first.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // Refuses a word without digits (end == text) and one with anything after them, such as "12x".
    // On failure *value keeps what it held, which lets a caller set a default beforehand.
    if (errno || end == text || *end || v < low || v > high) return false;
    *value = int32_t(v);
    return true;
}

// Exact, case-sensitive match. Codes are unsigned bytes, so -1 cannot be mistaken for one.
int lookup(const ScriptName *table, size_t count, const char *name) {
    for (size_t i = 0; i < count; i++)
        if (!std::strcmp(table[i].name, name)) return table[i].code;
    return -1;
}

// A key by name, or by raw code written "0x" and hex digits (0x00 to 0x7F): the code, or -1.
int key_code(const char *text) {
    int code = lookup(script_keys, sizeof script_keys / sizeof script_keys[0], text);
    // Names go first, so "5" is the key of that name (0x05), not a raw code. This returns either
    // the code found or, for text that cannot be a hex code, the -1 already in `code`.
    if (code >= 0 || std::strncmp(text, "0x", 2) != 0 || !text[2]) return code;
    char *end;
    long value = std::strtol(text + 2, &end, 16);
    // Codes stop at 0x7F because bit 7 of an Amiga raw key code marks a release.
    return *end || value < 0 || value > 0x7F ? -1 : int(value);
}

// An error verdict. The message quotes the script's own bytes, which are escaped as the machine's
// log is: the host prints it on the terminal.
int failure(Script *s, const char *format, ...) __attribute__((format(printf, 2, 3)));
int failure(Script *s, const char *format, ...) {
    char raw[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(raw, sizeof raw, format, args);
    va_end(args);
    amiga_escape(s->message, sizeof s->message, raw, std::strlen(raw));
    return SCRIPT_ERROR;
}

// line_number has already been raised by read_line, so the first line is reported as 1. The text
// quoted is the line after its comment and trailing blanks were removed.
int syntax(Script *s, const char *problem) {
    return failure(s, "line %d: %s: %s", s->line_number, problem, s->line);
}

// The length of a line's directive: up to its comment, without trailing blanks.
size_t directive_length(const char *line, size_t length) {
    const void *hash = std::memchr(line, '#', length);
    size_t n = hash ? size_t(static_cast<const char *>(hash) - line) : length;
    while (n > 0 && std::strchr(BLANKS, line[n - 1])) n--;
    return n;
}

// SCRIPT_ERROR for a text that would be read otherwise than it is written: a NUL byte (the end of
// a C string), a carriage return that ends no line (old Mac line ends, read as one line), a
// directive longer than the line it is read into, or bytes past the longest script; else READ_ON.
int refuse(Script *s) {
    int32_t line = 1;
    for (uint32_t start = 0, i = 0; i <= s->length; i++) {
        if (i == SCRIPT_MAX_BYTES && i < s->length)
            return failure(s, "line %d: the script goes on past %u bytes", line, SCRIPT_MAX_BYTES);
        if (i == s->length || s->text[i] == '\n') {
            if (directive_length(s->text + start, i - start) >= sizeof s->line)
                return failure(s, "line %d: longer than %d characters before its comment", line,
                               int(sizeof s->line - 1));
            line++;
            start = i + 1;
        } else if (!s->text[i]) {
            return failure(s, "line %d: a NUL byte", line);
        } else if (s->text[i] == '\r' && i + 1 < s->length && s->text[i + 1] != '\n') {
            return failure(s, "line %d: a carriage return that ends no line (lines end with LF or CR-LF)", line);
        }
    }
    return READ_ON;
}

// The next line into s->line, without its comment and trailing blanks (the text was checked to
// hold no longer directive; a long comment is cut).
bool read_line(Script *s) {
    if (s->position >= s->length) return false;
    const char *p = s->text + s->position, *end = s->text + s->length;
    size_t n = 0;
    for (; p < end && *p != '\n'; p++)
        if (n < sizeof s->line - 1) s->line[n++] = *p;
    if (p < end) p++;
    s->line[n] = 0;
    s->position = uint32_t(p - s->text);
    s->line_number++;
    s->line[std::strcspn(s->line, "#")] = 0;
    for (n = std::strlen(s->line); n > 0 && std::strchr(BLANKS, s->line[n - 1]); n--) s->line[n - 1] = 0;
    return true;
}

// One call is one frame of the click, and a phase with nothing left falls through to the next
// without costing a frame. `click 250 40` takes 8 frames homing, 3 approaching (100,40 then 100,0
// then 50,0), 3 pressing and 1 releasing; the sixteenth call gives READ_ON. The moves pass on the
// buttons as they stand, so one held by `buttons` stays down until the press.
int click(Script *s, Machine *m) {
    const Paula &p = m->paula;
    switch (s->phase) {
    case CLICK_HOME:
        if (s->step < HOME_FRAMES) {
            amiga_mouse(m, HOME_STEP, HOME_STEP, p.mouse_left, p.mouse_right);
            s->step++;
            return SCRIPT_FRAME;
        }
        s->phase = CLICK_APPROACH;
        [[fallthrough]];
    case CLICK_APPROACH:
        // The operands are the distance still to go. click_directive admits no negative ones, so
        // limiting each step from above is enough for both to reach zero.
        if (s->operand1 || s->operand2) {
            int32_t dx = s->operand1 < APPROACH_STEP ? s->operand1 : APPROACH_STEP;
            int32_t dy = s->operand2 < APPROACH_STEP ? s->operand2 : APPROACH_STEP;
            s->operand1 -= dx;
            s->operand2 -= dy;
            amiga_mouse(m, dx, dy, p.mouse_left, p.mouse_right);
            return SCRIPT_FRAME;
        }
        s->phase = CLICK_PRESS;
        [[fallthrough]];
    case CLICK_PRESS:
        if (s->hold < PRESS_FRAMES) {
            // Button 0 presses left only, 1 right only and 2 both.
            amiga_mouse(m, 0, 0, s->button != 1, s->button != 0);
            s->hold++;
            return SCRIPT_FRAME;
        }
        s->phase = CLICK_RELEASE;
        // Both buttons go up, including one that an earlier `buttons` line held. The release gets
        // a frame of its own before the next line is read.
        amiga_mouse(m, 0, 0, 0, 0);
        return SCRIPT_FRAME;
    default:
        return READ_ON;
    }
}

// One frame's worth of the operation in progress: SCRIPT_FRAME while it needs another frame,
// SCRIPT_TIMEOUT, or READ_ON once it has ended.
int advance(Script *s, Machine *m) {
    int verdict = READ_ON;
    switch (s->operation) {
    case SCRIPT_OP_WAIT:
        // `wait 3` gives SCRIPT_FRAME three times and the fourth call reads on; `wait 0` costs no
        // frame.
        if (s->step < s->operand1) {
            s->step++;
            verdict = SCRIPT_FRAME;
        }
        break;
    case SCRIPT_OP_UNTIL: {
        const int colours = script_colours(m);
        // The count must match exactly, not merely be reached or passed. It is tested before the
        // time-out, so a match on the last frame allowed still counts, and a time-out of 0 tests
        // once.
        if (colours == s->operand1) break;
        if (s->step >= s->operand2) {
            std::snprintf(s->message, sizeof s->message, "line %d: %d colours never reached in %d frames (%d on screen)",
                          s->line_number, s->operand1, s->operand2, colours);
            verdict = SCRIPT_TIMEOUT;
            break;
        }
        s->step++;
        verdict = SCRIPT_FRAME;
        break;
    }
    case SCRIPT_OP_KEY: // phase 0 presses, phase 1 releases
        amiga_key(m, s->operand1, s->phase);
        // The release call gives READ_ON, so the line after a `key` is acted on in the same tick
        // as the release.
        if (s->phase++ == 0) verdict = SCRIPT_FRAME;
        break;
    case SCRIPT_OP_CLICK: verdict = click(s, m); break;
    case SCRIPT_OP_MOUSE:
        // The second call only ends the operation, so the moves of two `mouse` lines in a row fall
        // in different frames.
        if (s->phase++ == 0) {
            amiga_mouse(m, s->operand1, s->operand2, m->paula.mouse_left, m->paula.mouse_right);
            verdict = SCRIPT_FRAME;
        }
        break;
    case SCRIPT_OP_FIRE:
        // Calls with hold at 0, 1 and 2 press fire, the one at 3 lets go, and the next ends the
        // operation. The port's other bits are passed on, so a direction held meanwhile is kept.
        if (s->hold <= FIRE_FRAMES) {
            const uint8_t bits = m->paula.joy[1];
            amiga_joystick(m, 1, s->hold < FIRE_FRAMES ? bits | JOY_FIRE : bits & ~JOY_FIRE);
            s->hold++;
            verdict = SCRIPT_FRAME;
        }
        break;
    }
    // A time-out ends the operation as well, so a host that ticks again goes on with the following
    // line instead of repeating the wait.
    if (verdict != SCRIPT_FRAME) s->operation = SCRIPT_OP_NONE;
    return verdict;
}

// phase, step and hold are shared by all operations, so each must begin with them at zero.
void begin(Script *s, int32_t operation, int32_t operand1, int32_t operand2) {
    s->operation = operation;
    s->phase = s->step = s->hold = 0;
    s->operand1 = operand1;
    s->operand2 = operand2;
}

// The first step runs in the tick that read the line, not one frame later.
int start(Script *s, Machine *m, int32_t operation, int32_t operand1, int32_t operand2) {
    begin(s, operation, operand1, operand2);
    return advance(s, m);
}

int click_directive(Script *s, Machine *m, const Words &w, int32_t button) {
    int32_t x = 0, y = 0;
    const bool placed = w.count >= 3 && number(w.word[1], 0, INT32_MAX, &x) && number(w.word[2], 0, INT32_MAX, &y);
    if (button == 0 && w.count > 1 && !placed) return syntax(s, "unknown directive");
    begin(s, SCRIPT_OP_CLICK, x, y);
    s->button = button;
    // Starting at the press also means the operands are not read, which matters because x may be
    // set when y did not parse.
    if (!placed) s->phase = CLICK_PRESS; // in place: no homing, no approach
    return advance(s, m);
}

int joy_directive(Script *s, Machine *m, const Words &w) {
    const char *problem = "expected `joy none|<input>[+<input>...]`";
    if (w.count < 2) return syntax(s, problem);
    int bits = 0;
    if (std::strcmp(w.word[1], "none") != 0) {
        char inputs[sizeof w.word[1]];
        std::snprintf(inputs, sizeof inputs, "%s", w.word[1]);
        for (char *input = inputs, *next; input; input = next) {
            next = std::strchr(input, '+');
            if (next) *next++ = 0;
            int bit = lookup(script_joy, sizeof script_joy / sizeof script_joy[0], input);
            if (bit < 0) return syntax(s, problem);
            bits |= bit;
        }
    }
    // "none" lets go of the port: the host's joystick has it again.
    s->joy_held = bits != 0;
    s->joy_bits = bits;
    amiga_joystick(m, 1, bits);
    return READ_ON;
}

int disk_directive(Script *s, Machine *m, const Words &w) {
    if (w.count < 3 || std::strncmp(w.word[1], "df", 2) != 0) return syntax(s, "expected `disk df<n> <role>`");
    const char *unit = w.word[1] + 2;
    // Only the drives the game has: inserting into another would stop the machine.
    if (unit[0] < '0' || unit[0] > '3' || unit[1] || uint32_t(unit[0] - '0') >= game_def.drive_count)
        return failure(s, "disk: unknown drive %s", w.word[1]);
    // The index found here serves both game_def.disks and m->roles, which must keep the same
    // order.
    for (uint32_t role = 0; role < game_def.disk_count; role++) {
        if (std::strcmp(game_def.disks[role].id, w.word[2]) != 0) continue;
        // A disk that was not given is the script's mistake, not the machine's.
        if (!m->roles[role].data) return failure(s, "disk: %s was not given", w.word[2]);
        amiga_insert(m, unit[0] - '0', int(role));
        return READ_ON;
    }
    return failure(s, "disk: unknown role %s", w.word[2]);
}

int hack_directive(Script *s, Machine *m, const Words &w) {
    if (w.count < 3) return syntax(s, "expected `hack <hackid> on|off|<choice id>`");
    const char *id = w.word[1], *value = w.word[2];
    for (uint32_t i = 0; i < game_def.hack_count; i++) {
        const GameSetting &setting = game_def.hacks[i]->setting;
        if (std::strcmp(setting.key, id) != 0) continue;
        int32_t v = -1;
        if (setting.kind == 0) {
            v = !std::strcmp(value, "on") ? 1 : !std::strcmp(value, "off") ? 0 : -1;
            if (v < 0) return failure(s, "hack: %s takes on or off", id);
        } else {
            // The list of choices ends with a null pointer, and the value set is the choice's
            // index. A setting without a list leaves v at -1 and is refused below.
            for (int32_t c = 0; setting.choices && setting.choices[c]; c++)
                if (!std::strcmp(setting.choices[c], value)) v = c;
            if (v < 0) return failure(s, "hack: %s has no choice %s", id, value);
        }
        if (game_hack_set(m, i, v) < 0) return failure(s, "hack: cannot set %s", id);
        return READ_ON;
    }
    return failure(s, "hack: unknown hack %s", id);
}

// Why NAME cannot be a shot's file name, or null. It names a file in the shot folder and nothing
// else, alike on every host a recording may be replayed on: no folder (../, an absolute path, a
// drive letter), no hidden file, no character or device name that Windows refuses, and nothing
// but printable ASCII (file systems spell other letters differently, and the name is printed).
const char *shot_name_problem(const char *name) {
    if (std::strlen(name) >= sizeof Script::shot) return "a shot name is at most 63 characters";
    if (std::strpbrk(name, "/\\:")) return "a shot name is a file name, not a path";
    if (name[0] == '.') return "a shot name cannot start with a dot";
    for (const char *p = name; *p; p++)
        if (uint8_t(*p) <= 0x20 || uint8_t(*p) >= 0x7F || std::strchr("*?\"<>|", *p))
            return "a shot name is of ASCII letters, digits and marks but * ? \" < > |";
    char stem[5] = {}; // before the first dot, in lower case: Windows ignores the rest
    const size_t n = std::strcspn(name, ".");
    for (size_t i = 0; i < n && i < sizeof stem - 1; i++) stem[i] = char(std::tolower(uint8_t(name[i])));
    const bool numbered = n == 4 && stem[3] >= '1' && stem[3] <= '9' &&
                          (!std::strncmp(stem, "com", 3) || !std::strncmp(stem, "lpt", 3));
    if (numbered || (n == 3 && std::strstr("con prn aux nul", stem))) return "a shot name cannot be a device name";
    return nullptr;
}

// Acts on one line's words: READ_ON, or the verdict for the host.
int directive(Script *s, Machine *m, const Words &w) {
    const char *word = w.word[0], *argument = w.count > 1 ? w.word[1] : "";
    int32_t a = 0, b = 0;
    if (!std::strcmp(word, "wait") && number(argument, 0, INT32_MAX, &a)) return start(s, m, SCRIPT_OP_WAIT, a, 0);
    if (!std::strcmp(word, "until")) {
        b = UNTIL_TIMEOUT;
        if (w.count < 3 || std::strcmp(argument, "colours") != 0 || !number(w.word[2], 0, INT32_MAX, &a) ||
            (w.count > 3 && !number(w.word[3], 0, INT32_MAX, &b)))
            return syntax(s, "expected `until colours <n> [<timeout>]`");
        return start(s, m, SCRIPT_OP_UNTIL, a, b);
    }
    if (!std::strcmp(word, "key") || !std::strcmp(word, "press") || !std::strcmp(word, "release")) {
        int code = key_code(argument);
        if (code < 0) return syntax(s, "unknown key");
        if (word[0] == 'k') return start(s, m, SCRIPT_OP_KEY, code, 0);
        amiga_key(m, code, word[0] == 'r'); // held until its release line
        return READ_ON;
    }
    if (!std::strcmp(word, "buttons")) {
        const char *names[] = {"none", "left", "right", "both"};
        for (int held = 0; held < 4; held++)
            if (!std::strcmp(argument, names[held])) {
                amiga_mouse(m, 0, 0, held & 1, held >> 1);
                return READ_ON;
            }
        return syntax(s, "expected `buttons none|left|right|both`");
    }
    if (!std::strcmp(word, "click")) return click_directive(s, m, w, 0);
    if (!std::strcmp(word, "rclick")) return click_directive(s, m, w, 1);
    if (!std::strcmp(word, "bclick")) return click_directive(s, m, w, 2);
    if (!std::strcmp(word, "mouse") && w.count >= 3 && number(w.word[1], -MOUSE_STEP, MOUSE_STEP, &a) &&
        number(w.word[2], -MOUSE_STEP, MOUSE_STEP, &b))
        return start(s, m, SCRIPT_OP_MOUSE, a, b);
    if (!std::strcmp(word, "fire")) return start(s, m, SCRIPT_OP_FIRE, 0, 0);
    if (!std::strcmp(word, "joy")) return joy_directive(s, m, w);
    if (!std::strcmp(word, "disk")) return disk_directive(s, m, w);
    if (!std::strcmp(word, "sprites")) {
        m->show_sprites = !std::strcmp(argument, "on");
        return READ_ON;
    }
    if (!std::strcmp(word, "state")) {
        if (!std::strcmp(argument, "save")) return SCRIPT_SAVE;
        if (!std::strcmp(argument, "load")) return SCRIPT_LOAD;
        return syntax(s, "expected `state save|load`");
    }
    if (!std::strcmp(word, "rewind")) {
        if (w.count != 2 || !number(argument, 1, INT32_MAX, &s->rewind)) return syntax(s, "expected `rewind <frames>`");
        return SCRIPT_REWIND;
    }
    if (!std::strcmp(word, "shot") && w.count > 1) {
        if (const char *problem = shot_name_problem(argument)) return syntax(s, problem);
        std::snprintf(s->shot, sizeof s->shot, "%s", argument);
        return SCRIPT_SHOT;
    }
    if (!std::strcmp(word, "hack")) return hack_directive(s, m, w);
    if (!std::strcmp(word, "quit")) {
        s->position = s->length; // asked again, it stays ended
        return SCRIPT_ENDED;
    }
    return syntax(s, "unknown directive");
}

} // namespace

void script_init(Script *s, const char *text, size_t length) {
    std::memset(s, 0, sizeof *s);
    s->text = text ? text : "";
    s->length = text ? uint32_t(length < SCRIPT_MAX_BYTES + 1 ? length : SCRIPT_MAX_BYTES + 1) : 0;
    s->refused = refuse(s) == SCRIPT_ERROR;
}

int script_tick(Script *s, Machine *m) {
    if (s->refused) return SCRIPT_ERROR;
    if (s->joy_held) amiga_joystick(m, 1, s->joy_bits); // the host's joystick cannot override it
    if (s->operation != SCRIPT_OP_NONE) {
        int verdict = advance(s, m);
        if (verdict != READ_ON) return verdict;
    }
    while (read_line(s)) {
        if (!s->line[std::strspn(s->line, BLANKS)]) continue; // blank, or a comment
        int verdict = directive(s, m, split(s->line));
        if (verdict != READ_ON) return verdict;
    }
    return SCRIPT_ENDED;
}

// The result may point to the table's own name and leave buffer unwritten, so use the returned
// pointer: 0x45 gives "esc", while 0x7A is written to buffer as "0x7A".
const char *script_key_name(int code, char *buffer, size_t size) {
    for (const ScriptName &k : script_keys)
        if (k.code == code) return k.name;
    std::snprintf(buffer, size, "0x%02X", code & 0x7F);
    return buffer;
}

const char *script_joy_text(int bits, char *buffer, size_t size) {
    std::snprintf(buffer, size, "none");
    size_t n = 0;
    // The first name overwrites "none", as n is still 0. n counts the full length even when the
    // text is cut; once it reaches size, a size of 0 is passed and nothing more is written. Bits
    // 0x15 give "up+left+fire".
    for (const ScriptName &j : script_joy)
        if (bits & j.code) n += size_t(std::snprintf(buffer + n, n < size ? size - n : 0, "%s%s", n ? "+" : "", j.name));
    return buffer;
}

int script_colours(const Machine *m) {
    // 2 MiB, kept static rather than on the stack. Being shared, it allows only one call at a
    // time.
    static uint8_t seen[(1u << 24) / 8]; // a bit per 24-bit colour, all clear between calls
    constexpr int32_t WIDTH = 320, HEIGHT = 256;
    int count = 0;
    for (int32_t y = 0; y < HEIGHT; y++)
        for (int32_t x = 0; x < WIDTH; x++) {
            const uint32_t c = denise_capture(m, x, y) & 0xFFFFFF;
            // Colour 0x00000A, for instance, is bit 2 of byte 1.
            const uint8_t bit = uint8_t(1u << (c & 7));
            if (!(seen[c >> 3] & bit)) count++;
            seen[c >> 3] |= bit;
        }
    // Visiting the same 81,920 pixels again clears just the bytes that were set, instead of the
    // whole table. It relies on denise_capture giving the same colours in both passes; a bit left
    // behind would make a later count too low.
    for (int32_t y = 0; y < HEIGHT; y++)
        for (int32_t x = 0; x < WIDTH; x++) seen[(denise_capture(m, x, y) & 0xFFFFFF) >> 3] = 0;
    return count;
}
