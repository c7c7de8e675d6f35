/* sound.c - the effects through audio.device: all four channels taken at start-up, a square wave
 * and a burst of noise made in chip memory, and one write per effect on its own channel, cutting
 * short whatever that channel still plays. */
#include "bolt.h"

#define CMD_WRITE 3
#define ADIOF_PERVOL 0x10
#define ADIOF_NOWAIT 0x40

#define SQUARE_BYTES 16
#define NOISE_BYTES 256

enum { SQUARE, NOISE };

struct Effect {
    UBYTE channel, sample;
    /* The sample is played `cycles` times over: the bumper's 40 rounds of 16 bytes at period 254
       take 162560 ticks of the audio clock, about 46 ms. */
    UWORD period, volume, cycles;
};

static const struct Effect effects[SOUND_COUNT] = {
    [SOUND_BUMPER] = {0, SQUARE, 254, 48, 40},
    [SOUND_KICKER] = {1, SQUARE, 400, 40, 16},
    [SOUND_FLIPPER] = {2, NOISE, 600, 32, 1},
    [SOUND_LAUNCH] = {3, NOISE, 900, 48, 3},
    [SOUND_DRAIN] = {3, SQUARE, 900, 56, 60},
};

static struct IOAudio channels[4];
/* Set at a channel's first write and never cleared, so that sound_play doesn't wait for a request
   that was never sent. */
static UBYTE busy[4];
static BYTE *samples[2];
static const ULONG sample_bytes[2] = {SQUARE_BYTES, NOISE_BYTES};

static int make_samples(void)
{
    /* The audio hardware fetches samples by DMA from chip memory only. */
    samples[SQUARE] = AllocMem(SQUARE_BYTES, MEMF_CHIP);
    samples[NOISE] = AllocMem(NOISE_BYTES, MEMF_CHIP);
    if (!samples[SQUARE] || !samples[NOISE]) return 0;
    for (int i = 0; i < SQUARE_BYTES; i++) samples[SQUARE][i] = i < SQUARE_BYTES / 2 ? 100 : -100;
    UWORD lfsr = 0xACE1;
    for (int i = 0; i < NOISE_BYTES; i++) {
        /* The mask is all ones only when the bit shifted out is 1: 0xACE1 gives 0x5670 ^ 0xB400 =
           0xE270. A zero state would stay zero, hence the seed. */
        lfsr = (UWORD)(lfsr >> 1 ^ (-(lfsr & 1) & 0xB400));
        /* The low byte is read as signed and halved, giving -64 to 63. */
        samples[NOISE][i] = (BYTE)(lfsr & 0xFF) / 2;
    }
    return 1;
}

int sound_open(void)
{
    static UBYTE all_channels[] = {0x0F};
    struct MsgPort *port = CreateMsgPort();
    struct IOAudio *owner = &channels[0];
    if (!port || !make_samples()) return 0;
    owner->ioa_Request.io_Message.mn_ReplyPort = port;
    owner->ioa_Request.io_Message.mn_Length = sizeof *owner;
    owner->ioa_Request.io_Flags = ADIOF_NOWAIT;
    /* With a nonzero length, OpenDevice also allocates channels; the map's one entry, 0x0F,
       accepts nothing less than all four. */
    owner->ioa_Data = (BYTE *)all_channels;
    owner->ioa_Length = sizeof all_channels;
    if (OpenDevice("audio.device", 0, (struct IORequest *)owner, 0)) {
        printf("bolt: no audio channels\n");
        return 0;
    }
    for (int c = 0; c < 4; c++) {
        /* Copied only after the open, so that each request carries the device and allocation key
           it filled in. */
        channels[c] = *owner;
        channels[c].ioa_Request.io_Unit = (APTR)(1UL << c);
    }
    return 1;
}

void sound_play(int effect)
{
    const struct Effect *e = &effects[effect];
    struct IOAudio *a = &channels[e->channel];
    if (busy[e->channel]) {
        if (!CheckIO((struct IORequest *)a)) AbortIO((struct IORequest *)a);
        /* WaitIO also takes the finished or aborted request off the reply port, which must happen
           before it is reused. */
        WaitIO((struct IORequest *)a);
    }
    a->ioa_Request.io_Command = CMD_WRITE;
    a->ioa_Request.io_Flags = ADIOF_PERVOL;
    a->ioa_Request.io_Unit = (APTR)(1UL << e->channel);
    a->ioa_Data = samples[e->sample];
    a->ioa_Length = sample_bytes[e->sample];
    a->ioa_Period = e->period;
    a->ioa_Volume = e->volume;
    a->ioa_Cycles = e->cycles;
    /* SendIO would clear io_Flags and lose ADIOF_PERVOL, and with it the new period and volume. */
    BeginIO((struct IORequest *)a);
    busy[e->channel] = 1;
}
