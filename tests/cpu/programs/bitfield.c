/* bitfield.c - bit-field structures (packing, sign extension, updates), shifts and rotates by
   variable counts, and bit tricks. Prints the results; checks them against bit-by-bit versions. */
#include "rt.h"

/* Overlays bit-fields on a 32-bit long, compares them with fields cut out by shifts and masks, and
   then updates them in place. The later stages test shifts, rotates and bit tricks against
   versions that work one bit at a time. All stages fold results into one running mix that is
   printed after each, so a printed value covers everything up to that point. The four fields here
   add up to exactly 32 bits, which the overlay needs. */
struct packed {
    unsigned a : 3;
    signed b : 5;
    unsigned c : 11;
    signed d : 13;
};

/* The fields total 64 bits, and big is wider than a long, so reading or updating it takes more
   than one 32-bit operation. */
struct wide {
    unsigned flag : 1;
    unsigned long long big : 40;
    signed small : 7;
    unsigned rest : 16;
};

union view {
    struct packed p;
    unsigned long word;
};

static volatile unsigned long seeds[] = {0x12345678, 0xFFFFFFFF, 0x80000001, 0x00000000, 0xDEADBEEF, 0x0F0F0F0F};
#define COUNT(a) ((int)(sizeof a / sizeof a[0]))

static unsigned long mix;
static void fold(unsigned long v) { mix = (mix ^ v) * 16777619ul + (mix >> 13); }

/* Moves the field's top bit up to bit 31, which drops anything above the field, then shifts back
   arithmetically. For 0x12 and 5 bits, 0x12 << 27 is 0x90000000, and shifting that down by 27
   gives -14. bits must be 1 to 32. */
static long sign_extend(unsigned long v, int bits) { return (long)(v << (32 - bits)) >> (32 - bits); }

static void fields(void)
{
    for (int i = 0; i < COUNT(seeds); i++) {
        union view v;
        v.word = seeds[i];
        /* big-endian allocation: the first field takes the most significant bits */
        rt_check(v.p.a == seeds[i] >> 29, "first field in the top bits");
        rt_check(v.p.b == sign_extend(seeds[i] >> 24, 5), "signed field sign-extends");
        rt_check(v.p.c == ((seeds[i] >> 13) & 0x7FF), "middle field");
        rt_check(v.p.d == sign_extend(seeds[i], 13), "last signed field");
        /* Each update must wrap within its own field and leave the neighbours alone: for seed
           0x0F0F0F0F b is 15, and adding 3 stores -14. */
        v.p.b += 3;
        v.p.c ^= 0x555;
        v.p.d -= 1000;
        fold(v.word);
        struct wide w = {0};
        w.big = ((unsigned long long)seeds[i] << 8) | 0xA5;
        /* Halving a signed byte gives -64 to 63, exactly the range of seven signed bits; 0xEF is
           -17 and becomes -9. */
        w.small = (signed char)seeds[i] >> 1;
        w.flag = 1;
        w.rest = (unsigned)seeds[i];
        w.big += 0x123456789ull;
        fold((unsigned long)(w.big >> 8));
        fold((unsigned long)w.small);
        fold(w.rest + w.flag);
    }
}

static unsigned long rotl_slow(unsigned long x, int n)
{
    while (n--)
        x = x << 1 | x >> 31;
    return x;
}

static void shifts(void)
{
    for (int i = 0; i < COUNT(seeds); i++)
        for (volatile int n = 0; n < 32; n++) {
            unsigned long x = seeds[i];
            long s = (long)x;
            /* A count of 0 is handled apart because x >> 32 is undefined. */
            unsigned long rot = n ? (x << n | x >> (32 - n)) : x;
            rt_check(rot == rotl_slow(x, n), "rotate by a variable count");
            unsigned long shifted = x;
            long arith = s;
            for (int k = 0; k < n; k++) {
                shifted >>= 1;
                arith = arith < 0 ? (long)((unsigned long)arith >> 1 | 0x80000000ul) : arith >> 1;
            }
            rt_check((x >> n) == shifted && (s >> n) == arith, "shift right by a variable count");
            fold(rot);
            fold(x << n);
            fold((unsigned long)(s >> n));
        }
}

static int popcount(unsigned long x)
{
    int n = 0;
    /* Each round clears the lowest set bit, so 12 goes to 8 and then 0, a count of 2. */
    for (; x; x &= x - 1)
        n++;
    return n;
}

static unsigned long reverse(unsigned long x)
{
    unsigned long r = 0;
    for (int i = 0; i < 32; i++, x >>= 1)
        r = r << 1 | (x & 1);
    return r;
}

static void tricks(void)
{
    for (int i = 0; i < COUNT(seeds); i++) {
        unsigned long x = seeds[i];
        int bits = 0;
        for (int k = 0; k < 32; k++)
            bits += (int)(x >> k & 1);
        rt_check(popcount(x) == bits, "population count");
        rt_check(reverse(reverse(x)) == x, "bit reversal twice");
        fold(reverse(x));
        fold((unsigned long)popcount(x));
        /* Isolates the lowest set bit: 0x12345678 gives 8, and zero stays zero. */
        fold(x & -x);
    }
}

int main(void)
{
    fields();
    rt_puts("fields ");
    rt_put_hex(mix);
    shifts();
    rt_puts("\nshifts ");
    rt_put_hex(mix);
    tricks();
    rt_puts("\ntricks ");
    rt_put_hex(mix);
    rt_putc('\n');
    return rt_failures;
}
