| libseg.s - a disk library's segment as LoadSeg lays it out: a hunk whose ROMTag asks for
| auto-init, with a relative function table, an InitStruct table, an init routine and Open. The
| host hands the segment to OpenLibrary's LIBS: road; OpenLibrary returns to _start. A second
| segment has no ROMTag.
    .include "exec.i"
    .text
    .globl _start
_start:                             | 0x1000
    move.l  d0,RESULTS+0
    move.l  a6,RESULTS+4
    FINISH

    .org    0x100
seg:                                | 0x1100: allocation size and the next hunk
    .long   seg_end - seg
    .long   0
    moveq   #0,d0                   | code in front of the tag
    rts
tag:
    .word   0x4AFC
    .long   tag
    .long   seg_end
    .byte   0x80,5,9,0              | RTF_AUTOINIT, version 5, NT_LIBRARY, priority 0
    .long   lib_name
    .long   id_string
    .long   init_table
init_table:
    .long   48                      | data size
    .long   functions
    .long   data_init
    .long   init_routine
functions:
    .word   -1
    .word   lib_open - functions, lib_null - functions, lib_null - functions
    .word   lib_null - functions, lib_extra - functions
    .word   -1
data_init:
    .byte   0xE0,0                  | byte at 24-bit offset 8: ln_Type
    .word   8
    .byte   9,0
    .byte   0xD0,0                  | word at 24-bit offset 34
    .word   34
    .word   0x1234
    .byte   0x01,0                  | two longs copied on, from 36
    .long   0xDEADBEEF,0xCAFEF00D
    .byte   0x51,0                  | one word repeated twice, from 44
    .word   0x5555
    .byte   0xA1,14                 | two bytes at byte offset 14: lib_Flags and its pad
    .byte   6,0
    .byte   0
    .balign 2
init_routine:                       | D0 = base, A0 = segment list, A6 = exec
    move.l  a0,RESULTS+8
    move.l  a6,RESULTS+12
    rts
lib_open:                           | D0 = version, A6 = base
    move.l  d0,RESULTS+16
    addq.w  #1,32(a6)
    move.l  a6,d0
lib_null:
    rts
lib_extra:
    moveq   #7,d0
    rts
lib_name:  .asciz "test.library"
id_string: .asciz "test 5.1"
    .balign 4
seg_end:
    .org    0x200
seg2:                               | 0x1200: a hunk with code only
    .long   seg2_end - seg2
    .long   0
    moveq   #0,d0
    rts
    .balign 4
seg2_end:
