/* sprite_copper.c - sprites driven by the copper alone (sprite DMA off), in a window smaller
 * than the standard one (lines 64-271, lores 0xA1-0x1A0) so that they cross its edges into the
 * border. Every frame the copper first writes SPRxPOS and SPRxCTL of all eight (which hides them),
 * then from line 40 new SPRxDATB and SPRxDATA words every four lines: sprites 0-3 on lines 4k,
 * 4-7 on lines 4k + 2, at the line's start, over the striped background. Sprite 0 straddles the
 * window's left edge, 2 its right edge, 3 sits in the right border, the pair 4-5 (attached) in
 * the left border.
 *
 *   lines  41-56   BRDSPRT without ECSENA: above the window, nothing shows
 *   lines  57-72   ECSENA and BRDSPRT: sprites in the top border and across the window's edge
 *   lines  73-88   ECSENA without BRDSPRT: sprites cut at the window's sides
 *   lines  89-104  neither
 *   lines 105-120  both again, inside the window's lines
 *   lines 121-151  sprite 6 hidden by a SPRxCTL write (125), still hidden after a SPRxDATB
 *                  write (129), shown again by SPRxDATA (133);
 *                  sprite 7 moved by SPRxPOS writes (129, 137); sprite 1 given a new SPRxDATB
 *                  alone (141)
 *   lines 152-183  sprites 0-3 only (4-7 hidden), 32 pixels wide from 152, 64 from 168: each
 *                  written word makes the whole image
 *   lines 185-215  high-resolution sprites, sprites 0-3 with the four sub-pixel values
 *   lines 216-271  PF2P 0, 1, 2, 3, 4 for eight lines each, then 2
 *   lines 273-284  ECSENA and BRDSPRT below the window; lines 285-292 with BRDRBLNK too (a
 *                  black border); from line 293 ECSENA and BRDRBLNK cleared, BRDSPRT left set */
#include "sprite.h"

static const int starts[8] = {0x98, 0x100, 0x198, 0x1B3, 0x7C, 0x7C, 0x130, 0x160};

/* The image word of sprite n (plane b) from line `line` on: a different asymmetric pattern
 * every four lines. */
static UWORD word_for(int n, int b, int line)
{
    const int j = (line / 4 + n * 3 + b * 5) & 15;
    const UWORD base = b ? 0xF18C : 0xC3A5;
    return (UWORD)((base >> j | base << (16 - j)) ^ (n << 4));
}

static void data_moves(int n, int line)
{
    cop_move(SPR0DATA + 8 * n + 2, word_for(n, 1, line));
    cop_move(SPR0DATA + 8 * n, word_for(n, 0, line));
}

static void ctl_move(int n, int flags)
{
    cop_move(SPR0CTL + 8 * n, spr_ctl(0, 0, starts[n], (n == 5 ? SPR_ATTACH : 0) | flags));
}

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    takeover();
    UWORD *list = cop_begin(2400);
    cop_palette(0x0C00);
    cop_display(0x1200, 0x40A1, 0x10A1, 0x48, 0xC0);
    cop_move(BPL1MOD, 8);
    cop_move(BPL2MOD, 8);
    cop_long(BPL1PT, spr_background());
    for (int n = 0; n < 8; n++) {
        cop_move(SPR0POS + 8 * n, spr_pos(0, starts[n]));
        ctl_move(n, 0);
    }
    for (int line = 40; line <= 300; line++) {
        const int hidden47 = line >= 151 && line < 186;
        cop_line(line);
        /* Registers first, then image words: a SPRxCTL write hides until the next SPRxDATA. */
        switch (line) {
        case 41: cop_move(BPLCON3, 0x0C02); break;
        case 57: cop_move(BPLCON0, 0x1201); break;
        case 73: cop_move(BPLCON3, 0x0C00); break;
        case 89: cop_move(BPLCON0, 0x1200); break;
        case 105:
            cop_move(BPLCON0, 0x1201);
            cop_move(BPLCON3, 0x0C02);
            break;
        case 121:
            cop_move(BPLCON0, 0x1200);
            cop_move(BPLCON3, 0x0C00);
            break;
        case 125: ctl_move(6, 0); break;
        case 129:
            cop_move(SPR0POS + 8 * 7, spr_pos(0, starts[7] + 6));
            cop_move(SPR0DATA + 8 * 6 + 2, 0x0FF0);
            break;
        case 133: cop_move(SPR0DATA + 8 * 6, 0x8001); break;
        case 137: cop_move(SPR0POS + 8 * 7, spr_pos(0, starts[7] - 16)); break;
        case 141: cop_move(SPR0DATA + 8 * 1 + 2, 0xFF00); break;
        case 151:
            for (int n = 4; n < 8; n++) ctl_move(n, 0);
            break;
        case 152: cop_move(FMODE, 0x0004); break;
        case 168: cop_move(FMODE, 0x000C); break;
        case 184: cop_move(FMODE, 0); break;
        case 185:
            cop_move(BPLCON3, 0x0C80);
            for (int n = 0; n < 4; n++) ctl_move(n, n << 3);
            break;
        case 187: ctl_move(6, SPR_SUB2); break;
        case 215:
            cop_move(BPLCON3, 0x0C00);
            for (int n = 0; n < 4; n++) ctl_move(n, 0);
            ctl_move(6, 0);
            break;
        case 217: cop_move(BPLCON2, 0 << 3); break;
        case 225: cop_move(BPLCON2, 1 << 3); break;
        case 233: cop_move(BPLCON2, 2 << 3); break;
        case 241: cop_move(BPLCON2, 3 << 3); break;
        case 249: cop_move(BPLCON2, 4 << 3); break;
        case 257: cop_move(BPLCON2, 2 << 3); break;
        case 273:
            cop_move(BPLCON0, 0x1201);
            cop_move(BPLCON3, 0x0C02);
            break;
        case 285: cop_move(BPLCON3, 0x0C22); break;
        case 293:
            cop_move(BPLCON0, 0x1200);
            cop_move(BPLCON3, 0x0C02);
            break;
        default: break;
        }
        if (line % 4 == 0)
            for (int n = 0; n < 4; n++) data_moves(n, line);
        if (line % 4 == 2 && !hidden47)
            for (int n = 4; n < 8; n++)
                if (n != 6 || line < 121 || line > 133) data_moves(n, line);
    }
    cop_end();
    show(list, DMA_BPL);
    return 0;
}
