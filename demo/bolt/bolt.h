/* bolt.h - Bolt, the pinball demo on the five Bolt disks: the system structures it uses, the
 * table and ball records, and what its modules offer each other.
 *
 * main.c runs the program (start-up, the frame loop, the title, a game, the clock and the high
 * score), screen.c owns the display (screen, window, copper gradient, ball sprite, font and
 * drawing), table.c reads a table's files and moves the ball, sound.c plays the effects. */
#ifndef BOLT_H
#define BOLT_H

#include <kit.h>
#include <amiga/devices.h>
#include <amiga/graphics.h>
#include <amiga/graphics_types.h>
#include <amiga/intuition.h>
#include <amiga/intuition_types.h>

#define MEMF_PUBLIC 1UL
#define MEMF_CHIP 2UL
#define MEMF_CLEAR 0x10000UL

/* ---- exec. */

struct Node {
    struct Node *ln_Succ, *ln_Pred;
    UBYTE ln_Type;
    BYTE ln_Pri;
    char *ln_Name;
};

struct Message {
    struct Node mn_Node;
    struct MsgPort *mn_ReplyPort;
    UWORD mn_Length;
};

struct IORequest {
    struct Message io_Message;
    struct Device *io_Device;
    APTR io_Unit;
    UWORD io_Command;
    UBYTE io_Flags;
    BYTE io_Error;
};

struct timeval {
    ULONG tv_secs, tv_micro;
};

struct timerequest {
    struct IORequest tr_node;
    struct timeval tr_time;
};

struct IOAudio {
    struct IORequest ioa_Request;
    WORD ioa_AllocKey;
    BYTE *ioa_Data;
    ULONG ioa_Length;
    UWORD ioa_Period;
    UWORD ioa_Volume;
    UWORD ioa_Cycles;
    struct Message ioa_WriteMsg;
};

_Static_assert(sizeof(struct IORequest) == 32, "IORequest");
_Static_assert(sizeof(struct timerequest) == 40, "timerequest");
_Static_assert(sizeof(struct IOAudio) == 68, "IOAudio");

/* ---- intuition. */

#define IDCMP_RAWKEY 0x400UL
#define IDCMP_INTUITICKS 0x400000UL

/* Raw key codes. */
enum {
    KEY_SPACE = 0x40, KEY_RETURN = 0x44, KEY_ESCAPE = 0x45, KEY_F1 = 0x50, KEY_F4 = 0x53,
    KEY_LEFT_SHIFT = 0x60, KEY_RIGHT_SHIFT = 0x61, KEY_RELEASED = 0x80,
};

/* ---- The screen: 320 x 256, five planes. The table takes the left 224 pixels, the panel the
 * rest. */

#define SCREEN_WIDTH 320
#define SCREEN_HEIGHT 256
#define PANEL_LEFT 224

/* Pens. 0 is the sky, which the copper list shades band by band; 21-23 colour the ball sprite. */
enum {
    PEN_SKY, PEN_WALL, PEN_KICKER, PEN_FLIPPER, PEN_RING, PEN_BUMPER, PEN_LIT, PEN_LANE,
    PEN_PANEL, PEN_TITLE, PEN_TEXT, PEN_DIGITS, PEN_EDGE, PEN_BALL = 21,
};
#define TABLE_PENS 8 /* pens 0-7 are the table's own */

/* ---- A table, as its two files on its disk describe it. Coordinates are screen pixels. */

#define MAX_BUMPERS 8
#define MAX_WALLS 24
#define BUMPER_RADIUS 10

struct Segment {
    WORD x1, y1, x2, y2;
};

struct Bumper {
    WORD x, y;
    UWORD points;
};

struct Table {
    char name[16];
    WORD gravity;            /* 1/256 pixel per frame, gained every frame */
    UWORD sky[2];            /* the gradient: its first band and its last */
    UWORD pens[TABLE_PENS];  /* pen 0 shows only above the screen, before the sky begins */
    UWORD ball[3];           /* the sprite's three colours */
    UWORD bumper_count, wall_count;
    struct Bumper bumpers[MAX_BUMPERS];
    struct Segment walls[MAX_WALLS];
    UBYTE kicker[MAX_WALLS]; /* the wall kicks the ball away and scores */
};

/* ---- Play: the ball (position and speed in 1/256 pixel), the flippers and the score. */

#define FLIPPER_TOP 8 /* flipper positions run from 0 (down) to FLIPPER_TOP (up) */

struct Flipper {
    WORD x, y;  /* the pivot */
    BYTE side;  /* 1 the left flipper, -1 the right one (mirrored) */
    UBYTE pos;
    UBYTE held; /* its key is down */
    UBYTE firing; /* it swings up to the top whatever the key does meanwhile */
    UBYTE drawn;  /* the position the screen shows */
};

struct Play {
    const struct Table *table;
    LONG x, y, vx, vy;
    struct Flipper flippers[2];
    ULONG score;
    UBYTE lit[MAX_BUMPERS]; /* frames each bumper stays lit */
    UBYTE redraw;           /* bumpers whose light went on or off in the last step */
    UBYTE nudge_wait;       /* frames before the next nudge counts */
};

/* What a frame of play brought: bits of table_step's result. */
enum {
    EVENT_BUMPER = 1, EVENT_KICKER = 2, EVENT_DRAIN = 4,
};

/* ---- The modules. */

/* table.c */
int table_load(struct Table *t, int disk);
void table_start(struct Play *p, const struct Table *t);
void table_serve(struct Play *p);
int table_in_lane(const struct Play *p);
void table_launch(struct Play *p);
void table_nudge(struct Play *p);
void table_flipper_key(struct Play *p, int which, int down);
ULONG table_step(struct Play *p);
void table_flipper_tip(const struct Flipper *f, int pos, WORD *x, WORD *y);
extern const struct Segment table_frame[];
extern const int table_frame_count;
extern const struct Segment table_gate;

/* screen.c */
int screen_open(void);
struct Window *screen_window(void);
void screen_palette(const UWORD *pens, int first, int count);
void screen_set_colour(int pen, UWORD colour);
void screen_sky(UWORD top, UWORD bottom);
void screen_ball(const struct Play *p);
void screen_hide_ball(void);
void screen_clear(void);
void screen_text(WORD x, WORD y, UBYTE pen, UBYTE paper, const char *text);
void screen_big_text(WORD x, WORD y, UBYTE pen, const char *text);
void screen_box(WORD x1, WORD y1, WORD x2, WORD y2, UBYTE pen);
void screen_table(const struct Play *p);
void screen_bumper(const struct Play *p, int i);
void screen_flipper(const struct Flipper *f, int pos, UBYTE pen);

/* sound.c */
enum { SOUND_BUMPER, SOUND_KICKER, SOUND_FLIPPER, SOUND_LAUNCH, SOUND_DRAIN, SOUND_COUNT };
int sound_open(void);
void sound_play(int effect);

#endif
