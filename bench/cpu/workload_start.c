/* workload_start.c - entry of the benchmark's C workload in flat RAM: writes the result long to
   0xF00000 and then loops, like the shared workload. */
#include "workload.h"

void _start(void)
{
    *(volatile unsigned long *)0x00F00000 = bench_workload();
    for (;;)
        ;
}
