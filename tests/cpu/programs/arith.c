/* arith.c - integer arithmetic: 32-bit multiply/divide/modulo, 64-bit multiply, divide and shifts
   through libgcc, carries and wrap-around. Prints every result; checks identities and known values. */
#include "rt.h"

/* Runs 32-bit and 64-bit operations over every pair from two tables of edge values, then adds up
   scrambled values with hand-made carries. Each stage checks its results with rt_check, against an
   identity, a known value or a slower computation, and feeds raw results to fold. The running mix
   is never reset, so the value printed after a stage also depends on the stages before it and on
   the order of the folds. */
typedef unsigned long long u64;
typedef long long s64;

/* volatile keeps gcc from folding the operations away at compile time */
static volatile long values32[] = {0, 1, -1, 2, 3, 7, -7, 10, 100, -100, 255, 256, 32767, -32768, 65535,
                                   65536, 1000003, -999983, 0x12345678, 0x7FFFFFFF, -0x7FFFFFFF - 1};
static volatile s64 values64[] = {0, 1, -1, 3, -3, 10, 0xFFFFFFFFll, 0x100000000ll, -0x100000000ll,
                                  0x123456789ABCDEFll, -0x123456789ABCDEFll, 0x7FFFFFFFFFFFFFFFll,
                                  1000000007ll, -998244353ll, 0x8000000000000000ull};
#define COUNT(a) ((int)(sizeof a / sizeof a[0]))

static u64 mix;
static void fold(u64 v)
{
    mix = (mix ^ v) * 0x100000001B3ull;
    /* The multiply carries differences only upwards, so the high bits are brought back down here. */
    mix ^= mix >> 29;
}

static void arith32(void)
{
    for (int i = 0; i < COUNT(values32); i++)
        for (int j = 0; j < COUNT(values32); j++) {
            long a = values32[i], b = values32[j];
            unsigned long ua = (unsigned long)a, ub = (unsigned long)b;
            fold(ua * ub);
            fold(ua + ub);
            fold(ua - ub);
            /* Division by zero traps on this processor family, so a zero divisor stops here. */
            if (b == 0)
                continue;
            fold(ua / ub);
            fold(ua % ub);
            rt_check(ua / ub * ub + ua % ub == ua, "unsigned division identity");
            /* -2^31 / -1 would be 2^31, one more than a 32-bit long holds, so this pair gets only
               the unsigned division. */
            if (b == -1 && a == -0x7FFFFFFF - 1)
                continue;
            long q = a / b, r = a % b;
            fold((unsigned long)q);
            fold((unsigned long)r);
            rt_check(q * b + r == a, "signed division identity");
            /* Division truncates towards zero: -7 / 2 gives -3 and remainder -1, while 7 / -100
               gives 0 and remainder 7. */
            rt_check(r == 0 || (r < 0) == (a < 0), "remainder takes the dividend's sign");
        }
}

static void arith64(void)
{
    for (int i = 0; i < COUNT(values64); i++)
        for (int j = 0; j < COUNT(values64); j++) {
            s64 a = values64[i], b = values64[j];
            u64 ua = (u64)a, ub = (u64)b;
            fold(ua * ub);
            if (b != 0) {
                fold(ua / ub);
                fold(ua % ub);
                rt_check(ua / ub * ub + ua % ub == ua, "64-bit unsigned division identity");
                if (!(b == -1 && a == (s64)0x8000000000000000ull)) {
                    s64 q = a / b, r = a % b;
                    fold((u64)q);
                    fold((u64)r);
                    rt_check(q * b + r == a, "64-bit signed division identity");
                }
            }
        }
    /* Counts stop at 63 because shifting a 64-bit value by 64 is undefined. */
    for (volatile int n = 0; n < 64; n++) {
        u64 x = (u64)values64[9];
        s64 s = values64[10];
        u64 left = x, right = x;
        s64 arith = s;
        for (int k = 0; k < n; k++) {
            left <<= 1;
            right >>= 1;
            /* Spells out sign extension one bit at a time: a negative value is shifted as unsigned
               and gets its top bit put back. */
            arith = arith < 0 ? (s64)(((u64)arith >> 1) | 0x8000000000000000ull) : arith >> 1;
        }
        rt_check((x << n) == left && (x >> n) == right && (s >> n) == arith, "64-bit shifts by a variable count");
        fold(x << n);
        fold(x >> n);
        fold((u64)(s >> n));
    }
    volatile u64 big = 0xFFFFFFFFFFFFFFFFull;
    rt_check(big / 3 == 0x5555555555555555ull, "2^64-1 / 3");
    volatile u64 p = 1000000007ull, q = 998244353ull;
    rt_check(p * q == 998244359987710471ull, "64-bit product");
    rt_check((s64)values64[12] * -values64[13] == 998244359987710471ll, "signed 64-bit product");
}

static void carries(void)
{
    unsigned long sum_lo = 0, sum_hi = 0;
    for (int i = 0; i < COUNT(values32); i++) {
        unsigned long v = (unsigned long)values32[i] * 0x9E3779B9ul;
        /* An unsigned sum has wrapped exactly when it ends up below its old value: 0xFFFFFFFF + 2
           leaves 1, a carry of one. */
        unsigned long before = sum_lo;
        sum_lo += v;
        sum_hi += sum_lo < before; /* carry out */
    }
    u64 wide = 0;
    for (int i = 0; i < COUNT(values32); i++)
        wide += (u64)((unsigned long)values32[i] * 0x9E3779B9ul);
    rt_check(wide == ((u64)sum_hi << 32 | sum_lo), "carry propagation");
    fold(wide);
}

int main(void)
{
    arith32();
    rt_puts("32-bit ");
    rt_put_hex64(mix);
    arith64();
    rt_puts("\n64-bit ");
    rt_put_hex64(mix);
    carries();
    rt_puts("\ncarries ");
    rt_put_hex64(mix);
    rt_putc('\n');
    return rt_failures;
}
