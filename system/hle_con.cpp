// hle_con.cpp - the console: the self-drawn Workbench screen, one CON: window with its text
// interpreter and line input, and EasyRequestArgs requesters.
#include "hle.h"

void hle_con_vblank(Machine *) {}
int hle_con_park(Machine *m) {
    amiga_fatal(m, "console: reading a line is not implemented");
    return 0;
}
int hle_con_request_park(Machine *m) {
    amiga_fatal(m, "intuition.library: a requester is not implemented");
    return 0;
}
void hle_con_key(Machine *, uint8_t) {}
int hle_con_request(Machine *m, uint32_t, uint32_t, uint32_t, uint32_t) {
    amiga_fatal(m, "intuition.library: EasyRequestArgs is not implemented");
    return 0;
}
