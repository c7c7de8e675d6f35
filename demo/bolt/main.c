/* main.c - Bolt, a pinball demo for the five Bolt disks: Disk 1 holds this program, its font
 * and the high score, Disks 2 to 5 a table each. It starts the way an AGA game of its kind does
 * (a word in a console window, the Workbench closed, a screen of its own) and then runs a frame
 * at a time: the title, where F1-F4 pick a table that is loaded from its disk by volume name;
 * play, three balls a game; and the game's end, where a new high score is written back to
 * Disk 1. The clock (timer.device) paces the title's blinking, the time on the panel and the
 * pause after a game.
 *
 * What happens is printed to the CLI's output as lines beginning "bolt: ". */
#include "bolt.h"

#define UNIT_MICROHZ 0
#define TR_ADDREQUEST 9

#define BALLS 3
#define HIGH_FILE "Bolt1:HighScore"
#define HIGH_DIGITS 8
#define BLINK_MICROS 500000
#define OVER_SECONDS 3
#define PANEL_X (PANEL_LEFT + 4)
#define FONT_SIZE 8

enum Mode { TITLE, PLAY, OVER };

static enum Mode mode;
static struct Table table;
static struct Play play;
static ULONG high_score;
static int ball_number, seconds;
static char title_message[32]; /* why the last table did not start */
static int blink_on;

/* The table pens on the title, and the colours the title's letters cycle through. */
static const UWORD title_pens[TABLE_PENS] = {0x000, 0xDDF, 0xF80, 0xFFF, 0x55A, 0x88F, 0xFFA, 0x447};
static const UWORD title_hues[8] = {0xF60, 0xF80, 0xFA0, 0xFC2, 0xFE4, 0xFC2, 0xFA0, 0xF80};

/* ---- The clock: one timer request, out at most once. */

static struct timerequest clock;
static int clock_running;

static int clock_open(void)
{
    struct MsgPort *port = CreateMsgPort();
    if (!port) return 0;
    clock.tr_node.io_Message.mn_ReplyPort = port;
    clock.tr_node.io_Message.mn_Length = sizeof clock;
    return !OpenDevice("timer.device", UNIT_MICROHZ, (struct IORequest *)&clock, 0);
}

static void clock_stop(void)
{
    if (!clock_running) return;
    if (!CheckIO((struct IORequest *)&clock)) AbortIO((struct IORequest *)&clock);
    WaitIO((struct IORequest *)&clock);
    clock_running = 0;
}

static void clock_start(ULONG secs, ULONG micros)
{
    clock_stop();
    clock.tr_node.io_Command = TR_ADDREQUEST;
    clock.tr_time.tv_secs = secs;
    clock.tr_time.tv_micro = micros;
    SendIO((struct IORequest *)&clock);
    clock_running = 1;
}

/* Whether the time asked for has passed; the request is then back. */
static int clock_rang(void)
{
    if (!clock_running || !CheckIO((struct IORequest *)&clock)) return 0;
    WaitIO((struct IORequest *)&clock);
    clock_running = 0;
    return 1;
}

/* ---- The high score: eight digits and a newline in a file of that size on Disk 1. */

static void read_high_score(void)
{
    char text[HIGH_DIGITS];
    BPTR file = Open(HIGH_FILE, MODE_OLDFILE);
    LONG n = file ? Read(file, text, sizeof text) : 0;
    if (file) Close(file);
    high_score = 0;
    for (LONG i = 0; i < n && text[i] >= '0' && text[i] <= '9'; i++) high_score = high_score * 10 + (text[i] - '0');
    printf("bolt: high score %lu\n", high_score);
}

static void save_high_score(void)
{
    char text[HIGH_DIGITS + 2];
    snprintf(text, sizeof text, "%08lu\n", high_score);
    BPTR file = Open(HIGH_FILE, MODE_READWRITE);
    LONG n = file ? Write(file, text, HIGH_DIGITS + 1) : -1;
    if (file) Close(file);
    if (n == HIGH_DIGITS + 1)
        printf("bolt: new high score %lu saved\n", high_score);
    else
        printf("bolt: the high score could not be saved, error %ld\n", IoErr());
}

/* ---- The title. */

static void centre(WORD y, UBYTE pen, const char *text)
{
    screen_text((SCREEN_WIDTH - FONT_SIZE * (WORD)strlen(text)) / 2, y, pen, PEN_SKY, text);
}

static void blink(void) { centre(220, blink_on ? PEN_TITLE : PEN_SKY, "PRESS F1 TO F4"); }

static void show_title(void)
{
    char text[32];
    mode = TITLE;
    clock_stop();
    screen_hide_ball();
    screen_palette(title_pens, 0, TABLE_PENS);
    screen_sky(0x002, 0x52C);
    screen_clear();
    screen_big_text(96, 20, PEN_TITLE, "BOLT");
    centre(64, PEN_TEXT, "PINBALL ON FIVE DISKS");
    for (int disk = 2; disk <= 5; disk++) {
        snprintf(text, sizeof text, "F%d  THE TABLE ON DISK %d", disk - 1, disk);
        centre(80 + 16 * disk, PEN_TEXT, text);
    }
    snprintf(text, sizeof text, "HIGH SCORE %08lu", high_score);
    centre(180, PEN_DIGITS, text);
    centre(198, PEN_LIT, title_message);
    blink_on = 1;
    blink();
    clock_start(0, BLINK_MICROS);
    printf("bolt: title\n");
}

static void title_frame(void)
{
    if (!clock_rang()) return;
    blink_on = !blink_on;
    blink();
    clock_start(0, BLINK_MICROS);
}

/* ---- A game. */

static void panel_values(void)
{
    char text[16];
    snprintf(text, sizeof text, "%08lu", play.score);
    screen_text(PANEL_X, 44, PEN_DIGITS, PEN_PANEL, text);
    snprintf(text, sizeof text, "%08lu", high_score);
    screen_text(PANEL_X, 76, PEN_DIGITS, PEN_PANEL, text);
    snprintf(text, sizeof text, "%d OF %d", ball_number, BALLS);
    screen_text(PANEL_X, 108, PEN_DIGITS, PEN_PANEL, text);
    snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    screen_text(PANEL_X, 140, PEN_DIGITS, PEN_PANEL, text);
}

static void panel(void)
{
    static const char *const labels[] = {"SCORE", "HIGH", "BALL", "TIME"};
    static const char *const keys[] = {"SHIFT FLIP", "RET LAUNCH", "SPACE NUDGE", "ESC QUIT"};
    screen_text(PANEL_X, 8, PEN_TITLE, PEN_PANEL, table.name);
    for (int i = 0; i < 4; i++) screen_text(PANEL_X, 32 + 32 * i, PEN_TEXT, PEN_PANEL, labels[i]);
    for (int i = 0; i < 4; i++) screen_text(PANEL_X, 200 + 12 * i, PEN_EDGE, PEN_PANEL, keys[i]);
    panel_values();
}

static void start_table(int disk)
{
    printf("bolt: loading the table on Bolt%d\n", disk);
    clock_stop();
    if (table_load(&table, disk) < 0) {
        snprintf(title_message, sizeof title_message, "NO TABLE FROM DISK %d", disk);
        show_title();
        return;
    }
    printf("bolt: table %s from Bolt%d\n", table.name, disk);
    title_message[0] = 0;
    table_start(&play, &table);
    ball_number = 1;
    seconds = 0;
    screen_palette(table.pens, 0, TABLE_PENS);
    screen_palette(table.ball, PEN_BALL, 3);
    screen_sky(table.sky[0], table.sky[1]);
    screen_table(&play);
    panel();
    screen_ball(&play);
    mode = PLAY;
    clock_start(1, 0);
}

static void game_over(void)
{
    mode = OVER;
    clock_stop();
    screen_hide_ball();
    screen_set_colour(PEN_LANE, table.pens[PEN_LANE]);
    printf("bolt: game over, score %lu\n", play.score);
    screen_box(40, 104, 183, 143, PEN_PANEL);
    screen_text(76, 112, PEN_TITLE, PEN_PANEL, "GAME OVER");
    if (play.score > high_score) {
        high_score = play.score;
        save_high_score();
        panel_values();
        screen_text(56, 128, PEN_LIT, PEN_PANEL, "NEW HIGH SCORE");
    }
    clock_start(OVER_SECONDS, 0);
}

static void lose_ball(void)
{
    sound_play(SOUND_DRAIN);
    printf("bolt: ball %d lost, score %lu\n", ball_number, play.score);
    if (ball_number == BALLS) {
        game_over();
        return;
    }
    ball_number++;
    table_serve(&play);
    panel_values();
}

static void play_frame(void)
{
    const ULONG score = play.score;
    const ULONG events = table_step(&play);
    for (int i = 0; i < table.bumper_count; i++)
        if (play.redraw >> i & 1) screen_bumper(&play, i);
    for (int i = 0; i < 2; i++) {
        struct Flipper *f = &play.flippers[i];
        if (f->pos == f->drawn) continue;
        screen_flipper(f, f->drawn, PEN_SKY);
        screen_flipper(f, f->pos, PEN_FLIPPER);
        f->drawn = f->pos;
    }
    if (events & EVENT_BUMPER) sound_play(SOUND_BUMPER);
    if (events & EVENT_KICKER) sound_play(SOUND_KICKER);
    if (clock_rang()) {
        seconds++;
        clock_start(1, 0);
        panel_values();
    } else if (play.score != score) {
        panel_values();
    }
    if (events & EVENT_DRAIN)
        lose_ball();
    else
        screen_ball(&play);
}

static void over_frame(void)
{
    if (clock_rang()) show_title();
}

/* ---- Input. */

static void key(UWORD code)
{
    const int down = !(code & KEY_RELEASED), k = code & ~KEY_RELEASED;
    if (k == KEY_LEFT_SHIFT || k == KEY_RIGHT_SHIFT) {
        if (mode != PLAY) return;
        table_flipper_key(&play, k - KEY_LEFT_SHIFT, down);
        if (down) sound_play(SOUND_FLIPPER);
        return;
    }
    if (!down) return;
    if (mode == TITLE && k >= KEY_F1 && k <= KEY_F4) {
        start_table(k - KEY_F1 + 2);
    } else if (mode == PLAY && k == KEY_RETURN && table_in_lane(&play)) {
        table_launch(&play);
        sound_play(SOUND_LAUNCH);
        printf("bolt: ball %d launched\n", ball_number);
    } else if (mode == PLAY && k == KEY_SPACE) {
        table_nudge(&play);
    } else if (k == KEY_ESCAPE) {
        if (mode == PLAY) game_over();
        else if (mode == OVER) show_title();
    }
}

/* A tenth of a second: the title's letters change colour, and while a ball waits on the plunger
 * lane its arrows flash. */
static void tick(void)
{
    static UBYTE ticks;
    ticks++;
    if (mode == TITLE) screen_set_colour(PEN_TITLE, title_hues[ticks % 8]);
    if (mode == PLAY) screen_set_colour(PEN_LANE, table_in_lane(&play) && ticks & 2 ? 0xFFF : table.pens[PEN_LANE]);
}

static void read_messages(struct MsgPort *port)
{
    struct IntuiMessage *im;
    while ((im = (struct IntuiMessage *)GetMsg(port))) {
        const ULONG class = im->Class;
        const UWORD code = im->Code;
        ReplyMsg((struct Message *)im);
        if (class == IDCMP_RAWKEY) key(code);
        if (class == IDCMP_INTUITICKS) tick();
    }
}

/* A word in a console window while the program starts. */
static void greet(void)
{
    static const char text[] = "Bolt: four pinball tables on Disks 2 to 5.\n"
                               "Shift flips, Return launches, Space nudges.\n";
    BPTR con = Open("CON:0/40/640/60/Bolt", MODE_NEWFILE);
    if (!con) return;
    Write(con, text, sizeof text - 1);
    Delay(50);
    Close(con);
}

int main(const char *args, ULONG length)
{
    (void)args, (void)length;
    GfxBase = OpenLibrary("graphics.library", 39);
    IntuitionBase = OpenLibrary("intuition.library", 39);
    if (!GfxBase || !IntuitionBase) {
        printf("bolt: this needs graphics and intuition version 39\n");
        return 20;
    }
    greet();
    CloseWorkBench();
    read_high_score();
    if (!screen_open() || !sound_open() || !clock_open()) {
        printf("bolt: the display, the sound or the clock cannot be had\n");
        return 20;
    }
    struct MsgPort *port = WINDOW_USERPORT(screen_window());
    show_title();
    for (;;) {
        WaitTOF();
        read_messages(port);
        if (mode == TITLE) title_frame();
        else if (mode == PLAY) play_frame();
        else over_frame();
    }
}
