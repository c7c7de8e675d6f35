/* copper_wait.c - the copper's WAIT and SKIP against the beam, with no bitplanes: colour changes
 * of the border at the starts of lines and inside them, so the picture shows where each write
 * lands.
 *   lines 0x30-0x4F   a staircase: line n waits for horizontal position 0x40 + 4 (n - 0x30),
 *                     then writes three colours in a row (two slots each)
 *   lines 0x58-0x5F   waits for positions near the end of the line, 0xD0-0xDE, and one past
 *                     the copper's last slot (0xE2), met only at the start of the next line
 *   lines 0x68-0x77   a WAIT whose horizontal mask ignores the low bits (0x7C): met at the
 *                     first position of its 8-clock group
 *   lines 0x80-0x8F   a WAIT with the vertical mask 0x0F whose line differs in its high
 *                     nibble: on even lines it matches the line, on odd lines the line before
 *   lines 0x98-0xA7   SKIP: on lines below 0xA0 the MOVE after the SKIP runs, from 0xA0 it is
 *                     skipped; a second SKIP on a horizontal position inside the line
 *   lines 0xB0-0xBF   COPJMP2 from inside a line into a second list, which jumps on with
 *                     COPJMP1 after pointing COP1LC at a third list; that one points it back at
 *                     the first, where the next frame starts
 *   lines 0xFF-0x10F  the wrap idiom (WAIT 0xFFDF) and waits past line 255
 * The colours are set in the horizontal blank of every line first, so each line starts dark. */
#include "chipset.h"

static const UWORD colours[] = {0xF00, 0x0F0, 0x00F, 0xFF0, 0x0FF, 0xF0F, 0xFFF, 0x888};

static void line_start(UWORD line) { cop_wait(line, 0x00); cop_move(COLOR00, 0x112); }

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    takeover();
    UWORD *list = cop_begin(1200);
    UWORD *second = cop_begin(40);
    UWORD *third = cop_begin(40);

    /* The second list: a colour, then a jump back into the first list through COP1LC, which it
     * points at the third list's tail. */
    cop_at = second;
    cop_move(COLOR00, 0x0FF);
    cop_move(COLOR00, 0xF0F);
    cop_long(COP1LC, (ULONG)third);
    cop_move(COPJMP1, 0);

    /* The first list, built below; the third list continues it (filled in at the end). */
    cop_at = list;
    cop_display(0x0200, 0x2C81, 0x2CC1, 0x38, 0xD0);
    cop_long(COP2LC, (ULONG)second);
    cop_sprites(0);
    for (UWORD n = 0x30; n < 0x50; n++) {
        line_start(n);
        cop_wait(n, (UWORD)(0x40 + 4 * (n - 0x30)));
        cop_move(COLOR00, colours[0]);
        cop_move(COLOR00, colours[1]);
        cop_move(COLOR00, colours[2]);
    }
    for (UWORD n = 0x58; n < 0x60; n++) {
        line_start(n);
        cop_wait(n, n == 0x5F ? 0xE2 : (UWORD)(0xD0 + 2 * (n - 0x58)));
        cop_move(COLOR00, colours[3]);
    }
    for (UWORD n = 0x68; n < 0x78; n++) {
        line_start(n);
        cop_at[0] = (UWORD)(n << 8 | ((0x60 + 2 * (n - 0x68)) & 0xFE) | 1);
        cop_at[1] = 0xFF7C;
        cop_at += 2;
        cop_move(COLOR00, colours[4]);
    }
    for (UWORD n = 0x80; n < 0x90; n++) {
        line_start(n);
        UWORD nibble = n & 1 ? (n - 1) & 0x0F : n & 0x0F;
        cop_at[0] = (UWORD)((0xF0 | nibble) << 8 | 0x91);
        cop_at[1] = 0x8FFE;
        cop_at += 2;
        cop_move(COLOR00, colours[5]);
    }
    for (UWORD n = 0x98; n < 0xA8; n++) {
        line_start(n);
        cop_wait(n, 0x50);
        cop_skip(0xA0, 0x00);
        cop_move(COLOR00, colours[0]);
        cop_move(COLOR00, colours[6]);
        cop_skip(n, 0x90);
        cop_move(COLOR00, colours[2]);
        cop_wait(n, 0xA0);
        cop_move(COLOR00, colours[7]);
    }
    for (UWORD n = 0xB0; n <= 0xB8; n++) line_start(n);
    cop_wait(0xB8, 0x70);
    cop_move(COPJMP2, 0);

    /* The third list: what the first list would have done next. */
    cop_at = third;
    cop_move(COLOR00, 0xFF0);
    cop_long(COP1LC, (ULONG)list);
    cop_wait(0xB9, 0x00);
    cop_move(COLOR00, 0x112);
    cop_wait(0xFF, 0x00);
    cop_move(COLOR00, 0x620);
    cop_wait(0xFF, 0xDE);
    cop_move(COLOR00, 0x026);
    cop_wait(0x04, 0x40);
    cop_move(COLOR00, 0x0F0);
    cop_wait(0x08, 0x00);
    cop_move(COLOR00, 0x112);
    cop_wait(0x0C, 0x80);
    cop_move(COLOR00, 0xF80);
    cop_wait(0x0D, 0x00);
    cop_move(COLOR00, 0x112);
    cop_end();
    show(list, 0);
    return 0;
}
