/* calls.h - library calls from C: each stub loads its arguments into the registers the
 * library's function table names, puts the library base in A6 and jumps to base + LVO.
 *
 * A stub is one line of a table:
 *     AMIGA_FN(rettype, Name, base, (type, arg, reg), ...)
 * defines `static inline rettype Name(type arg, ...)` calling LVO_Name off `base`. D0, D1, A0
 * and A1 are the library's to change; every other register is preserved by the callee.
 * A6 is GCC's frame pointer on this target, so no C variable is ever bound to it: the call
 * itself saves A6, loads the base and restores A6 afterwards. */
#ifndef AMIGA_CALLS_H
#define AMIGA_CALLS_H

#include <amiga/types.h>

/* Applies first() to the first of up to 11 arguments and next() to each of the others. */
#define AMIGA_MAP1(first, next, a) first(a)
#define AMIGA_MAP2(first, next, a, ...) first(a) AMIGA_MAP1(next, next, __VA_ARGS__)
#define AMIGA_MAP3(first, next, a, ...) first(a) AMIGA_MAP2(next, next, __VA_ARGS__)
#define AMIGA_MAP4(first, next, a, ...) first(a) AMIGA_MAP3(next, next, __VA_ARGS__)
#define AMIGA_MAP5(first, next, a, ...) first(a) AMIGA_MAP4(next, next, __VA_ARGS__)
#define AMIGA_MAP6(first, next, a, ...) first(a) AMIGA_MAP5(next, next, __VA_ARGS__)
#define AMIGA_MAP7(first, next, a, ...) first(a) AMIGA_MAP6(next, next, __VA_ARGS__)
#define AMIGA_MAP8(first, next, a, ...) first(a) AMIGA_MAP7(next, next, __VA_ARGS__)
#define AMIGA_MAP9(first, next, a, ...) first(a) AMIGA_MAP8(next, next, __VA_ARGS__)
#define AMIGA_MAP10(first, next, a, ...) first(a) AMIGA_MAP9(next, next, __VA_ARGS__)
#define AMIGA_MAP11(first, next, a, ...) first(a) AMIGA_MAP10(next, next, __VA_ARGS__)
#define AMIGA_COUNT(...) AMIGA_COUNT_(__VA_ARGS__, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define AMIGA_COUNT_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, n, ...) n
#define AMIGA_CAT(a, b) AMIGA_CAT_(a, b)
#define AMIGA_CAT_(a, b) a##b
#define AMIGA_MAP(first, next, ...) AMIGA_CAT(AMIGA_MAP, AMIGA_COUNT(__VA_ARGS__))(first, next, __VA_ARGS__)

/* The pieces made of each (type, name, register) triple. */
#define AMIGA_PARAM(arg) AMIGA_PARAM_ arg
#define AMIGA_PARAM_(type, name, reg) type name
#define AMIGA_NEXT_PARAM(arg) , AMIGA_PARAM_ arg
#define AMIGA_LOAD(arg) AMIGA_LOAD_ arg
#define AMIGA_LOAD_(type, name, reg) register long amiga_##name __asm(#reg) = (long)(name);
#define AMIGA_INPUT(arg) AMIGA_INPUT_ arg
#define AMIGA_INPUT_(type, name, reg) , "r"(amiga_##name)

#define AMIGA_CALL(base, lvo, ...)                                                                 \
    register long amiga_d0 __asm("d0");                                                            \
    register long amiga_d1 __asm("d1");                                                            \
    register long amiga_a0 __asm("a0");                                                            \
    register long amiga_a1 __asm("a1");                                                            \
    __asm volatile("move.l %%a6,-(%%sp)\n\t"                                                        \
                   "move.l %[library],%%a6\n\t"                                                    \
                   "jsr %c[offset](%%a6)\n\t"                                                      \
                   "move.l (%%sp)+,%%a6"                                                           \
                   : "=r"(amiga_d0), "=r"(amiga_d1), "=r"(amiga_a0), "=r"(amiga_a1)                \
                   : [offset] "i"(lvo), [library] "a"(base) __VA_ARGS__                            \
                   : "cc", "memory");                                                              \
    (void)amiga_d1;                                                                                \
    (void)amiga_a0;                                                                                \
    (void)amiga_a1

#define AMIGA_FN(rettype, name, base, ...)                                                         \
    static inline rettype name(AMIGA_MAP(AMIGA_PARAM, AMIGA_NEXT_PARAM, __VA_ARGS__))              \
    {                                                                                              \
        AMIGA_MAP(AMIGA_LOAD, AMIGA_LOAD, __VA_ARGS__)                                             \
        AMIGA_CALL(base, LVO_##name, AMIGA_MAP(AMIGA_INPUT, AMIGA_INPUT, __VA_ARGS__));            \
        return (rettype)amiga_d0;                                                                  \
    }

/* A function without arguments. */
#define AMIGA_FN0(rettype, name, base)                                                             \
    static inline rettype name(void)                                                               \
    {                                                                                              \
        AMIGA_CALL(base, LVO_##name, );                                                            \
        return (rettype)amiga_d0;                                                                  \
    }

#endif
