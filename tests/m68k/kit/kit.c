/* kit.c - the kit's library: the library bases, printf through dos.library and the memory and
 * string functions freestanding code still needs. */
#include <amiga/devices.h>
#include <amiga/graphics.h>
#include <amiga/intuition.h>
#include <amiga/resources.h>
#include <amiga/utility.h>
#include <kit.h>

/* Holds the library bases the call stubs go through and implements formatted output and basic
   memory functions without a C library. The bases start as null, and nothing here sets them. Text
   takes one path: printf and snprintf hand over to their va_list versions, which set up a sink;
   format walks the string and sends characters through put_number and put_field to sink_put. Only
   the sink knows whether they end up in a file or in memory. Output to a file needs DOSBase to be
   open. */
struct ExecBase *SysBase;
struct Library *DOSBase;
struct Library *GfxBase;
struct Library *IntuitionBase;
struct Library *UtilityBase;
struct Device *TimerBase;
struct Library *PotgoBase;

/* Where formatted text goes: a caller's buffer, or a chunk written to a file when full. */
struct sink {
    char *buffer;
    size_t size;
    /* Characters now held in buffer, whereas total also counts those already flushed or dropped
       for lack of room. */
    size_t length;
    size_t total;
    BPTR file; /* 0 for a buffer */
};

static void sink_flush(struct sink *s)
{
    if (s->file && s->length) Write(s->file, s->buffer, (LONG)s->length);
    s->length = 0;
}

/* A full chunk is written out just before the next character is stored, so 128 characters wait and
   the 129th triggers the Write. For a caller's buffer the last byte is kept for the NUL: with size
   4, "abcdef" stores "abc" and total becomes 6. Adding 1 to length, not subtracting it from size,
   keeps size 0 from wrapping. */
static void sink_put(struct sink *s, char c)
{
    s->total++;
    if (s->file) {
        if (s->length == s->size) sink_flush(s);
        s->buffer[s->length++] = c;
    } else if (s->length + 1 < s->size) {
        s->buffer[s->length++] = c;
    }
}

static void sink_repeat(struct sink *s, char c, int count)
{
    while (count-- > 0) sink_put(s, c);
}

enum { FLAG_LEFT = 1, FLAG_ZERO = 2 };

/* A field: sign (or 0), then the body, padded to width by the flags. */
static void put_field(struct sink *s, char sign, const char *body, int length, int width, int flags)
{
    /* Negative when the text is wider than the field, which sink_repeat treats as no padding.
       Zeros go after the sign and spaces before it: -42 in width 6 has padding 3, giving "-00042"
       or "   -42". */
    int padding = width - length - (sign != 0);
    if (!(flags & (FLAG_LEFT | FLAG_ZERO))) sink_repeat(s, ' ', padding);
    if (sign) sink_put(s, sign);
    if ((flags & FLAG_ZERO) && !(flags & FLAG_LEFT)) sink_repeat(s, '0', padding);
    for (int i = 0; i < length; ++i) sink_put(s, body[i]);
    if (flags & FLAG_LEFT) sink_repeat(s, ' ', padding);
}

static void put_number(struct sink *s, ULONG value, unsigned base, int upper, char sign, int width, int flags)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[12];
    int at = sizeof text;
    /* Digits are filled in from the end of text, lowest first. The body runs once even for 0,
       which prints "0"; 32-bit values need at most 10 digits in base 10. */
    do {
        text[--at] = digits[value % base];
        value /= base;
    } while (value);
    put_field(s, sign, text + at, (int)sizeof text - at, width, flags);
}

static void format(struct sink *s, const char *f, va_list args)
{
    for (; *f; ++f) {
        if (*f != '%') {
            sink_put(s, *f);
            continue;
        }
        int flags = 0, width = 0;
        /* Looks ahead at f[1], so f stays on the last character consumed and the switch can step
           onto the conversion letter. */
        for (;; ++f) {
            if (f[1] == '-') flags |= FLAG_LEFT;
            else if (f[1] == '0') flags |= FLAG_ZERO;
            else break;
        }
        while (f[1] >= '0' && f[1] <= '9') width = width * 10 + (*++f - '0');
        if (f[1] == 'l') ++f;
        switch (*++f) {
        case 'd':
        case 'i': {
            LONG v = va_arg(args, LONG);
            /* Negating as unsigned keeps the lowest LONG correct: -2147483648 becomes 2147483648
               without signed overflow. */
            put_number(s, v < 0 ? 0u - (ULONG)v : (ULONG)v, 10, 0, v < 0 ? '-' : 0, width, flags);
            break;
        }
        case 'u': put_number(s, va_arg(args, ULONG), 10, 0, 0, width, flags); break;
        case 'x': put_number(s, va_arg(args, ULONG), 16, 0, 0, width, flags); break;
        case 'X': put_number(s, va_arg(args, ULONG), 16, 1, 0, width, flags); break;
        case 'p': put_number(s, (ULONG)va_arg(args, void *), 16, 0, 0, width, flags); break;
        case 'c': {
            char c = (char)va_arg(args, int);
            /* Masking drops the zero flag, so text is padded with spaces only. */
            put_field(s, 0, &c, 1, width, flags & FLAG_LEFT);
            break;
        }
        case 's': {
            const char *text = va_arg(args, const char *);
            if (!text) text = "(null)";
            put_field(s, 0, text, (int)strlen(text), width, flags & FLAG_LEFT);
            break;
        }
        case '%': sink_put(s, '%'); break;
        /* A '%' at the end of the string stops here, before the loop could step past the NUL. */
        case 0: return;
        default: sink_put(s, '%'); sink_put(s, *f); break;
        }
    }
}

int vprintf(const char *f, va_list args)
{
    char chunk[128];
    struct sink s = {chunk, sizeof chunk, 0, 0, Output()};
    format(&s, f, args);
    sink_flush(&s);
    return (int)s.total;
}

int printf(const char *f, ...)
{
    va_list args;
    va_start(args, f);
    int n = vprintf(f, args);
    va_end(args);
    return n;
}

int vsnprintf(char *buffer, size_t size, const char *f, va_list args)
{
    struct sink s = {buffer, size, 0, 0, 0};
    format(&s, f, args);
    /* length never exceeds size - 1, so the NUL fits; with size 0 the buffer isn't touched and may
       be null. */
    if (size) buffer[s.length] = 0;
    return (int)s.total;
}

int snprintf(char *buffer, size_t size, const char *f, ...)
{
    va_list args;
    va_start(args, f);
    int n = vsnprintf(buffer, size, f, args);
    va_end(args);
    return n;
}

void *memcpy(void *dest, const void *src, size_t n)
{
    char *d = dest;
    const char *s = src;
    while (n--) *d++ = *s++;
    return dest;
}

void *memmove(void *dest, const void *src, size_t n)
{
    char *d = dest;
    const char *s = src;
    /* Relies on the memcpy above copying upwards, which is right for overlapping blocks when dest
       is lower. Otherwise the copy runs from the end, so source bytes are read before they are
       overwritten. */
    if (d <= s) return memcpy(dest, src, n);
    while (n--) d[n] = s[n];
    return dest;
}

void *memset(void *dest, int c, size_t n)
{
    char *d = dest;
    while (n--) *d++ = (char)c;
    return dest;
}

int memcmp(const void *a, const void *b, size_t n)
{
    /* Unsigned bytes make 0x80 compare greater than 0x7F. */
    const unsigned char *x = a, *y = b;
    for (; n--; ++x, ++y)
        if (*x != *y) return *x - *y;
    return 0;
}

size_t strlen(const char *s)
{
    const char *p = s;
    while (*p) ++p;
    return (size_t)(p - s);
}
