/* timer.c - timer.device as a program sees it, one case named by the first argument:
 *   "units"      one request of each unit, timed with ReadEClock from before SendIO to after
 *                WaitIO: "<case>: at once <CheckIO right after SendIO>, elapsed <E ticks>, error <n>";
 *   "second"     a one-second UNIT_VBLANK request sent through the device's own BeginIO:
 *                "request <address>", then "replied <error>, elapsed <E ticks>";
 *   "abort"      three queued, the first aborted twice, the second waited for, the third aborted;
 *   "systime"    TR_GETSYSTIME and GetSysTime;
 *   "functions"  AddTime, SubTime, CmpTime and ReadEClock;
 *   "limit"      seventeen requests queued; "setsystime" TR_SETSYSTIME; "unit5" opens unit 5. */
#include "devtest.h"

#define UNIT_MICROHZ 0
#define UNIT_VBLANK 1
#define UNIT_ECLOCK 2
#define UNIT_WAITUNTIL 3
#define UNIT_WAITECLOCK 4
#define TR_ADDREQUEST 9
#define TR_GETSYSTIME 10
#define TR_SETSYSTIME 11

/* tr_node must stay first, because the exec calls get a pointer to the whole structure cast to an
   IORequest pointer. */
struct timerequest {
    struct IORequest tr_node;
    struct timeval tr_time;
};

/* main creates it before any case runs. Requests opened here all reply to it, so a reply left
   behind would turn up in a later GetMsg. */
static struct MsgPort *port;

/* Returns 1 on success and 0 on failure, the reverse sense of OpenDevice's result. It also sets
   TimerBase, which the clock and time functions need, so a case calls it before them. */
static int open_timer(struct timerequest *tr, ULONG unit)
{
    tr->tr_node.io_Message.mn_ReplyPort = port;
    tr->tr_node.io_Message.mn_Length = sizeof *tr;
    if (OpenDevice("timer.device", unit, (struct IORequest *)tr, 0)) return 0;
    TimerBase = tr->tr_node.io_Device;
    return 1;
}

/* SendIO clears the quick flag and returns without waiting. The request must not be reused until
   it has been replied. */
static void add_request(struct timerequest *tr, ULONG secs, ULONG micro)
{
    tr->tr_node.io_Command = TR_ADDREQUEST;
    tr->tr_time.tv_secs = secs;
    tr->tr_time.tv_micro = micro;
    SendIO((struct IORequest *)tr);
}

/* How each case's time is made. */
enum { RELATIVE, ECLOCK_AHEAD, SYSTIME_AHEAD };

static void units(void)
{
    static const struct {
        const char *name;
        ULONG unit;
        int how;
        LONG a, b; /* RELATIVE: seconds, microseconds; otherwise an offset from the present */
    } cases[] = {
        {"microhz 1us", UNIT_MICROHZ, RELATIVE, 0, 1},
        {"vblank 0.1s", UNIT_VBLANK, RELATIVE, 0, 100000},
        {"microhz 1.1s in microseconds", UNIT_MICROHZ, RELATIVE, 0, 1100000},
        {"eclock 70938", UNIT_ECLOCK, RELATIVE, 0, 70938},
        {"waiteclock ahead 35469", UNIT_WAITECLOCK, ECLOCK_AHEAD, 35469, 0},
        {"waiteclock past", UNIT_WAITECLOCK, ECLOCK_AHEAD, -1000, 0},
        {"waituntil past", UNIT_WAITUNTIL, SYSTIME_AHEAD, -1000000, 0},
        {"waituntil ahead 0.2s", UNIT_WAITUNTIL, SYSTIME_AHEAD, 200000, 0},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof *cases; i++) {
        static struct timerequest tr;
        if (!open_timer(&tr, cases[i].unit)) return;
        ULONG secs = cases[i].a, micro = cases[i].b;
        struct EClockVal now;
        ReadEClock(&now);
        if (cases[i].how == ECLOCK_AHEAD) {
            /* UNIT_WAITECLOCK takes an absolute time, the clock's high long in the seconds field
               and its low long in the microseconds. An offset of -1000 gives a moment already
               past. */
            secs = now.ev_hi, micro = now.ev_lo + cases[i].a;
        } else if (cases[i].how == SYSTIME_AHEAD) {
            struct timeval tv;
            GetSysTime(&tv);
            LONG micros = (LONG)tv.tv_micro + cases[i].a;
            /* C division rounds toward zero, so a negative remainder borrows one more second. With
               tv_micro at 100000, the offset -1000000 gives micros -900000, carry -1 and micro
               100000. At 900000, the offset 200000 gives 1100000, carry 1 and micro 100000. */
            LONG carry = micros / 1000000 - (micros < 0 && micros % 1000000 ? 1 : 0);
            secs = tv.tv_secs + carry, micro = micros - carry * 1000000;
        }
        ULONG start = eclock();
        add_request(&tr, secs, micro);
        /* CheckIO returns null while the request is pending, so 1 here would mean that it had
           completed at once. */
        int at_once = CheckIO((struct IORequest *)&tr) != 0;
        /* WaitIO also takes the reply off the port, which leaves the port and the static request
           free for the next case. */
        BYTE error = WaitIO((struct IORequest *)&tr);
        printf("%s: at once %d, elapsed %lu, error %d\n", cases[i].name, at_once, eclock() - start, error);
    }
}

static void second(void)
{
    static struct timerequest tr;
    if (!open_timer(&tr, UNIT_VBLANK)) return;
    tr.tr_node.io_Command = TR_ADDREQUEST;
    /* BeginIO hands the flags on as they are, unlike SendIO, so the quick flag is cleared by hand
       and the reply comes through the port. */
    tr.tr_node.io_Flags = 0;
    tr.tr_time.tv_secs = 1;
    tr.tr_time.tv_micro = 0;
    ULONG start = eclock();
    BeginIO((struct IORequest *)&tr);
    /* Printed after BeginIO, so the request is already with the device when the host sees its
       address. */
    printf("request %lx\n", (ULONG)&tr);
    BYTE error = WaitIO((struct IORequest *)&tr);
    printf("replied %d, elapsed %lu\n", error, eclock() - start);
}

static void abort_requests(void)
{
    static struct timerequest a, b, c;
    if (!open_timer(&a, UNIT_VBLANK) || !open_timer(&b, UNIT_VBLANK) || !open_timer(&c, UNIT_VBLANK)) return;
    ULONG start = eclock();
    add_request(&a, 10, 0);
    add_request(&b, 0, 40000);
    add_request(&c, 10, 0);
    AbortIO((struct IORequest *)&a);
    struct Message *first = GetMsg(port);
    printf("aborted: error %d, type %d, replied %d\n", a.tr_node.io_Error, a.tr_node.io_Message.mn_Node.ln_Type,
           first == &a.tr_node.io_Message);
    /* The request is no longer queued, so a second abort must post no further reply. */
    AbortIO((struct IORequest *)&a);
    printf("again: replied %d, waitio %d\n", GetMsg(port) != 0, WaitIO((struct IORequest *)&a));
    BYTE error = WaitIO((struct IORequest *)&b);
    ULONG elapsed = eclock() - start;
    /* 0.04 seconds is 28,375 ticks. The reply comes at a vertical blank, so one frame of 14,211
       ticks is allowed on top, and 300 more for the program to wake and read the clock. */
    printf("second: error %d, in its frame %d\n", error, elapsed >= 28375 && elapsed < 28375 + 14211 + 300);
    /* Without this abort the wait below would last for the rest of the ten seconds. */
    AbortIO((struct IORequest *)&c);
    printf("third: waitio %d\n", WaitIO((struct IORequest *)&c));
}

static void systime(void)
{
    static struct timerequest tr;
    if (!open_timer(&tr, UNIT_MICROHZ)) return;
    tr.tr_node.io_Command = TR_GETSYSTIME;
    /* DoIO asks for quick completion, and the flag is still set afterwards if the device finished
       the command without a reply message. */
    BYTE error = DoIO((struct IORequest *)&tr);
    struct timeval tv;
    GetSysTime(&tv);
    printf("getsystime: error %d, quick %d, %lu.%06lu, function %lu.%06lu\n", error,
           tr.tr_node.io_Flags & IOF_QUICK, tr.tr_time.tv_secs, tr.tr_time.tv_micro, tv.tv_secs, tv.tv_micro);
}

static void functions(void)
{
    static const struct {
        char op; /* + AddTime, - SubTime, ? CmpTime */
        struct timeval a, b;
    } cases[] = {
        {'+', {1, 500000}, {2, 600000}},
        {'+', {0, 999999}, {0, 1}},
        {'-', {5, 100000}, {2, 600000}},
        {'-', {1, 0}, {2, 500000}},
        {'?', {1, 0}, {0, 999999}},
        {'?', {0, 5}, {0, 5}},
        {'?', {0, 5}, {0, 6}},
        {'?', {0x80000000, 0}, {1, 0}},
    };
    static struct timerequest tr;
    if (!open_timer(&tr, UNIT_MICROHZ)) return;
    for (unsigned i = 0; i < sizeof cases / sizeof *cases; i++) {
        /* AddTime and SubTime write the result into their first argument, so they work on a copy
           and the table keeps the operands for printing. */
        struct timeval t = cases[i].a;
        const struct timeval *b = &cases[i].b;
        if (cases[i].op == '?') {
            /* The sign runs opposite to strcmp: -1 means that the first time is the later one. */
            printf("%lu.%06lu ? %lu.%06lu = %ld\n", t.tv_secs, t.tv_micro, b->tv_secs, b->tv_micro, CmpTime(&t, b));
            continue;
        }
        if (cases[i].op == '+')
            AddTime(&t, b);
        else
            SubTime(&t, b);
        printf("%lu.%06lu %c %lu.%06lu = %ld %ld\n", cases[i].a.tv_secs, cases[i].a.tv_micro, cases[i].op, b->tv_secs,
               b->tv_micro, (LONG)t.tv_secs, (LONG)t.tv_micro);
    }
    struct EClockVal first, second;
    ULONG rate = ReadEClock(&first);
    Delay(2);
    ReadEClock(&second);
    /* The unsigned difference holds even if the low long wraps. Delay(2) starts partway through a
       frame, so it should last between one and two frames of about 14,210 ticks. */
    ULONG elapsed = second.ev_lo - first.ev_lo;
    printf("readeclock: %lu a second, hi %lu, Delay(2) %d\n", rate, first.ev_hi, elapsed > 14210 && elapsed < 28421);
}

int main(const char *args, ULONG length)
{
    port = CreateMsgPort();
    if (first_word(args, length, "units", 0)) {
        units();
    } else if (first_word(args, length, "second", 0)) {
        second();
    } else if (first_word(args, length, "abort", 0)) {
        abort_requests();
    } else if (first_word(args, length, "systime", 0)) {
        systime();
    } else if (first_word(args, length, "functions", 0)) {
        functions();
    } else if (first_word(args, length, "limit", 0)) {
        /* Each queued request needs memory of its own. Ten seconds keeps the first sixteen waiting
           while the seventeenth is sent. */
        static struct timerequest many[17];
        for (int i = 0; i < 17; i++) {
            if (!open_timer(&many[i], UNIT_VBLANK)) return 20;
            /* Comes before the send, because the seventeenth request is expected to stop the
               machine. */
            if (i == 16) printf("queued %d\n", i);
            add_request(&many[i], 10, 0);
        }
    } else if (first_word(args, length, "setsystime", 0)) {
        static struct timerequest tr;
        if (open_timer(&tr, UNIT_MICROHZ)) {
            tr.tr_node.io_Command = TR_SETSYSTIME;
            DoIO((struct IORequest *)&tr);
        }
    } else if (first_word(args, length, "unit5", 0)) {
        static struct timerequest tr;
        open_timer(&tr, 5);
    }
    return 0;
}
