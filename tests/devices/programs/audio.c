/* audio.c - audio.device as a program sees it, one case named by the first argument. Writes go
 * through the device's own BeginIO (SendIO would clear their flags), commands through DoIO.
 *   "alloc"     allocation maps, keys, ADIOF_NOWAIT, ADCMD_FREE, and commands with stale keys:
 *               "<request>: error <n>, unit <mask>, key <key>";
 *   "play"      three writes of 128 bytes queued at once on channel 0 (levels 100, 80 and 120,
 *               of 1, 1 and 2 cycles, period 150): "write <n>: error <e>, after <E ticks>";
 *   "stream"    four one-cycle writes (100, 80, 120, 90), two at once, each further one sent when
 *               the one two before it is replied, as a game feeds a double buffer;
 *   "preabort"  three one-cycle writes (100, 60, 120), the second aborted at once;
 *   "forever"   writes of no cycle count ended by ADCMD_FINISH with and without ADIOF_SYNCCYCLE,
 *               CMD_FLUSH and AbortIO;
 *   "commands"  ADCMD_PERVOL, CMD_FLUSH, CMD_RESET and ADCMD_FREE, pausing for the host to look
 *               at the channel, and three queued writes aborted;
 *   "wait", "ninth", "pervolsync", "read", "hugemap"  requests the device refuses. */
#include "devtest.h"

#define CMD_RESET 1
#define CMD_READ 2
#define CMD_WRITE 3
#define CMD_FLUSH 8
#define ADCMD_FREE 9
#define ADCMD_FINISH 11
#define ADCMD_PERVOL 12
#define ADCMD_ALLOCATE 32
#define ADIOF_PERVOL 0x10
#define ADIOF_SYNCCYCLE 0x20
#define ADIOF_NOWAIT 0x40

struct IOAudio {
    struct IORequest ioa_Request;
    WORD ioa_AllocKey;
    UBYTE *ioa_Data;
    ULONG ioa_Length;
    UWORD ioa_Period;
    UWORD ioa_Volume;
    UWORD ioa_Cycles;
    struct Message ioa_WriteMsg;
};

static struct MsgPort *port;
static UBYTE channel_0[] = {1};

static void show(const char *name, struct IOAudio *a)
{
    printf("%s: error %d, unit %lx, key %d\n", name, a->ioa_Request.io_Error, (ULONG)a->ioa_Request.io_Unit,
           a->ioa_AllocKey);
}

static BYTE open_audio(struct IOAudio *a, UBYTE *map, ULONG length, UBYTE flags)
{
    a->ioa_Request.io_Message.mn_ReplyPort = port;
    a->ioa_Request.io_Message.mn_Length = sizeof *a;
    a->ioa_Request.io_Flags = flags;
    a->ioa_Data = map;
    a->ioa_Length = length;
    return OpenDevice("audio.device", 0, (struct IORequest *)a, 0);
}

/* A command on the channels in `unit` with the allocation of `owner`. */
static BYTE command(struct IOAudio *a, const struct IOAudio *owner, UWORD cmd, ULONG unit, UBYTE flags)
{
    *a = *owner;
    a->ioa_Request.io_Command = cmd;
    a->ioa_Request.io_Unit = (APTR)unit;
    a->ioa_Request.io_Flags = flags;
    return DoIO((struct IORequest *)a);
}

/* `bytes` of one sample level in chip memory. */
static UBYTE *sample(BYTE level, ULONG bytes)
{
    UBYTE *data = AllocMem(bytes, MEMF_CHIP);
    if (data) memset(data, (UBYTE)level, bytes);
    return data;
}

/* A write on channel 0 at period 150 and full volume, which the caller may change before it
 * sends the request. */
static struct IOAudio *write_request(struct IOAudio *w, const struct IOAudio *owner, UBYTE *data, ULONG bytes,
                                     UWORD cycles, UBYTE flags)
{
    *w = *owner;
    w->ioa_Request.io_Command = CMD_WRITE;
    w->ioa_Request.io_Unit = (APTR)1;
    w->ioa_Request.io_Flags = flags;
    w->ioa_Data = data;
    w->ioa_Length = bytes;
    w->ioa_Period = 150;
    w->ioa_Volume = 64;
    w->ioa_Cycles = cycles;
    return w;
}

static void send(struct IOAudio *w) { BeginIO((struct IORequest *)w); }

static void queue_write(struct IOAudio *w, const struct IOAudio *owner, UBYTE *data, ULONG bytes, UWORD cycles, UBYTE flags)
{
    send(write_request(w, owner, data, bytes, cycles, flags));
}

static int playing(struct IOAudio *w) { return CheckIO((struct IORequest *)w) == 0; }

static void alloc(void)
{
    static UBYTE map_b[] = {3, 5, 10, 12}, map_d[] = {4};
    static struct IOAudio a, b, c, d, e, f, g;
    open_audio(&a, channel_0, 1, 0);
    show("open a", &a);
    b.ioa_Request.io_Message.mn_Node.ln_Pri = 20;
    open_audio(&b, map_b, 4, 0);
    show("open b", &b);
    c = a;
    c.ioa_AllocKey = 0, c.ioa_Data = map_b, c.ioa_Length = 4;
    command(&c, &c, ADCMD_ALLOCATE, 0, ADIOF_NOWAIT);
    show("allocate c", &c);
    d = a;
    d.ioa_AllocKey = 0, d.ioa_Data = map_d, d.ioa_Length = 1;
    command(&d, &d, ADCMD_ALLOCATE, 0, 0);
    show("allocate d", &d);
    open_audio(&e, map_b, 0, 0);
    show("open e", &e);
    open_audio(&f, channel_0, 1, ADIOF_NOWAIT);
    show("open f", &f);
    printf("open f: device %lx\n", (ULONG)f.ioa_Request.io_Device);

    command(&g, &a, ADCMD_FREE, 1, 0);
    show("free a", &g);
    static struct IOAudio w;
    queue_write(&w, &a, sample(1, 2), 2, 1, 0);
    printf("stale write: error %d, done %d\n", w.ioa_Request.io_Error, !playing(&w));
    command(&g, &a, ADCMD_FINISH, 3, 0);
    show("finish stale", &g);
    command(&g, &b, ADCMD_FINISH, 15, 0);
    show("finish mixed", &g);
    g = a;
    g.ioa_AllocKey = 0;
    command(&g, &g, ADCMD_ALLOCATE, 0, 0);
    show("allocate g", &g);
}

/* A write of a sequence: its sample level, its cycles, and when it is sent: at once (-1) or
 * right after the reply of an earlier write. */
struct Step {
    BYTE level;
    UWORD cycles;
    int after;
};

/* Writes of 128 bytes on channel 0; the first sets the period and volume. `aborted` (or -1) is
 * aborted as soon as the writes sent at once are queued. Each reply's time is printed once all
 * are in, after some silence for the host to see. */
static void sequence(const struct Step *steps, int n, int aborted)
{
    static struct IOAudio a, w[4];
    if (open_audio(&a, channel_0, 1, 0)) return;
    UBYTE *data[4];
    for (int i = 0; i < n; i++) data[i] = sample(steps[i].level, 128);
    ULONG start = eclock(), after[4];
    BYTE error[4];
    for (int i = 0; i < n; i++)
        if (steps[i].after < 0) queue_write(&w[i], &a, data[i], 128, steps[i].cycles, i == 0 ? ADIOF_PERVOL : 0);
    if (aborted >= 0) AbortIO((struct IORequest *)&w[aborted]);
    for (int i = 0; i < n; i++) {
        error[i] = WaitIO((struct IORequest *)&w[i]);
        after[i] = eclock() - start;
        for (int j = 0; j < n; j++)
            if (steps[j].after == i) queue_write(&w[j], &a, data[j], 128, steps[j].cycles, 0);
    }
    Delay(2);
    for (int i = 0; i < n; i++) printf("write %d: error %d, after %lu\n", i, error[i], after[i]);
}

/* One cycle of a 64-byte sample at period 150: 9,600 colour clocks. */
#define CYCLE_ECLOCKS 1920

static void forever(void)
{
    static struct IOAudio a, w, c;
    if (open_audio(&a, channel_0, 1, 0)) return;
    UBYTE *data = sample(50, 64);
    queue_write(&w, &a, data, 64, 0, ADIOF_PERVOL);
    Delay(2);
    int before = playing(&w);
    command(&c, &a, ADCMD_FINISH, 1, 0);
    int at_once = !playing(&w);
    BYTE error = WaitIO((struct IORequest *)&w);
    printf("finish: playing %d, write %d, at once %d, command %d, unit %lx\n", before, error, at_once,
           c.ioa_Request.io_Error, (ULONG)c.ioa_Request.io_Unit);

    queue_write(&w, &a, data, 64, 0, ADIOF_PERVOL);
    Delay(1);
    command(&c, &a, ADCMD_FINISH, 1, ADIOF_SYNCCYCLE);
    ULONG start = eclock();
    int after_command = playing(&w);
    error = WaitIO((struct IORequest *)&w);
    printf("sync finish: playing after the command %d, write %d, within a cycle %d\n", after_command, error,
           eclock() - start <= CYCLE_ECLOCKS + 50);

    queue_write(&w, &a, data, 64, 0, ADIOF_PERVOL);
    Delay(1);
    command(&c, &a, CMD_FLUSH, 1, 0);
    printf("flush: write %d\n", WaitIO((struct IORequest *)&w));

    queue_write(&w, &a, data, 64, 0, ADIOF_PERVOL);
    Delay(1);
    before = playing(&w);
    AbortIO((struct IORequest *)&w);
    printf("abort: playing %d, write %d\n", before, WaitIO((struct IORequest *)&w));
}

static void commands(void)
{
    static struct IOAudio a, w[3], c;
    if (open_audio(&a, channel_0, 1, 0)) return;
    UBYTE *data = sample(50, 64);
    write_request(&w[0], &a, data, 64, 0, ADIOF_PERVOL);
    w[0].ioa_Period = 300, w[0].ioa_Volume = 40;
    send(&w[0]);
    pause_for_host("playing");
    c = a;
    c.ioa_Period = 200, c.ioa_Volume = 20;
    command(&c, &c, ADCMD_PERVOL, 1, 0);
    show("pervol", &c);
    pause_for_host("pervol");

    for (int i = 1; i < 3; i++) queue_write(&w[i], &a, data, 64, 1, 0);
    command(&c, &a, CMD_FLUSH, 1, 0);
    show("flush", &c);
    for (int i = 0; i < 3; i++) {
        struct IOAudio *replied = (struct IOAudio *)GetMsg(port);
        if (replied) printf("replied %d: error %d\n", (int)(replied - w), replied->ioa_Request.io_Error);
    }
    pause_for_host("flushed");

    queue_write(&w[0], &a, data, 64, 0, ADIOF_PERVOL);
    command(&c, &a, CMD_RESET, 1, 0);
    printf("reset: write %d\n", WaitIO((struct IORequest *)&w[0]));
    pause_for_host("reset");

    for (int i = 0; i < 3; i++) queue_write(&w[i], &a, data, 64, 0, ADIOF_PERVOL);
    AbortIO((struct IORequest *)&w[1]);
    printf("abort queued: error %d, first playing %d, third waiting %d\n", WaitIO((struct IORequest *)&w[1]),
           playing(&w[0]), playing(&w[2]));
    AbortIO((struct IORequest *)&w[0]);
    printf("abort playing: error %d, third playing %d\n", WaitIO((struct IORequest *)&w[0]), playing(&w[2]));
    pause_for_host("third");
    command(&c, &a, ADCMD_FREE, 1, 0);
    printf("free: third %d\n", WaitIO((struct IORequest *)&w[2]));
}

int main(const char *args, ULONG length)
{
    static const struct Step play[] = {{100, 1, -1}, {80, 1, -1}, {120, 2, -1}};
    static const struct Step stream[] = {{100, 1, -1}, {80, 1, -1}, {120, 1, 0}, {90, 1, 1}};
    static const struct Step preabort[] = {{100, 1, -1}, {60, 1, -1}, {120, 1, -1}};
    static struct IOAudio a, b, w[9];
    static struct {
        struct IORequest io;
        struct timeval time;
    } timer;
    port = CreateMsgPort();
    if (OpenDevice("timer.device", 0, &timer.io, 0)) return 20;
    TimerBase = timer.io.io_Device;
    if (first_word(args, length, "alloc", 0)) {
        alloc();
    } else if (first_word(args, length, "play", 0)) {
        sequence(play, 3, -1);
    } else if (first_word(args, length, "stream", 0)) {
        sequence(stream, 4, -1);
    } else if (first_word(args, length, "preabort", 0)) {
        sequence(preabort, 3, 1);
    } else if (first_word(args, length, "forever", 0)) {
        forever();
    } else if (first_word(args, length, "commands", 0)) {
        commands();
    } else if (first_word(args, length, "wait", 0)) {
        open_audio(&a, channel_0, 1, 0);
        printf("first: error %d\n", a.ioa_Request.io_Error);
        open_audio(&b, channel_0, 1, 0);
    } else if (first_word(args, length, "ninth", 0)) {
        open_audio(&a, channel_0, 1, 0);
        UBYTE *data = sample(1, 2);
        for (int i = 0; i < 9; i++) queue_write(&w[i], &a, data, 2, 0, 0);
    } else if (first_word(args, length, "pervolsync", 0)) {
        open_audio(&a, channel_0, 1, 0);
        command(&b, &a, ADCMD_PERVOL, 1, ADIOF_SYNCCYCLE);
    } else if (first_word(args, length, "hugemap", 0)) {
        open_audio(&a, (UBYTE *)0x1000, 0x7FFFFFFF, ADIOF_NOWAIT); /* a map beyond memory */
    } else if (first_word(args, length, "read", 0)) {
        open_audio(&a, channel_0, 1, 0);
        command(&b, &a, CMD_READ, 1, 0);
    }
    return 0;
}
