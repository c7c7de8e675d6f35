/* workload.h - the benchmark's own C workload for the interpreter (68020 code, freestanding). */
#ifndef WORKLOAD_H
#define WORKLOAD_H

/* Heap sort, bitwise CRC-16 and Adler-32, a stack-machine bytecode interpreter and integer matrix
   products; returns a checksum of everything. */
unsigned long bench_workload(void);

#endif
