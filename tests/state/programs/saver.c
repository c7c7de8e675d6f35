/* saver.c - a game that saves without end: every frame it fills its save file with the next
 * counter value, written in place with one Write, so that each version of the disk is the whole
 * file holding one value. */
#include <kit.h>

#define SAVE_BYTES 16384

int main(const char *args, ULONG length)
{
    static unsigned char buffer[SAVE_BYTES];
    (void)args;
    (void)length;
    BPTR file = Open("save", MODE_OLDFILE);
    if (!file) {
        PutStr("saver: no save file\n");
        return 20;
    }
    for (unsigned count = 1;; count++) {
        for (int i = 0; i < SAVE_BYTES; i++) buffer[i] = (unsigned char)count;
        Seek(file, 0, OFFSET_BEGINNING);
        Write(file, buffer, SAVE_BYTES);
        Delay(1);
    }
}
