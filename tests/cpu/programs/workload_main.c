/* workload_main.c - prints the benchmark's C workload result, so the interpreter and qemu can be
   compared on it. */
#include "rt.h"
#include "workload.h"

int main(void)
{
    rt_puts("workload ");
    rt_put_hex(bench_workload());
    rt_putc('\n');
    return 0;
}
