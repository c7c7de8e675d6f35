// hle_audio.cpp - audio.device: channel allocation by allocation maps and keys (never waiting,
// never stealing), queued writes played through Paula, and the channels' audio interrupts that
// advance and reply them.
//
// The device drives the chip as a program would, through the AUDx, DMACON, INTENA and INTREQ
// registers. Paula raises a channel's interrupt each time it takes AUDxLC/AUDxLEN and begins a
// pass over the sample, so the k-th interrupt after a start marks the beginning of cycle k. When
// the last cycle of a write has begun, the next write's data goes into AUDxLC/AUDxLEN at once
// ("preloaded"), and Paula plays it straight after with no gap.
#include "hle.h"

namespace {

constexpr uint32_t IOA_ALLOCKEY = 32, IOA_DATA = 34, IOA_LENGTH = 38, IOA_PERIOD = 42, IOA_VOLUME = 44,
                   IOA_CYCLES = 46, IOA_WRITEMSG = 48;
constexpr uint8_t ADIOF_PERVOL = 0x10, ADIOF_SYNCCYCLE = 0x20, ADIOF_NOWAIT = 0x40, ADIOF_WRITEMESSAGE = 0x80;
constexpr int8_t IOERR_ABORTED = -2, ADIOERR_NOALLOCATION = -10, ADIOERR_ALLOCFAILED = -11;
constexpr uint16_t CMD_RESET = 1, CMD_WRITE = 3, CMD_FLUSH = 8, ADCMD_FREE = 9, ADCMD_FINISH = 11,
                   ADCMD_PERVOL = 12, ADCMD_ALLOCATE = 32;

constexpr uint32_t AUD_LC = 0xDFF0A0, AUD_LEN = 4, AUD_PER = 6, AUD_VOL = 8, AUD_STRIDE = 16;
constexpr uint32_t DMACON = 0xDFF096, INTENA = 0xDFF09A, INTREQ = 0xDFF09C, INTREQR = 0xDFF01E;
constexpr uint16_t DMAF_SETCLR = 0x8000, DMAF_MASTER = 0x0200;
constexpr uint32_t CHANNELS = 4, INTVECT_SIZE = 12, AUDIO_INTERRUPT_BIT = 7;

using Channel = Hle::AudioChannel;

uint32_t reg(int c, uint32_t offset) { return AUD_LC + AUD_STRIDE * uint32_t(c) + offset; }
uint16_t interrupt_bit(int c) { return uint16_t(INT_AUD0 << c); }

void reply(Machine *m, uint32_t request, int8_t error) {
    hle_w8(m, request + IO_ERROR, uint8_t(error));
    hle_reply_msg(m, request);
}

void aud_stop(Machine *m, int c) {
    hle_w16(m, DMACON, 1u << c);
    hle_w16(m, INTENA, interrupt_bit(c));
    hle_w16(m, INTREQ, interrupt_bit(c));
}

// Points the channel's location and length at a write's sample: Paula takes them at the next
// pass.
void aud_load(Machine *m, int c, uint32_t request) {
    hle_w32(m, reg(c, 0), hle_r32(m, request + IOA_DATA));
    hle_w16(m, reg(c, AUD_LEN), hle_r32(m, request + IOA_LENGTH) / 2);
}

void remove_at(Channel &ch, uint32_t i) {
    for (ch.count--; i < ch.count; i++) ch.queue[i] = ch.queue[i + 1];
}

// Replies every queued write with IOERR_ABORTED, in queue order, and empties the queue.
void aud_flush(Machine *m, Channel &ch) {
    uint32_t n = ch.count;
    ch.count = 0;
    ch.cycles_done = ch.preloaded = ch.finishing = 0;
    for (uint32_t i = 0; i < n; i++) reply(m, ch.queue[i], IOERR_ABORTED);
}

// A write has begun to play: with ADIOF_WRITEMESSAGE its message goes to its reply port.
void write_started(Machine *m, uint32_t request) {
    uint32_t message = request + IOA_WRITEMSG;
    if (hle_r8(m, request + IO_FLAGS) & ADIOF_WRITEMESSAGE && hle_r32(m, message + MN_REPLYPORT))
        hle_reply_msg(m, message);
}

void aud_start(Machine *m, int c) {
    Channel &ch = m->hle.audio_channels[c];
    uint32_t request = ch.queue[0];
    if (hle_r8(m, request + IO_FLAGS) & ADIOF_PERVOL) {
        hle_w16(m, reg(c, AUD_PER), hle_r16(m, request + IOA_PERIOD));
        hle_w16(m, reg(c, AUD_VOL), hle_r16(m, request + IOA_VOLUME));
    }
    aud_load(m, c, request);
    ch.cycles_done = ch.preloaded = ch.finishing = 0;
    hle_w16(m, INTENA, INT_SETCLR | interrupt_bit(c));
    hle_w16(m, DMACON, DMAF_SETCLR | DMAF_MASTER | 1u << c);
    write_started(m, request);
}

// The playing write is over: the next one starts.
void restart(Machine *m, int c) {
    aud_stop(m, c);
    if (m->hle.audio_channels[c].count) aud_start(m, c);
}

// When the playing write's last cycle has begun and Paula has not yet moved past it, the write
// after it follows without a stop unless it brings its own period and volume.
void aud_preload(Machine *m, int c) {
    Channel &ch = m->hle.audio_channels[c];
    if (ch.preloaded || ch.count < 2) return;
    uint32_t cycles = hle_r16(m, ch.queue[0] + IOA_CYCLES), next = ch.queue[1];
    if (!cycles || ch.cycles_done != cycles || hle_r8(m, next + IO_FLAGS) & ADIOF_PERVOL) return;
    if (hle_r16(m, INTREQR) & interrupt_bit(c)) return; // the next pass has begun already
    aud_load(m, c, next);
    ch.preloaded = 1;
}

int8_t aud_allocate(Machine *m, uint32_t request) {
    Hle &h = m->hle;
    uint16_t key = hle_r16(m, request + IOA_ALLOCKEY);
    if (!key) {
        if (!++h.audio_key) h.audio_key = 1; // 0 means no key
        key = h.audio_key;
        hle_w16(m, request + IOA_ALLOCKEY, key);
    }
    uint32_t map = hle_r32(m, request + IOA_DATA), length = hle_r32(m, request + IOA_LENGTH);
    hle_w32(m, request + IO_UNIT, 0);
    if (!length) return 0; // a key and no channels
    // The map is the program's, as long as it says: it must lie in RAM, and reading it is machine
    // time, a tick for 4 bytes.
    if (!hle_check_ram(m, "audio.device ADCMD_ALLOCATE", "the allocation map", map, length)) return ADIOERR_ALLOCFAILED;
    uint32_t allocated = 0;
    for (uint32_t c = 0; c < CHANNELS; c++) allocated |= uint32_t(h.audio_channels[c].allocated) << c;
    const uint8_t *entries = mem_ram(m, map);
    for (uint32_t i = 0; i < length; i++) {
        uint8_t channels = entries[i] & 0x0F;
        if (channels & allocated) continue;
        hle_charge(m, i + 1);
        for (int c = 0; c < int(CHANNELS); c++) {
            if (!(channels >> c & 1)) continue;
            Channel &ch = h.audio_channels[c];
            aud_stop(m, c);
            aud_flush(m, ch);
            ch.allocated = 1;
            ch.key = key;
            ch.priority = int8_t(hle_r8(m, request + LN_PRI));
            uint32_t vector = HLE_EXEC_BASE + EB_INTVECTS + INTVECT_SIZE * (AUDIO_INTERRUPT_BIT + uint32_t(c));
            hle_w32(m, vector + IV_DATA, uint32_t(c));
            hle_w32(m, vector + IV_CODE, HLE_AUDIO_INTERRUPT);
            hle_w32(m, vector + IV_NODE, 0);
        }
        hle_w32(m, request + IO_UNIT, channels);
        return 0;
    }
    hle_charge(m, length);
    if (hle_r8(m, request + IO_FLAGS) & ADIOF_NOWAIT) return ADIOERR_ALLOCFAILED;
    amiga_fatal(m, "audio.device: ADCMD_ALLOCATE would wait or steal a channel; not implemented");
    return ADIOERR_ALLOCFAILED;
}

int aud_write(Machine *m, uint32_t request) {
    uint32_t channels = hle_r32(m, request + IO_UNIT) & 0x0F;
    int c = channels ? __builtin_ctz(channels) : 0;
    Channel &ch = m->hle.audio_channels[c];
    if (!channels || !ch.allocated || ch.key != hle_r16(m, request + IOA_ALLOCKEY)) {
        hle_w8(m, request + IO_ERROR, uint8_t(ADIOERR_NOALLOCATION));
        return 1;
    }
    if (ch.count == Channel::QUEUE) {
        amiga_fatal(m, "audio.device: more than %d writes queued on channel %d", int(Channel::QUEUE), c);
        return -1;
    }
    hle_w32(m, request + IO_UNIT, 1u << c);
    hle_w8(m, request + IO_FLAGS, hle_r8(m, request + IO_FLAGS) & ~IOF_QUICK);
    hle_w8(m, request + LN_TYPE, NT_MESSAGE);
    ch.queue[ch.count++] = request;
    if (ch.count == 1)
        aud_start(m, c);
    else
        aud_preload(m, c);
    return 0;
}

// ADCMD_FINISH on one channel with a queue.
void finish(Machine *m, int c, uint32_t request) {
    Channel &ch = m->hle.audio_channels[c];
    if (hle_r8(m, request + IO_FLAGS) & ADIOF_SYNCCYCLE) {
        ch.finishing = 1;
        return;
    }
    uint32_t playing = ch.queue[0];
    remove_at(ch, 0);
    reply(m, playing, IOERR_ABORTED);
    restart(m, c);
}

// The commands that act on every channel in io_Unit allocated with the request's key.
int channel_command(Machine *m, uint32_t request, uint16_t command) {
    uint8_t flags = hle_r8(m, request + IO_FLAGS);
    if (command == ADCMD_PERVOL && flags & ADIOF_SYNCCYCLE) {
        amiga_fatal(m, "audio.device: ADCMD_PERVOL with ADIOF_SYNCCYCLE is not implemented");
        return -1;
    }
    uint32_t channels = hle_r32(m, request + IO_UNIT), acted = 0;
    uint16_t key = hle_r16(m, request + IOA_ALLOCKEY);
    for (int c = 0; c < int(CHANNELS); c++) {
        if (!(channels >> c & 1)) continue;
        Channel &ch = m->hle.audio_channels[c];
        if (!ch.allocated || ch.key != key) {
            hle_w8(m, request + IO_ERROR, uint8_t(ADIOERR_NOALLOCATION));
            continue;
        }
        acted |= 1u << c;
        switch (command) {
        case CMD_RESET:
        case CMD_FLUSH:
        case ADCMD_FREE:
            aud_stop(m, c);
            aud_flush(m, ch);
            if (command != CMD_FLUSH) {
                hle_w16(m, reg(c, AUD_PER), 0);
                hle_w16(m, reg(c, AUD_VOL), 0);
            }
            if (command == ADCMD_FREE) ch.allocated = 0, ch.key = 0;
            break;
        case ADCMD_FINISH:
            if (ch.count) finish(m, c, request);
            break;
        case ADCMD_PERVOL:
            if (ch.count) {
                hle_w16(m, reg(c, AUD_PER), hle_r16(m, request + IOA_PERIOD));
                hle_w16(m, reg(c, AUD_VOL), hle_r16(m, request + IOA_VOLUME));
            }
            break;
        }
    }
    hle_w32(m, request + IO_UNIT, acted);
    return 1;
}

} // namespace

int hle_audio_call(Machine *m, uint32_t offset) {
    switch (offset) {
    case 30: // BeginIO
        hle_begin_io(m, m->cpu.a[1]);
        return 0;
    case 36: // AbortIO
        hle_audio_abort(m, m->cpu.a[1]);
        m->cpu.d[0] = 0;
        return 0;
    }
    return -1;
}

uint32_t hle_audio_open(Machine *m, uint32_t request) {
    hle_w32(m, request + IO_DEVICE, HLE_AUDIO_BASE);
    int8_t error = aud_allocate(m, request);
    if (error)
        hle_w32(m, request + IO_DEVICE, 0xFFFFFFFF);
    else
        hle_w16(m, HLE_AUDIO_BASE + LIB_OPENCNT, hle_r16(m, HLE_AUDIO_BASE + LIB_OPENCNT) + 1u);
    hle_w8(m, request + IO_ERROR, uint8_t(error));
    return uint32_t(int32_t(error));
}

int hle_audio_io(Machine *m, uint32_t request) {
    hle_w8(m, request + IO_ERROR, 0);
    uint16_t command = hle_r16(m, request + IO_COMMAND);
    switch (command) {
    case CMD_WRITE: return aud_write(m, request);
    case CMD_RESET:
    case CMD_FLUSH:
    case ADCMD_FREE:
    case ADCMD_FINISH:
    case ADCMD_PERVOL: return channel_command(m, request, command);
    case ADCMD_ALLOCATE:
        hle_w8(m, request + IO_ERROR, uint8_t(aud_allocate(m, request)));
        return m->fatal ? -1 : 1;
    }
    amiga_fatal(m, "audio.device command %u is not implemented", unsigned(command));
    return -1;
}

void hle_audio_abort(Machine *m, uint32_t request) {
    for (int c = 0; c < int(CHANNELS); c++) {
        Channel &ch = m->hle.audio_channels[c];
        for (uint32_t i = 0; i < ch.count; i++) {
            if (ch.queue[i] != request) continue;
            remove_at(ch, i);
            reply(m, request, IOERR_ABORTED);
            if (i == 0) {
                restart(m, c);
            } else if (i == 1 && ch.preloaded) { // Paula is not to take it: back to the playing write
                ch.preloaded = 0;
                aud_load(m, c, ch.queue[0]);
                aud_preload(m, c);
            }
            return;
        }
    }
}

void hle_audio_interrupt(Machine *m, int c) {
    Channel &ch = m->hle.audio_channels[c];
    hle_w16(m, INTREQ, interrupt_bit(c));
    if (!ch.count) {
        aud_stop(m, c);
        return;
    }
    uint32_t head = ch.queue[0], cycles = hle_r16(m, head + IOA_CYCLES);
    // Finishing ends the cycle that was playing when ADCMD_FINISH came, not one only now begun.
    uint32_t old = ch.cycles_done++;
    bool complete = ch.finishing ? old > 0 : cycles && ch.cycles_done > cycles;
    if (!complete) {
        aud_preload(m, c);
        return;
    }
    remove_at(ch, 0);
    reply(m, head, 0);
    if (!ch.preloaded) {
        restart(m, c);
        return;
    }
    // The next write is already playing its first cycle.
    ch.cycles_done = 1;
    ch.preloaded = ch.finishing = 0;
    write_started(m, ch.queue[0]);
    aud_preload(m, c);
}
