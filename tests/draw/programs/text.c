/* text.c - Text, TextLength and SetFont with two disk fonts loaded from FONTS:, pausing after each
 * step while the host reads the bitmap: the fixed 8-pixel block/5 in JAM2, drawn over again in
 * COMPLEMENT, and in JAM1 with characters outside its range; the proportional kern/4 with its
 * space and kern tables and a TxSpacing of 1. */
#include "drawtest.h"

#define DFH_ID 0x0F80

/* What a font file's first hunk holds after its MOVEQ #-1,D0 and RTS. */
struct DiskFontHeader {
    UBYTE dfh_DF[14]; /* a Node */
    UWORD dfh_FileID;
    UWORD dfh_Revision;
    LONG dfh_Segment;
    char dfh_Name[32];
    struct TextFont dfh_TF;
};

static struct TextFont *load_font(const char *path)
{
    BPTR segment = LoadSeg(path);
    if (!segment) return 0;
    struct DiskFontHeader *header = (struct DiskFontHeader *)((UBYTE *)BADDR(segment) + 8);
    return header->dfh_FileID == DFH_ID ? &header->dfh_TF : 0;
}

static void text_at(struct RastPort *rp, WORD x, WORD y, const char *text)
{
    Move(rp, x, y);
    Text(rp, text, strlen(text));
}

int main(const char *args, ULONG length)
{
    static struct RastPort rp;
    static struct BitMap bm;
    (void)args, (void)length;
    if (!open_graphics()) return 20;
    struct TextFont *block = load_font("FONTS:block/5"), *kern = load_font("FONTS:kern/4");
    if (!block || !kern) {
        printf("no fonts\n");
        return 20;
    }
    if (!draw_on_new_bitmap(&rp, &bm, 2, 32, 8)) return 20;
    rp.AlgoStyle = 1;
    SetFont(&rp, block);
    printf("block: height %d width %d baseline %d style %d\n", rp.TxHeight, rp.TxWidth, rp.TxBaseline,
           rp.AlgoStyle);
    SetAPen(&rp, 1);
    SetBPen(&rp, 2);
    text_at(&rp, 2, 4, "AB");
    printf("jam2: length %d, cp %d %d\n", TextLength(&rp, "AB", 2), rp.cp_x, rp.cp_y);
    pause_for_host("jam2");
    SetDrMd(&rp, COMPLEMENT);
    text_at(&rp, 2, 4, "AB");
    pause_for_host("complement");
    SetRast(&rp, 3);
    SetDrMd(&rp, JAM1);
    text_at(&rp, 2, 4, "BZ@");
    printf("jam1: length %d, cp %d\n", TextLength(&rp, "BZ@", 3), rp.cp_x);
    pause_for_host("jam1");

    SetFont(&rp, kern);
    SetRast(&rp, 0);
    SetDrMd(&rp, JAM2);
    rp.TxSpacing = 1;
    text_at(&rp, 2, 2, "abcz");
    printf("kern: length %d, cp %d\n", TextLength(&rp, "abcz", 4), rp.cp_x);
    pause_for_host("kern");
    return 0;
}
