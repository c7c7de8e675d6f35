/* kit_check.c - runs the kit on a 68k (qemu's Linux user mode) against a fake library whose
 * vectors record the registers they are entered with.
 *
 * The call stubs: every argument must arrive in the register the stub names, A6 must hold the
 * library base, the vector entered must be base + LVO, and the result must come back from D0.
 * One stub of each shape is called: no argument, data and address registers, the callee-saved
 * D2-D7 and A2-A3, eleven arguments, and BeginIO's base taken from the request.
 * The formatter: snprintf's conversions, flags, widths and truncation, and printf's text
 * reaching dos Write on Output(). */
#include <amiga/devices.h>
#include <amiga/graphics.h>
#include <amiga/utility.h>
#include <kit.h>

extern char fake_base[];
extern long record_return;
extern long record_registers[15]; /* D0-D7, A0-A6 */

enum { D0, D1, D2, D3, D4, D5, D6, D7, A0, A1, A2, A3, A4, A5, A6 };
#define IN(r) (1u << (r))
#define TAG(r) (0x7000 + (r)) /* the value passed in register r */
#define P(r) ((void *)TAG(r))

static int checks, failures;

static long linux_write(const char *text, long length)
{
    register long d0 __asm("d0") = 4;
    register long d1 __asm("d1") = 1;
    register const char *d2 __asm("d2") = text;
    register long d3 __asm("d3") = length;
    __asm volatile("trap #0" : "+r"(d0) : "r"(d1), "r"(d2), "r"(d3) : "memory");
    return d0;
}

static void say(const char *text)
{
    long n = 0;
    while (text[n]) ++n;
    linux_write(text, n);
}

static void say_number(long value)
{
    char text[12];
    int at = sizeof text;
    do text[--at] = (char)('0' + value % 10); while (value /= 10);
    linux_write(text + at, (long)sizeof text - at);
}

static void tally(int ok, const char *name)
{
    ++checks;
    if (ok) return;
    ++failures;
    say("FAIL ");
    say(name);
    say("\n");
}

/* Checks the call just made: its vector, A6, each register in inputs, and its result if any. */
static void check(const char *name, long lvo, unsigned inputs, int has_result, long result)
{
    int ok = record_return - 6 - (long)fake_base == lvo && record_registers[A6] == (long)fake_base &&
             (!has_result || result == 0x5EED);
    for (int r = D0; r <= A5; ++r)
        if ((inputs & IN(r)) && record_registers[r] != TAG(r)) ok = 0;
    tally(ok, name);
}

static void check_text(const char *name, const char *text, int count, const char *expected)
{
    tally(count == (int)strlen(expected) && strlen(text) == strlen(expected) &&
              !memcmp(text, expected, strlen(expected)),
          name);
}

#define FORMAT(expected, ...)                                                                      \
    do {                                                                                           \
        char text[64];                                                                             \
        int count = snprintf(text, sizeof text, __VA_ARGS__);                                      \
        check_text(#__VA_ARGS__, text, count, expected);                                           \
    } while (0)

#define CHECK(lvo, inputs, call) (call, check(#call, lvo, inputs, 0, 0))
#define CHECK_RESULT(lvo, inputs, call) check(#call, lvo, inputs, 1, (long)(call))

static void check_formatter(void)
{
    FORMAT("-42|42|  7|007|-07|7  |", "%d|%i|%3u|%03d|%03d|%-3d|", -42, 42, 7u, 7, -7, 7);
    FORMAT("4294967295|-2147483648|0", "%lu|%ld|%u", 0xFFFFFFFFul, (long)-2147483647 - 1, 0u);
    FORMAT("ff|FF|0000beef|beef    |", "%x|%X|%08lx|%-8x|", 255u, 255u, 0xBEEFul, 0xBEEFu);
    FORMAT("a|  b|c  |%|s  ", "%c|%3c|%-3c|%%|%-3s", 'a', 'b', 'c', "s");
    char small[4];
    int count = snprintf(small, sizeof small, "%d", 12345);
    check_text("snprintf truncates to its buffer and counts it all", small, count - 2, "123");

    count = printf("x%dy", 5);
    tally(count == 3 && record_return - 6 - (long)fake_base == LVO_Write && record_registers[D1] == 0x5EED &&
              record_registers[D3] == 3,
          "printf writes its text to Output()");
}

int run_checks(void)
{
    SysBase = (struct ExecBase *)fake_base;
    DOSBase = GfxBase = UtilityBase = (struct Library *)fake_base;
    TimerBase = (struct Device *)fake_base;
    CHECK(LVO_Forbid, 0, Forbid());
    CHECK_RESULT(LVO_Output, 0, Output());
    CHECK_RESULT(LVO_OpenLibrary, IN(A1) | IN(D0), OpenLibrary(P(A1), TAG(D0)));
    CHECK(LVO_FreeMem, IN(A1) | IN(D0), FreeMem(P(A1), TAG(D0)));
    CHECK_RESULT(LVO_Write, IN(D1) | IN(D2) | IN(D3), Write(TAG(D1), P(D2), TAG(D3)));
    CHECK_RESULT(LVO_FWrite, IN(D1) | IN(D2) | IN(D3) | IN(D4), FWrite(TAG(D1), P(D2), TAG(D3), TAG(D4)));
    CHECK(LVO_Alert, IN(D7), Alert(TAG(D7)));
    CHECK_RESULT(LVO_RawDoFmt, IN(A0) | IN(A1) | IN(A2) | IN(A3), RawDoFmt(P(A0), P(A1), P(A2), P(A3)));
    CHECK(LVO_RectFill, IN(A1) | IN(D0) | IN(D1) | IN(D2) | IN(D3),
          RectFill(P(A1), TAG(D0), TAG(D1), TAG(D2), TAG(D3)));
    CHECK_RESULT(LVO_BltBitMap,
                 IN(A0) | IN(D0) | IN(D1) | IN(A1) | IN(D2) | IN(D3) | IN(D4) | IN(D5) | IN(D6) | IN(D7) | IN(A2),
                 BltBitMap(P(A0), TAG(D0), TAG(D1), P(A1), TAG(D2), TAG(D3), TAG(D4), TAG(D5), TAG(D6), TAG(D7), P(A2)));
    CHECK_RESULT(LVO_Strnicmp, IN(A0) | IN(A1) | IN(D0), Strnicmp(P(A0), P(A1), TAG(D0)));
    CHECK(LVO_GetSysTime, IN(A0), GetSysTime(P(A0)));

    char request[32] = {0};
    *(char **)(request + IO_DEVICE_OFFSET) = fake_base;
    CHECK(DEV_BEGINIO, 0, BeginIO((struct IORequest *)request));
    tally(record_registers[A1] == (long)request, "BeginIO passes the request in A1");

    check_formatter();

    say_number(checks - failures);
    say(" passed, ");
    say_number(failures);
    say(" failed\n");
    return failures != 0;
}
