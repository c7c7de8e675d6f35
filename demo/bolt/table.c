/* table.c - a table's two text files, read from its own disk by volume name, and the ball's
 * motion: gravity, the frame of the table and its walls, kickers, bumpers and flippers, each a
 * capsule (a segment with a thickness) that the ball bounces off.
 *
 * Positions are in 1/256 pixel and speeds in 1/256 pixel per frame; collisions are worked out
 * in 1/16 pixel so that the products stay within 32 bits (only the place along a segment takes
 * a 64-bit division). A frame moves the ball in four steps of at most two pixels, less than any
 * capsule's reach, so that it never passes through one. */
#include "bolt.h"

#define FILE_MAX 2048
#define SUBSTEPS 4
#define SPEED_MAX 2048   /* eight pixels a frame */
#define BALL_RADIUS 4
#define FLIPPER_RADIUS 3
#define LIT_FRAMES 8
#define NUDGE_FRAMES 25
#define SETTLE 64        /* slower than this, the ball does not bounce */
#define DRAIN_Y 264
#define KICKER_POINTS 50

/* The walls every table has: its outline with the cut corners, the plunger lane on the right
 * with the floor the ball is served on, and the two guides that lead down to the flippers. */
const struct Segment table_frame[] = {
    {8, 184, 8, 40},      {8, 40, 40, 8},       {40, 8, 168, 8},      {168, 8, 215, 55},
    {215, 55, 215, 250},  {196, 250, 196, 72},  {196, 246, 215, 246}, {8, 184, 56, 218},
    {196, 184, 148, 218},
};
const int table_frame_count = sizeof table_frame / sizeof table_frame[0];

/* The plunger lane's gate: it lets the ball out and turns it away when it falls back, to the
 * left and off into the table. */
const struct Segment table_gate = {196, 74, 215, 62};

static const struct Flipper flipper_pivots[2] = {
    {62, 224, 1, 0, 0, 0, 0},
    {142, 224, -1, 0, 0, 0, 0},
};

/* The left flipper's tip from its pivot at each position, in 1/16 pixel: 36 pixels long, from
 * 30 degrees below the horizontal up to 26 above, 7 degrees a step. The right one mirrors it. */
static const WORD flipper_tips[FLIPPER_TOP + 1][2] = {
    {499, 288}, {530, 225}, {554, 159}, {569, 90}, {576, 20},
    {574, -50}, {563, -120}, {545, -188}, {518, -252},
};

/* ---- The files. */

struct Parser {
    char *at;
    int line;
    const char *path;
};

static int parse_error(const struct Parser *p, const char *problem)
{
    printf("bolt: %s line %d: %s\n", p->path, p->line, problem);
    return -1;
}

/* The next line, NUL-terminated in place, without its comment; 0 at the end of the text. */
static char *next_line(struct Parser *p)
{
    if (!*p->at) return 0;
    char *line = p->at;
    while (*p->at && *p->at != '\n') p->at++;
    if (*p->at) *p->at++ = 0;
    p->line++;
    for (char *c = line; *c; c++)
        if (*c == '#') *c = 0;
    return line;
}

static int same(const char *a, const char *b)
{
    while (*a && *a == *b) a++, b++;
    return *a == *b;
}

static char *skip_blanks(char *s)
{
    while (*s == ' ' || *s == '\t' || *s == '\r') s++;
    return s;
}

/* A word of at most size - 1 characters; 0 when there is none. */
static int parse_word(char **s, char *word, int size)
{
    char *c = skip_blanks(*s);
    int n = 0;
    while (*c && *c != ' ' && *c != '\t' && *c != '\r') {
        if (n + 1 < size) word[n++] = *c;
        c++;
    }
    word[n] = 0;
    *s = c;
    return n > 0;
}

/* A decimal number, or hexadecimal after 0x; 0 when the next word is not one. */
static int parse_number(char **s, LONG *value)
{
    char *c = skip_blanks(*s);
    int negative = *c == '-', digits = 0;
    LONG n = 0;
    if (negative) c++;
    if (c[0] == '0' && c[1] == 'x') {
        for (c += 2;; c++, digits++) {
            int d = *c >= '0' && *c <= '9' ? *c - '0' : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10
                  : *c >= 'A' && *c <= 'F' ? *c - 'A' + 10 : -1;
            if (d < 0) break;
            n = n * 16 + d;
        }
    } else {
        for (; *c >= '0' && *c <= '9'; c++, digits++) n = n * 10 + (*c - '0');
    }
    if (!digits || (*c && *c != ' ' && *c != '\t' && *c != '\r')) return 0;
    *value = negative ? -n : n;
    *s = c;
    return 1;
}

/* The numbers after a keyword, at most four of them; -1 when anything else follows it. */
static int parse_numbers(char *s, LONG *values)
{
    int n = 0;
    while (*(s = skip_blanks(s))) {
        if (n == 4 || !parse_number(&s, &values[n])) return -1;
        n++;
    }
    return n;
}

static int within(LONG v, LONG low, LONG high) { return v >= low && v <= high; }

static int colours(const LONG *v, int n, UWORD *out)
{
    for (int i = 0; i < n; i++)
        if (!within(v[i], 0, 0xFFF)) return 0;
    for (int i = 0; i < n; i++) out[i] = (UWORD)v[i];
    return 1;
}

/* One line of a table file into the table: a keyword and its arguments. */
static int parse_entry(struct Parser *p, struct Table *t, char *line)
{
    char word[16];
    LONG v[4];
    if (!parse_word(&line, word, sizeof word)) return 0;
    if (same(word, "name")) {
        char *text = skip_blanks(line);
        int n = 0;
        while (text[n] && text[n] != '\r' && n + 1 < (int)sizeof t->name) t->name[n] = text[n], n++;
        t->name[n] = 0;
        return n ? 0 : parse_error(p, "expected `name <text>`");
    }
    const int n = parse_numbers(line, v);
    if (same(word, "gravity")) {
        if (n != 1 || !within(v[0], 1, 64)) return parse_error(p, "expected `gravity <1-64>`");
        t->gravity = (WORD)v[0];
    } else if (same(word, "bumper")) {
        if (t->bumper_count == MAX_BUMPERS) return parse_error(p, "too many bumpers");
        if (n != 3 || !within(v[0], 24, 176) || !within(v[1], 24, 180) || !within(v[2], 1, 1000))
            return parse_error(p, "expected `bumper <x 24-176> <y 24-180> <points 1-1000>`");
        struct Bumper *b = &t->bumpers[t->bumper_count++];
        b->x = (WORD)v[0], b->y = (WORD)v[1], b->points = (UWORD)v[2];
    } else if (same(word, "wall") || same(word, "kicker")) {
        if (t->wall_count == MAX_WALLS) return parse_error(p, "too many walls");
        for (int i = 0; i < 4; i++)
            if (n != 4 || !within(v[i], 8, 215))
                return parse_error(p, "expected `wall|kicker <x1> <y1> <x2> <y2>`, each 8-215");
        t->kicker[t->wall_count] = word[0] == 'k';
        struct Segment *w = &t->walls[t->wall_count++];
        w->x1 = (WORD)v[0], w->y1 = (WORD)v[1], w->x2 = (WORD)v[2], w->y2 = (WORD)v[3];
    } else if (same(word, "sky")) {
        if (n != 2 || !colours(v, 2, t->sky)) return parse_error(p, "expected `sky <top colour> <bottom colour>`");
    } else if (same(word, "ball")) {
        if (n != 3 || !colours(v, 3, t->ball)) return parse_error(p, "expected `ball <colour> <colour> <colour>`");
    } else if (same(word, "pen")) {
        if (n != 2 || !within(v[0], 0, TABLE_PENS - 1) || !colours(v + 1, 1, &t->pens[v[0]]))
            return parse_error(p, "expected `pen <0-7> <colour>`");
    } else {
        return parse_error(p, "unknown keyword");
    }
    return 0;
}

/* Reads "Bolt<disk>:Table/<file>" into the table. When the volume is in no drive, dos asks for
 * it; a cancelled request makes the Open fail. */
static int read_table_file(struct Table *t, int disk, const char *file)
{
    static char text[FILE_MAX];
    char path[32];
    snprintf(path, sizeof path, "Bolt%d:Table/%s", disk, file);
    BPTR handle = Open(path, MODE_OLDFILE);
    if (!handle) {
        printf("bolt: cannot open %s, error %ld\n", path, IoErr());
        return -1;
    }
    LONG n = Read(handle, text, FILE_MAX);
    Close(handle);
    struct Parser p = {text, 0, path};
    if (n < 0 || n >= FILE_MAX) return parse_error(&p, "cannot be read whole");
    text[n] = 0;
    for (char *line; (line = next_line(&p));)
        if (parse_entry(&p, t, line) < 0) return -1;
    return 0;
}

int table_load(struct Table *t, int disk)
{
    memset(t, 0, sizeof *t);
    if (read_table_file(t, disk, "layout") < 0 || read_table_file(t, disk, "colours") < 0) return -1;
    if (!t->name[0] || !t->gravity) {
        printf("bolt: the table on Bolt%d has no name or no gravity\n", disk);
        return -1;
    }
    return 0;
}

/* ---- The ball. */

static LONG isqrt(ULONG n)
{
    ULONG root = 0, bit = 1UL << 30;
    while (bit > n) bit >>= 2;
    for (; bit; bit >>= 2) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return (LONG)root;
}

static LONG clamp(LONG v, LONG limit) { return v < -limit ? -limit : v > limit ? limit : v; }

enum { APART, TOUCHING, STRUCK };

/* How a capsule treats the ball: its thickness in pixels, the share of the ball's incoming speed
 * it gives back (in 1/256), and the push it adds on any contact (1/256 pixel per frame), growing
 * by kick_along from the segment's first end to its second. */
struct Surface {
    WORD radius, bounce, kick, kick_along;
};

static const struct Surface wall = {0, 128, 0, 0}, kicker = {0, 128, 640, 0},
                            bumper = {BUMPER_RADIUS, 128, 768, 0}, flipper = {FLIPPER_RADIUS, 64, 0, 0},
                            flipper_rising = {FLIPPER_RADIUS, 64, 512, 1536};

/* The ball against the capsule from (ax, ay) to (bx, by), in 1/16 pixel: an overlapping ball is
 * pushed out, square to the segment or away from the end it is nearest, its speed that way turned
 * round if it was moving in, and pushed. */
static int collide(struct Play *p, LONG ax, LONG ay, LONG bx, LONG by, const struct Surface *s)
{
    const LONG reach = (s->radius + BALL_RADIUS) * 16;
    const LONG px = (p->x >> 4) - ax, py = (p->y >> 4) - ay, dx = bx - ax, dy = by - ay;
    if ((px < -reach && px - dx < -reach) || (px > reach && px - dx > reach) || (py < -reach && py - dy < -reach) ||
        (py > reach && py - dy > reach))
        return APART;
    const LONG length2 = dx * dx + dy * dy, dot = px * dx + py * dy;
    LONG along = 0; /* where the nearest point lies on the segment, 0-4096 */
    if (length2 && dot > 0) along = dot >= length2 ? 4096 : (LONG)(((long long)dot << 12) / length2);
    LONG nx = 0, ny = -256, distance;
    if (along > 0 && along < 4096) {
        const LONG length = isqrt((ULONG)length2);
        LONG side = dx * py - dy * px; /* the ball's distance from the line, times its length */
        nx = -dy * 256 / length, ny = dx * 256 / length;
        if (side < 0) side = -side, nx = -nx, ny = -ny;
        distance = side / length;
        if (distance >= reach) return APART;
    } else {
        const LONG ex = along ? px - dx : px, ey = along ? py - dy : py, distance2 = ex * ex + ey * ey;
        if (distance2 >= reach * reach) return APART;
        distance = isqrt((ULONG)distance2);
        if (distance) nx = ex * 256 / distance, ny = ey * 256 / distance;
    }
    p->x += nx * (reach - distance) / 16;
    p->y += ny * (reach - distance) / 16;
    const LONG speed_in = (p->vx * nx + p->vy * ny) / 256;
    LONG push = s->kick + s->kick_along * along / 4096;
    if (speed_in < -SETTLE) push -= speed_in * (256 + s->bounce) / 256;
    else if (speed_in < 0) push -= speed_in; /* a ball at rest stays at rest */
    p->vx = clamp(p->vx + push * nx / 256, SPEED_MAX);
    p->vy = clamp(p->vy + push * ny / 256, SPEED_MAX);
    return speed_in < 0 ? STRUCK : TOUCHING;
}

static int collide_segment(struct Play *p, const struct Segment *w, const struct Surface *s)
{
    return collide(p, w->x1 * 16, w->y1 * 16, w->x2 * 16, w->y2 * 16, s);
}

void table_flipper_tip(const struct Flipper *f, int pos, WORD *x, WORD *y)
{
    *x = f->x + f->side * flipper_tips[pos][0] / 16;
    *y = f->y + flipper_tips[pos][1] / 16;
}

/* A flipper on its way up hits harder the further out along it the ball is. */
static void collide_flipper(struct Play *p, const struct Flipper *f, int rising)
{
    const LONG ax = f->x * 16, ay = f->y * 16;
    collide(p, ax, ay, ax + f->side * flipper_tips[f->pos][0], ay + flipper_tips[f->pos][1],
            rising ? &flipper_rising : &flipper);
}

/* Moves the flippers one position towards where their keys want them; which of them rose. */
static int swing_flippers(struct Play *p)
{
    int rising = 0;
    for (int i = 0; i < 2; i++) {
        struct Flipper *f = &p->flippers[i];
        if (f->held || f->firing) {
            if (f->pos < FLIPPER_TOP) f->pos++, rising |= 1 << i;
            if (f->pos == FLIPPER_TOP) f->firing = 0;
        } else if (f->pos > 0) {
            f->pos--;
        }
    }
    return rising;
}

void table_start(struct Play *p, const struct Table *t)
{
    memset(p, 0, sizeof *p);
    p->table = t;
    for (int i = 0; i < 2; i++) p->flippers[i] = flipper_pivots[i];
    table_serve(p);
}

/* A new ball on the plunger lane's floor. */
void table_serve(struct Play *p)
{
    p->x = 206L << 8, p->y = 240L << 8, p->vx = p->vy = 0;
}

int table_in_lane(const struct Play *p) { return p->x > 197L << 8 && p->y > 228L << 8; }

void table_launch(struct Play *p) { p->vy = -SPEED_MAX; }

void table_nudge(struct Play *p)
{
    if (p->nudge_wait) return;
    p->vy = clamp(p->vy - 384, SPEED_MAX);
    p->nudge_wait = NUDGE_FRAMES;
}

void table_flipper_key(struct Play *p, int which, int down)
{
    struct Flipper *f = &p->flippers[which];
    f->held = (UBYTE)down;
    if (down) f->firing = 1;
}

ULONG table_step(struct Play *p)
{
    const struct Table *t = p->table;
    ULONG events = 0;
    int rising = 0;
    if (p->nudge_wait) p->nudge_wait--;
    p->redraw = 0;
    for (int i = 0; i < t->bumper_count; i++)
        if (p->lit[i] && !--p->lit[i]) p->redraw |= 1 << i;
    p->vy = clamp(p->vy + t->gravity, SPEED_MAX);
    for (int step = 0; step < SUBSTEPS; step++) {
        if (step % 2 == 0) rising = swing_flippers(p);
        p->x += p->vx / SUBSTEPS;
        p->y += p->vy / SUBSTEPS;
        for (int i = 0; i < table_frame_count; i++) collide_segment(p, &table_frame[i], &wall);
        if (p->vy > 0) collide_segment(p, &table_gate, &wall);
        for (int i = 0; i < t->wall_count; i++) {
            if (!t->kicker[i]) {
                collide_segment(p, &t->walls[i], &wall);
            } else if (collide_segment(p, &t->walls[i], &kicker) == STRUCK) {
                p->score += KICKER_POINTS;
                events |= EVENT_KICKER;
            }
        }
        for (int i = 0; i < t->bumper_count; i++) {
            const struct Bumper *b = &t->bumpers[i];
            const LONG x = b->x * 16, y = b->y * 16;
            if (collide(p, x, y, x, y, &bumper) != STRUCK) continue;
            p->score += b->points;
            if (!p->lit[i]) p->redraw |= 1 << i;
            p->lit[i] = LIT_FRAMES;
            events |= EVENT_BUMPER;
        }
        for (int i = 0; i < 2; i++) collide_flipper(p, &p->flippers[i], rising >> i & 1);
    }
    if (p->y > (LONG)DRAIN_Y << 8 || p->x < -(8L << 8) || p->x > (LONG)(PANEL_LEFT + 8) << 8 || p->y < -(8L << 8))
        events |= EVENT_DRAIN;
    return events;
}
