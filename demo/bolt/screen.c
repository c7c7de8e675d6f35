/* screen.c - the display: a 320 x 256 custom screen of five planes behind one borderless window,
 * the sky (colour 0 shaded band by band by a user copper list), the ball as hardware sprite 2,
 * the disk font FONTS:bolt/8, and the drawing of the table. Bumpers are blitted from two
 * pictures made at start-up; everything else is drawn through the window's RastPort. */
#include "bolt.h"

#define CUSTOMSCREEN 0x000F
#define WFLG_BACKDROP 0x0100UL
#define WFLG_BORDERLESS 0x0800UL
#define WFLG_ACTIVATE 0x1000UL
#define WFLG_RMBTRAP 0x10000UL

#define GFX_CHIPREVBITS0(base) (*((UBYTE *)(base) + 236))
#define GFXF_AA_ALICE 0x04
#define CUSTOM_DMACON ((volatile UWORD *)0xDFF096)
#define DMAF_SETCLR 0x8000
#define DMAF_SPRITE 0x0020
#define CUSTOM_COLOR00 ((APTR)0xDFF180)

#define SKY_BANDS 32
#define SKY_BAND_LINES (SCREEN_HEIGHT / SKY_BANDS)
#define SKY_INSTRUCTIONS (2 * SKY_BANDS + 2) /* a MOVE and a WAIT a band, the end, and a spare */

#define BALL_SPRITE 2
#define BALL_LINES 8
#define BUMPER_SIZE (2 * BUMPER_RADIUS + 4)

/* What a disk font file's first hunk holds after its MOVEQ #-1,D0 and RTS. */
struct DiskFontHeader {
    UBYTE dfh_DF[14]; /* a Node */
    UWORD dfh_FileID;
    UWORD dfh_Revision;
    LONG dfh_Segment;
    char dfh_Name[32];
    struct TextFont dfh_TF;
};
#define DFH_ID 0x0F80

static struct Screen *screen;
static struct Window *window;
static struct ViewPort *vp;
static struct RastPort *rp;
static struct TextFont *font;
static struct UCopList *sky;
static struct SimpleSprite ball;
static struct BitMap bumper_art; /* the bumper at x 0, lit at x BUMPER_SIZE */

/* The colours shown; pens 0-7 and the ball's come from the title or the table. */
static UWORD palette[32] = {
    [PEN_PANEL] = 0x112, [PEN_TITLE] = 0xF60, [PEN_TEXT] = 0xBBC, [PEN_DIGITS] = 0xFE4, [PEN_EDGE] = 0x668,
};

/* The ball, lit from the upper left: pixel colours 1-3 are pens 21-23. */
static const UWORD ball_shape[BALL_LINES][2] = {
    {0x3C00, 0x0000}, {0x4200, 0x3C00}, {0x9E00, 0x7E00}, {0xBF00, 0x7F00},
    {0x7F00, 0xFF00}, {0x7E00, 0xFE00}, {0x3C00, 0x7E00}, {0x0000, 0x3C00},
};

static int load_font(void)
{
    BPTR segment = LoadSeg("FONTS:bolt/8");
    if (!segment) return 0;
    struct DiskFontHeader *header = (struct DiskFontHeader *)((UBYTE *)BADDR(segment) + 8);
    if (header->dfh_FileID != DFH_ID) return 0;
    font = &header->dfh_TF;
    return 1;
}

/* A user copper list of one block, set up by hand as UCopperListInit would. */
static struct UCopList *new_copper_list(int count)
{
    struct UCopList *list = AllocMem(sizeof *list, MEMF_PUBLIC | MEMF_CLEAR);
    struct CopList *block = AllocMem(sizeof *block, MEMF_PUBLIC | MEMF_CLEAR);
    struct CopIns *instructions = AllocMem(count * sizeof *instructions, MEMF_PUBLIC | MEMF_CLEAR);
    if (!list || !block || !instructions) return 0;
    block->CopIns = block->CopPtr = instructions;
    block->MaxCount = (WORD)count;
    list->FirstCopList = list->CopList = block;
    return list;
}

static void disc(struct RastPort *r, WORD x, WORD y, WORD radius, UBYTE pen)
{
    SetAPen(r, pen);
    for (WORD dy = -radius; dy <= radius; dy++) {
        WORD w = radius;
        while (w * w + dy * dy > radius * radius) w--;
        RectFill(r, x - w, y + dy, x + w, y + dy);
    }
}

/* The two bumper pictures, drawn once into a bitmap of their own. */
static int make_bumper_art(void)
{
    static struct RastPort art;
    const WORD c = BUMPER_SIZE / 2;
    InitBitMap(&bumper_art, 5, 2 * BUMPER_SIZE, BUMPER_SIZE);
    for (int p = 0; p < 5; p++) {
        bumper_art.Planes[p] = AllocRaster(2 * BUMPER_SIZE, BUMPER_SIZE);
        if (!bumper_art.Planes[p]) return 0;
    }
    InitRastPort(&art);
    art.BitMap = &bumper_art;
    SetRast(&art, PEN_SKY);
    disc(&art, c, c, BUMPER_RADIUS, PEN_RING);
    disc(&art, c, c, BUMPER_RADIUS - 3, PEN_BUMPER);
    disc(&art, c - 2, c - 2, 2, PEN_LIT);
    disc(&art, BUMPER_SIZE + c, c, BUMPER_RADIUS, PEN_LIT);
    disc(&art, BUMPER_SIZE + c, c, BUMPER_RADIUS - 5, PEN_BUMPER);
    return 1;
}

static int make_ball(void)
{
    UWORD *data = AllocMem(sizeof ball_shape + 8, MEMF_CHIP | MEMF_CLEAR); /* and the control and end words */
    if (!data || GetSprite(&ball, BALL_SPRITE) != BALL_SPRITE) return 0;
    memcpy(data + 2, ball_shape, sizeof ball_shape);
    ball.height = BALL_LINES;
    ChangeSprite(vp, &ball, data);
    screen_hide_ball();
    *CUSTOM_DMACON = DMAF_SETCLR | DMAF_SPRITE;
    return 1;
}

int screen_open(void)
{
    SetChipRev(SETCHIPREV_BEST);
    if (!(GFX_CHIPREVBITS0(GfxBase) & GFXF_AA_ALICE)) {
        printf("bolt: this needs the AGA chipset\n");
        return 0;
    }
    if (!load_font()) {
        printf("bolt: no font FONTS:bolt/8\n");
        return 0;
    }
    struct NewScreen ns = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 5, 0, 1, 0, CUSTOMSCREEN, 0, 0, 0, 0};
    if (!(screen = OpenScreen(&ns))) return 0;
    struct NewWindow nw = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 1, IDCMP_RAWKEY | IDCMP_INTUITICKS,
                           WFLG_BACKDROP | WFLG_BORDERLESS | WFLG_ACTIVATE | WFLG_RMBTRAP,
                           0, 0, 0, screen, 0, 0, 0, 0, 0, CUSTOMSCREEN};
    if (!(window = OpenWindow(&nw))) return 0;
    vp = SCREEN_VIEWPORT(screen);
    rp = WINDOW_RPORT(window);
    SetFont(rp, font);
    LoadRGB4(vp, palette, 32);
    if (!(sky = new_copper_list(SKY_INSTRUCTIONS)) || !make_bumper_art() || !make_ball()) return 0;
    Forbid();
    vp->UCopIns = sky;
    Permit();
    return 1;
}

struct Window *screen_window(void) { return window; }

void screen_palette(const UWORD *colours, int first, int count)
{
    memcpy(palette + first, colours, count * sizeof *colours);
    LoadRGB4(vp, palette, 32);
}

void screen_set_colour(int pen, UWORD colour)
{
    palette[pen] = colour;
    SetRGB4(vp, pen, colour >> 8, colour >> 4 & 15, colour & 15);
}

static UWORD blend(UWORD from, UWORD to, int step, int steps)
{
    UWORD colour = 0;
    for (int shift = 0; shift < 12; shift += 4) {
        int a = from >> shift & 15, b = to >> shift & 15;
        colour |= (UWORD)((a + (b - a) * step / steps) << shift);
    }
    return colour;
}

/* Colour 0 from `top` in the first band to `bottom` in the last, and the display remade. */
void screen_sky(UWORD top, UWORD bottom)
{
    struct CopList *block = sky->FirstCopList;
    block->CopPtr = block->CopIns;
    block->Count = 0;
    for (int band = 0; band < SKY_BANDS; band++) {
        if (band) {
            CWait(sky, band * SKY_BAND_LINES, 0);
            CBump(sky);
        }
        CMove(sky, CUSTOM_COLOR00, blend(top, bottom, band, SKY_BANDS - 1));
        CBump(sky);
    }
    CWait(sky, 10000, 255); /* the end of the list */
    CBump(sky);
    RethinkDisplay();
}

void screen_ball(const struct Play *p) { MoveSprite(vp, &ball, (p->x >> 8) - 4, (p->y >> 8) - 4); }

/* Below the last line the sprite never starts. */
void screen_hide_ball(void) { MoveSprite(vp, &ball, 0, SCREEN_HEIGHT + 16); }

void screen_clear(void) { SetRast(rp, PEN_SKY); }

/* `text` with its top-left corner at (x, y), on `paper`. */
void screen_text(WORD x, WORD y, UBYTE pen, UBYTE paper, const char *text)
{
    SetAPen(rp, pen);
    SetBPen(rp, paper);
    SetDrMd(rp, JAM2);
    Move(rp, x, y + font->tf_Baseline);
    Text(rp, text, strlen(text));
}

/* `text` four times the font's size, a block for each of its pixels, over what is there. */
void screen_big_text(WORD x, WORD y, UBYTE pen, const char *text)
{
    const UBYTE *rows = font->tf_CharData;
    const ULONG *locations = font->tf_CharLoc;
    SetAPen(rp, pen);
    for (; *text; text++, x += 4 * font->tf_XSize) {
        const int c = (UBYTE)*text, lo = font->tf_LoChar, hi = font->tf_HiChar;
        const int glyph = c >= lo && c <= hi ? c - lo : hi - lo + 1; /* others share the glyph after HiChar */
        ULONG first = locations[glyph] >> 16, width = locations[glyph] & 0xFFFF;
        for (int r = 0; r < font->tf_YSize; r++)
            for (ULONG i = 0; i < width; i++) {
                ULONG bit = first + i;
                if (rows[r * font->tf_Modulo + bit / 8] & 0x80 >> (bit & 7))
                    RectFill(rp, x + 4 * i, y + 4 * r, x + 4 * i + 3, y + 4 * r + 3);
            }
    }
}

void screen_box(WORD x1, WORD y1, WORD x2, WORD y2, UBYTE pen)
{
    SetAPen(rp, pen);
    RectFill(rp, x1, y1, x2, y2);
}

static void line(const struct Segment *s, UBYTE pen)
{
    SetAPen(rp, pen);
    Move(rp, s->x1, s->y1);
    Draw(rp, s->x2, s->y2);
}

void screen_bumper(const struct Play *p, int i)
{
    const struct Bumper *b = &p->table->bumpers[i];
    BltBitMap(&bumper_art, p->lit[i] ? BUMPER_SIZE : 0, 0, SCREEN_BITMAP(screen), b->x - BUMPER_SIZE / 2,
              b->y - BUMPER_SIZE / 2, BUMPER_SIZE, BUMPER_SIZE, 0xC0, 0xFF, 0);
}

/* A flipper at a position, five lines thick. */
void screen_flipper(const struct Flipper *f, int pos, UBYTE pen)
{
    WORD x, y;
    table_flipper_tip(f, pos, &x, &y);
    SetAPen(rp, pen);
    for (int dy = -2; dy <= 2; dy++) {
        Move(rp, f->x, f->y + dy);
        Draw(rp, x, y + dy);
    }
}

/* The whole table at rest, with the panel's background beside it. */
void screen_table(const struct Play *p)
{
    const struct Table *t = p->table;
    screen_clear();
    for (int i = 0; i < table_frame_count; i++) line(&table_frame[i], PEN_WALL);
    for (int i = 0; i < t->wall_count; i++) {
        struct Segment s = t->walls[i];
        line(&s, t->kicker[i] ? PEN_KICKER : PEN_WALL);
        if (!t->kicker[i]) continue;
        s.x1++, s.x2++; /* kickers are two pixels thick */
        line(&s, PEN_KICKER);
    }
    line(&table_gate, PEN_LANE);
    for (int y = 120; y < 240; y += 12) screen_box(204, y, 207, y + 5, PEN_LANE); /* the plunger lane's arrows */
    for (int i = 0; i < t->bumper_count; i++) screen_bumper(p, i);
    for (int i = 0; i < 2; i++) screen_flipper(&p->flippers[i], p->flippers[i].pos, PEN_FLIPPER);
    screen_box(PANEL_LEFT, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, PEN_PANEL);
    screen_box(PANEL_LEFT, 0, PANEL_LEFT + 1, SCREEN_HEIGHT - 1, PEN_EDGE);
}
