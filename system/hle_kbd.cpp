// hle_kbd.cpp - keyboard.device: the key matrix, and every key passed on to the console.
#include "hle.h"

void hle_kbd_build(Machine *) {}
void hle_kbd_key(Machine *, uint8_t) {}
int hle_kbd_io(Machine *m, uint32_t) {
    amiga_fatal(m, "keyboard.device: I/O is not implemented");
    return -1;
}
