/* strings.c - string handling (length, compare, copy, search, reverse, number conversion, a
   tokenizer) and a generic quicksort over ints and strings through comparison callbacks. */
#include "rt.h"

/* Builds a sentence, reverses it, turns numbers into text and back, then splits a word list and
   sorts it, and last sorts 300 pseudo-random longs. The string helpers work on terminated strings
   and leave it to the caller to provide enough room. The same sort serves both lists: it knows
   only the element size and moves elements bytewise, while the callback gives the order. */
static unsigned long str_len(const char *s)
{
    const char *p = s;
    while (*p)
        p++;
    return (unsigned long)(p - s);
}

static int str_cmp(const char *a, const char *b)
{
    while (*a && *a == *b)
        a++, b++;
    /* Compares as unsigned char, so bytes from 0x80 up sort after ASCII whether or not plain char
       is signed. */
    return (unsigned char)*a - (unsigned char)*b;
}

static char *str_cpy(char *d, const char *s)
{
    char *r = d;
    while ((*d++ = *s++))
        ;
    return r;
}

static char *str_cat(char *d, const char *s) { return str_cpy(d + str_len(d), s), d; }

static const char *str_chr(const char *s, int c)
{
    for (; *s; s++)
        if (*s == c)
            return s;
    /* Searching for 0 finds the terminator; any other character that is missing gives a null
       pointer. */
    return c ? 0 : s;
}

static void reverse(char *s)
{
    /* e starts at the terminator and is lowered after each comparison, so the first swap already
       uses the last character. */
    for (char *e = s + str_len(s); s < e--; s++) {
        char t = *s;
        *s = *e;
        *e = t;
    }
}

/* Writes the digits lowest first and the sign last, then reverses: -42 is built as "24-". The
   longest result takes 12 bytes with its terminator. */
static char *to_text(long v, char *out)
{
    unsigned long u = v < 0 ? 0ul - (unsigned long)v : (unsigned long)v;
    char *p = out;
    do
        *p++ = (char)('0' + u % 10);
    while (u /= 10);
    if (v < 0)
        *p++ = '-';
    *p = 0;
    reverse(out);
    return out;
}

static long from_text(const char *s)
{
    long sign = 1, v = 0;
    if (*s == '-')
        sign = -1, s++;
    while (*s >= '0' && *s <= '9')
        v = v * 10 + (*s++ - '0');
    return sign * v;
}

/* Generic in-place quicksort (median of three, insertion sort for short runs). */
typedef int (*compare_fn)(const void *, const void *);

static void swap_bytes(char *a, char *b, unsigned long size)
{
    while (size--) {
        char t = *a;
        *a++ = *b;
        *b++ = t;
    }
}

static void sort(void *base, unsigned long n, unsigned long size, compare_fn cmp)
{
    char *b = base;
    while (n > 6) {
        char *mid = b + n / 2 * size, *last = b + (n - 1) * size;
        /* These comparisons leave first, middle and last in order, so the middle one is the median
           and becomes the pivot. */
        if (cmp(mid, b) < 0)
            swap_bytes(mid, b, size);
        if (cmp(last, mid) < 0) {
            swap_bytes(last, mid, size);
            if (cmp(mid, b) < 0)
                swap_bytes(mid, b, size);
        }
        swap_bytes(mid, b, size); /* pivot to the front */
        unsigned long i = 1, j = n - 1;
        for (;;) {
            /* Both scans also stop at elements equal to the pivot, which spreads duplicates over
               both sides instead of piling them up on one. */
            while (i <= j && cmp(b + i * size, b) < 0)
                i++;
            while (j >= i && cmp(b + j * size, b) > 0)
                j--;
            if (i >= j)
                break;
            swap_bytes(b + i * size, b + j * size, size);
            i++, j--;
        }
        /* The element at j is not above the pivot, so it may go to the front, and the pivot lands
           in its final place. */
        swap_bytes(b, b + j * size, size);
        /* The loop goes on with the larger side, so each nested call gets less than half of the
           elements and the stack stays shallow. */
        if (j < n - j - 1) { /* recurse into the smaller side */
            sort(b, j, size, cmp);
            b += (j + 1) * size;
            n -= j + 1;
        } else {
            sort(b + (j + 1) * size, n - j - 1, size, cmp);
            n = j;
        }
    }
    /* Finishes the last six or fewer elements; with none or one there is nothing to do. */
    for (unsigned long i = 1; i < n; i++)
        for (unsigned long k = i; k > 0 && cmp(b + k * size, b + (k - 1) * size) < 0; k--)
            swap_bytes(b + k * size, b + (k - 1) * size, size);
}

static int by_value(const void *a, const void *b)
{
    long x = *(const long *)a, y = *(const long *)b;
    /* Compares instead of subtracting, because the difference of two distant longs can overflow. */
    return x < y ? -1 : x > y;
}

/* The elements are pointers, so the callback gets pointers to pointers, and sorting moves the
   pointers but not the words. */
static int by_text(const void *a, const void *b) { return str_cmp(*(const char *const *)a, *(const char *const *)b); }

static volatile unsigned long seed = 12345;
static unsigned long next_random(void)
{
    seed = seed * 1103515245ul + 12345ul;
    /* Drops the low eight bits, which repeat after short cycles in a generator that wraps at a
       power of two. */
    return seed >> 8;
}

int main(void)
{
    char buffer[128], number[16];
    str_cpy(buffer, "the quick brown fox");
    str_cat(buffer, " jumps over the lazy dog");
    rt_check(str_len(buffer) == 43, "length after concatenation");
    rt_check(str_chr(buffer, 'x') - buffer == 18 && !str_chr(buffer, 'Q'), "character search");
    rt_check(str_cmp("abc", "abd") < 0 && str_cmp("b", "abc") > 0 && !str_cmp(buffer, buffer), "compare");
    reverse(buffer);
    rt_puts(buffer);
    rt_putc('\n');
    static const long numbers[] = {0, 7, -7, 2147483647, -2147483647 - 1, 1000000, -42};
    for (int i = 0; i < (int)(sizeof numbers / sizeof numbers[0]); i++) {
        to_text(numbers[i], number);
        rt_check(from_text(number) == numbers[i], "number to text and back");
        rt_puts(number);
        rt_putc(' ');
    }
    rt_putc('\n');

    /* Tokenize, then sort the words. */
    char text[] = "pear apple fig banana cherry date apple grape kiwi elderberry lime mango";
    const char *words[16];
    int count = 0;
    /* Ends each word by overwriting the space after it, so words points into text, which must
       outlive it. The count limit protects the array. */
    for (char *p = text; *p && count < 16;) {
        words[count++] = p;
        while (*p && *p != ' ')
            p++;
        if (*p)
            *p++ = 0;
    }
    sort(words, (unsigned long)count, sizeof words[0], by_text);
    for (int i = 0; i < count; i++) {
        rt_check(i == 0 || str_cmp(words[i - 1], words[i]) <= 0, "words sorted");
        rt_puts(words[i]);
        rt_putc(i + 1 < count ? ' ' : '\n');
    }

    static long values[300];
    unsigned long before = 0, after = 0;
    for (int i = 0; i < 300; i++) {
        values[i] = (long)(next_random() % 2000) - 1000;
        /* This sum does not depend on order, so comparing it before and after the sort can reveal
           lost or duplicated values, which the order check alone would miss. */
        before += (unsigned long)values[i] * 2654435761ul;
    }
    sort(values, 300, sizeof values[0], by_value);
    for (int i = 0; i < 300; i++) {
        after += (unsigned long)values[i] * 2654435761ul;
        rt_check(i == 0 || values[i - 1] <= values[i], "values sorted");
    }
    rt_check(before == after, "sorting keeps the values");
    rt_puts("min ");
    rt_put_dec(values[0]);
    rt_puts(" median ");
    rt_put_dec(values[150]);
    rt_puts(" max ");
    rt_put_dec(values[299]);
    rt_putc('\n');
    return rt_failures;
}
