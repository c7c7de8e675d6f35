/* control.c - control flow: dense switches (jump tables), sparse switches, function pointer tables,
   recursion and mutual recursion. Prints the results; checks known values. */
#include "rt.h"

/* Drives two switches with the same inputs, then a small calculator built on a function table,
   then several recursive functions, and prints every result beside checks of known values. The
   inputs are volatile so that the switch values are not known at compile time. They include each
   case label of both switches as well as values that reach the defaults. */
static volatile int inputs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1, 100, 1000, 31};
#define COUNT(a) ((int)(sizeof a / sizeof a[0]))

/* Cases 0 to 13 leave no gaps, which suits a jump table; the inputs -1 and 14 lie just outside it
   and must be caught by the range check. */
static int dense(int x)
{
    switch (x) {
    case 0: return 17;
    case 1: return x * 3;
    case 2: return -5;
    case 3: return x << 4;
    case 4: return 99;
    case 5: return x ^ 0x55;
    case 6: return 1234;
    case 7: return -x;
    case 8: return 8;
    case 9: return x * x;
    case 10: return 0x7FFF;
    case 11: return 42;
    case 12: return x - 100;
    case 13: return 13013;
    default: return -1;
    }
}

static int sparse(int x)
{
    switch (x) {
    case -1: return 1;
    case 3: return 2;
    case 31: return 3;
    case 100: return 4;
    case 1000: return 5;
    default: return 0;
    }
}

static long op_add(long a, long b) { return a + b; }
static long op_sub(long a, long b) { return a - b; }
static long op_mul(long a, long b) { return a * b; }
static long op_div(long a, long b) { return b ? a / b : 0; }
static long op_and(long a, long b) { return a & b; }
static long op_max(long a, long b) { return a > b ? a : b; }
/* The position in this table is the operation's number in a program, so reordering the entries
   changes what programs compute. */
static long (*const ops[])(long, long) = {op_add, op_sub, op_mul, op_div, op_and, op_max};

/* A little stack machine: programs are (op, operand) pairs run through the table above. */
static long calculate(const int *program, int length)
{
    /* The first pair only loads the accumulator: its operation number is never read. A program
       therefore needs at least two ints, and an operation left without an operand at the end is
       ignored. */
    long acc = program[1];
    for (int i = 2; i + 1 < length; i += 2)
        acc = ops[program[i] % COUNT(ops)](acc, program[i + 1]);
    return acc;
}

static long fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
static long ackermann(long m, long n)
{
    if (m == 0)
        return n + 1;
    if (n == 0)
        return ackermann(m - 1, 1);
    return ackermann(m - 1, ackermann(m, n - 1));
}
/* Counts moves, 2^n - 1 for n discs. The pegs do not affect the result; they are there to shuffle
   arguments through the recursion. */
static long hanoi(int n, int from, int to, int via)
{
    if (n == 0)
        return 0;
    return hanoi(n - 1, from, via, to) + 1 + hanoi(n - 1, via, to, from);
}
static int is_odd(unsigned n);
/* Each call hands n - 1 to the other function, so unless the compiler turns the calls into jumps,
   is_even(1000) nests a thousand deep. */
static int is_even(unsigned n) { return n == 0 ? 1 : is_odd(n - 1); }
static int is_odd(unsigned n) { return n == 0 ? 0 : is_even(n - 1); }

int main(void)
{
    long sum = 0;
    for (int i = 0; i < COUNT(inputs); i++) {
        int d = dense(inputs[i]), s = sparse(inputs[i]);
        rt_put_dec(d);
        rt_putc(' ');
        rt_put_dec(s);
        rt_putc('\n');
        sum = sum * 31 + d + s;
    }
    rt_check(dense(9) == 81 && dense(13) == 13013 && dense(-3) == -1, "dense switch");
    rt_check(sparse(1000) == 5 && sparse(4) == 0, "sparse switch");
    /* Starts at 7, then * 6 = 42, + 100 = 142, / 9 = 15, - 3 = 12, max with -50 = 12, & 0xFF = 12. */
    static const int program[] = {0, 7, 2, 6, 0, 100, 3, 9, 1, 3, 5, -50, 4, 0xFF};
    long calc = calculate(program, COUNT(program));
    rt_check(calc == 12, "function pointer table");
    long f = fib(20), a = ackermann(2, 3), h = hanoi(10, 1, 3, 2);
    rt_check(f == 6765, "fib(20)");
    rt_check(a == 9, "ackermann(2, 3)");
    rt_check(h == 1023, "hanoi(10)");
    rt_check(is_even(1000) && is_odd(777), "mutual recursion");
    rt_puts("calc ");
    rt_put_dec(calc);
    rt_puts(" fib ");
    rt_put_dec(f);
    rt_puts(" ack ");
    rt_put_dec(a);
    rt_puts(" hanoi ");
    rt_put_dec(h);
    rt_puts(" sum ");
    rt_put_hex((unsigned long)sum);
    rt_putc('\n');
    return rt_failures;
}
