/* guest_text.c - writes to the console what a terminal must never be given raw (a window title
 * and a clipboard write by OSC, a screen clear, an 8-bit CSI, a NUL, a carriage return), lines
 * dressed as the host's own, a Latin-1 letter and a backslash; then asks for a library and opens
 * a file whose names carry the same, the file in a mode that stops the machine, so that the log
 * and the fatal report quote them. */
#include <kit.h>

static const char console[] = "title \x1b]0;owned\x07 clear \x1b[2J csi \x9b" "31m end\n"
                              "state saved to /tmp/forged (frame 1)\n"
                              "caf\xe9 back\\slash, not \\x1b\r over\n"
                              "nul \0 byte, and no line end";

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    Write(Output(), console, sizeof console - 1);
    OpenLibrary("\x1b[2J\nstate saved to /tmp/library (frame 2)\n.library", 0);
    Open("\x1b]52;c;b3duZWQ=\x07\nshot /tmp/forged.png (frame 3, 2 colours)", MODE_NEWFILE);
    return 0;
}
