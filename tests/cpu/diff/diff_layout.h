/* diff_layout.h - memory layout and record format shared by the differential fuzzer (host) and its
   m68k runner under qemu. Plain C so both compilers read it.

   Every test sequence touches memory only inside the window. Its first DIFF_RO_SIZE bytes hold
   pointers and constants that the sequence only reads (targets of memory-indirect modes, bound
   pairs, divisors); the rest is the data area that it may also write. The window starts below
   0x8000 so absolute short addresses reach it. Records are big-endian:
     in:  u32 code_length (0 ends), u32 d0-d7, u32 a0-a7, u32 ccr, window bytes, code bytes
     out: u32 d0-d7, u32 a0-a7, u32 ccr, window bytes */
#ifndef DIFF_LAYOUT_H
#define DIFF_LAYOUT_H

#define DIFF_WINDOW_BASE 0x7000u
#define DIFF_WINDOW_SIZE 0x2000u
#define DIFF_RO_SIZE 0x200u
#define DIFF_DATA_BASE (DIFF_WINDOW_BASE + DIFF_RO_SIZE)
#define DIFF_WINDOW_END (DIFF_WINDOW_BASE + DIFF_WINDOW_SIZE)

/* The sequence's code; the runner appends a jump back to itself at its end. */
#define DIFF_CODE_BASE 0x20000u
#define DIFF_CODE_MAX 0x1000u

#define DIFF_STATE_LONGS 17 /* d0-d7, a0-a7, ccr */

#endif
