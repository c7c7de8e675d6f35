/* kit.h - what a test program has besides the library calls: its entry point, formatted output
 * to the CLI's Output() and the memory and string functions the compiler may call.
 *
 * The startup code opens dos.library, calls main with the CLI's argument line (not
 * NUL-terminated by the CLI's contract; it normally ends with a newline) and its length, closes
 * the library and returns main's result to the CLI in D0. */
#ifndef KIT_H
#define KIT_H

#include <amiga/dos.h>
#include <amiga/exec.h>
#include <stdarg.h>
#include <stddef.h>

int main(const char *args, ULONG length);

/* Conversions: %d %i %u %x %X %s %c %p %%, with the flags '-' and '0', a field width and an
 * ignored 'l'. printf writes through dos Write to Output() in chunks and returns the count. */
int printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
int vprintf(const char *format, va_list args);
int snprintf(char *buffer, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
int vsnprintf(char *buffer, size_t size, const char *format, va_list args);

/* Whether the command's argument line's first word is `word`; *rest is the text after it. */
static inline int first_word(const char *args, ULONG length, const char *word, const char **rest)
{
    ULONG i = 0;
    while (i < length && args[i] == ' ') i++;
    while (*word && i < length && args[i] == *word) i++, word++;
    if (*word || (i < length && args[i] != ' ' && args[i] != '\n')) return 0;
    if (rest) *rest = args + i;
    return 1;
}

void *memcpy(void *dest, const void *src, size_t n);
void *memmove(void *dest, const void *src, size_t n);
void *memset(void *dest, int c, size_t n);
int memcmp(const void *a, const void *b, size_t n);
size_t strlen(const char *s);

#endif
