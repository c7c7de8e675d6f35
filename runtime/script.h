// script.h - the input-script stepper: a small interpreter of a text of directives (keys, mouse,
// joystick, disks, hacks, waits, screenshots and states) that the host calls before every frame.
// It only decides: the host runs the frame or carries out the verdict (a screenshot, a state save
// or load) and asks again. The stepper keeps a pointer to the text, which the host owns.
#pragma once

#include <cstddef>
#include <cstdint>

struct Machine;

// What script_tick asks of the host. After SCRIPT_SHOT, SCRIPT_SAVE, SCRIPT_LOAD and SCRIPT_REWIND
// the host asks again before running a frame; after ENDED, TIMEOUT and ERROR it stops asking.
enum : int {
    SCRIPT_FRAME = 0,   // run one frame
    SCRIPT_SHOT = 1,    // take a screenshot named `shot`
    SCRIPT_SAVE = 2,    // save the state
    SCRIPT_LOAD = 3,    // load the state
    SCRIPT_ENDED = 4,   // the script has ended
    SCRIPT_TIMEOUT = 5, // `message` says what was never reached
    SCRIPT_ERROR = 6,   // `message` says what is wrong with the script
    SCRIPT_REWIND = 7,  // step the machine back `rewind` frames through the rewind history
};

// The operation in progress between frames.
enum : int32_t {
    SCRIPT_OP_NONE = 0,
    SCRIPT_OP_WAIT = 1,
    SCRIPT_OP_UNTIL = 2,
    SCRIPT_OP_KEY = 3,
    SCRIPT_OP_CLICK = 4,
    SCRIPT_OP_MOUSE = 5,
    SCRIPT_OP_FIRE = 6,
};

// The longest script; a longer text is a script error rather than cut.
constexpr uint32_t SCRIPT_MAX_BYTES = 65535;

struct Script {
    const char *text; // `length` bytes, not NUL-terminated
    uint32_t length;
    uint32_t position;
    int32_t line_number;
    char line[128];
    int32_t operation;
    int32_t phase, step, hold;
    int32_t operand1, operand2;
    int32_t button;     // clicks: 0 left, 1 right, 2 both
    int32_t joy_held;   // port 1 is held at joy_bits before every frame
    int32_t joy_bits;
    char shot[64];      // a file name in the shot folder, never a path
    int32_t rewind;     // frames, for SCRIPT_REWIND
    int32_t refused;    // the text cannot be read as written: every tick answers SCRIPT_ERROR
    char message[1024]; // room for a line quoted with every byte escaped
};

// The stepper over LENGTH bytes of TEXT. A text that would read otherwise than it is written (a
// NUL byte, a carriage return that ends no line, a line too long, more than SCRIPT_MAX_BYTES) is
// refused whole, before it moves anything, with the line that shows it.
void script_init(Script *s, const char *text, size_t length);
int script_tick(Script *s, Machine *m);
// The name a script gives an Amiga raw key: its key name, else "0x" and two hex digits written
// into `buffer`.
const char *script_key_name(int code, char *buffer, size_t size);
// Joystick bits as a `joy` argument ("none", "up+fire"), written into `buffer`.
const char *script_joy_text(int bits, char *buffer, size_t size);
// The number of distinct colours in the 320 x 256 captured picture.
int script_colours(const Machine *m);
