/* workload.c - the benchmark's own C workload: heap sort, bitwise CRC-16 and Adler-32, a small
   stack-machine interpreter and integer matrix products, a few rounds of each. */
#include "workload.h"

/* The arithmetic below relies on this being 32 bits wide, as on the 68020: the shifts and sums are
   never masked, so a wider long would change the checksum. */
typedef unsigned long u32;
typedef unsigned short u16;
typedef unsigned char u8;

enum { ROUNDS = 40, KEYS = 1024, BYTES = 2048, N = 12 };

static u32 keys[KEYS];
static u8 bytes[BYTES];
static long ma[N][N], mb[N][N], mc[N][N];

static u32 random_state;
/* A xorshift step. Zero would stay zero forever, so the seed must be nonzero. The sort, checksum
   and matrix stages draw from this one sequence, so reordering them changes their inputs. */
static u32 random_next(void)
{
    random_state ^= random_state << 13;
    random_state ^= random_state >> 17;
    random_state ^= random_state << 5;
    return random_state;
}

/* Restores the max-heap in a[0..end) by moving a[root] down past larger children; both subtrees of
   root must already be heaps. */
static void sift_down(u32 *a, int root, int end)
{
    while (2 * root + 1 < end) {
        int child = 2 * root + 1;
        if (child + 1 < end && a[child] < a[child + 1])
            child++;
        if (a[root] >= a[child])
            return;
        u32 t = a[root];
        a[root] = a[child];
        a[child] = t;
        root = child;
    }
}

static u32 heap_sort(void)
{
    for (int i = 0; i < KEYS; i++)
        keys[i] = random_next();
    /* Starts at the last node with a child: 511, whose left child is 2 * 511 + 1 = 1023. */
    for (int i = KEYS / 2 - 1; i >= 0; i--)
        sift_down(keys, i, KEYS);
    /* The largest key goes to keys[end], which then lies outside the shrinking heap, so the tail
       stays sorted. */
    for (int end = KEYS - 1; end > 0; end--) {
        u32 t = keys[0];
        keys[0] = keys[end];
        keys[end] = t;
        sift_down(keys, 0, end);
    }
    /* A correct sort counts all 1023 neighbouring pairs. */
    u32 ordered = 0;
    for (int i = 1; i < KEYS; i++)
        ordered += keys[i - 1] <= keys[i];
    return ordered ^ keys[KEYS / 2];
}

static u32 checksums(void)
{
    for (int i = 0; i < BYTES; i++)
        bytes[i] = (u8)random_next();
    u16 crc = 0xFFFF;
    for (int i = 0; i < BYTES; i++) {
        crc ^= (u16)(bytes[i] << 8);
        for (int k = 0; k < 8; k++)
            crc = crc & 0x8000 ? (u16)(crc << 1 ^ 0x1021) : (u16)(crc << 1);
    }
    u32 a = 1, b = 0;
    for (int i = 0; i < BYTES; i++) {
        /* Reducing at every step keeps both sums below 65521, so b << 16 fits in 32 bits. */
        a = (a + bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (u32)crc << 16 ^ (b << 16 | a);
}

/* Stack machine: PUSH n, LOAD/STORE slot, ADD, MUL, SUB, DUP, JNZ target, HALT. */
enum { PUSH, LOAD, STORE, ADD, SUB, MUL, DUP, JNZ, HALT };

/* For n = 3 it returns 9 + 4 + 1 = 14. n must be nonzero, since the counter is tested only after
   the decrement and would wrap. */
static u32 run_vm(u32 n)
{
    /* sum = 0; i = n; do { sum += i * i; i -= 1; } while (i); */
    static const signed char program[] = {PUSH, 0, STORE, 0, LOAD, 2, STORE, 1,
                                          LOAD, 1, DUP, MUL, LOAD, 0, ADD, STORE, 0,
                                          LOAD, 1, PUSH, 1, SUB, DUP, STORE, 1, JNZ, 8, HALT};
    u32 stack[16], slots[3] = {0, 0, n};
    int sp = 0, pc = 0;
    for (;;) {
        switch (program[pc]) {
        case PUSH: stack[sp++] = (u32)program[pc + 1]; pc += 2; break;
        case LOAD: stack[sp++] = slots[program[pc + 1]]; pc += 2; break;
        case STORE: slots[program[pc + 1]] = stack[--sp]; pc += 2; break;
        case ADD: sp--; stack[sp - 1] += stack[sp]; pc++; break;
        case SUB: sp--; stack[sp - 1] -= stack[sp]; pc++; break;
        case MUL: sp--; stack[sp - 1] *= stack[sp]; pc++; break;
        case DUP: stack[sp] = stack[sp - 1]; sp++; pc++; break;
        /* The operand is an absolute index: 8 is the LOAD 1 that opens the loop body. */
        case JNZ: pc = stack[--sp] ? program[pc + 1] : pc + 2; break;
        default: return slots[0];
        }
    }
}

static u32 matrices(void)
{
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            /* Entries run from -100 to 100; the cast comes before the subtraction so that it is
               signed. */
            ma[i][j] = (long)(random_next() % 201) - 100;
            mb[i][j] = (long)(random_next() % 201) - 100;
        }
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            long s = 0;
            for (int k = 0; k < N; k++)
                s += ma[i][k] * mb[k][j];
            mc[i][j] = s;
        }
    u32 trace = 0;
    for (int i = 0; i < N; i++)
        trace += (u32)mc[i][i] + (u32)(mc[i][N - 1 - i] / 7);
    return trace;
}

unsigned long bench_workload(void)
{
    u32 sum = 0;
    /* Reseeding makes every call return the same checksum. */
    random_state = 2463534242ul;
    for (int round = 0; round < ROUNDS; round++) {
        sum = sum * 33 + heap_sort();
        sum = sum * 33 + checksums();
        sum = sum * 33 + run_vm(2000 + (u32)round);
        sum = sum * 33 + matrices();
    }
    return sum;
}
