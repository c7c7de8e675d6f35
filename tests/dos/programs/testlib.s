| testlib.s - a disk library for LIBS:: its ROMTag in the first hunk asks for auto-init, with a
| relative function table, an InitStruct table and an init routine. Its one own function, at
| LVO -30, returns D0 + D1. Run as a command it returns -1.
    .text
    moveq   #-1,%d0
    rts
tag:
    .word   0x4AFC
    .long   tag
    .long   tag_end
    .byte   0x80,5,9,0              | RTF_AUTOINIT, version 5, NT_LIBRARY, priority 0
    .long   lib_name
    .long   id_string
    .long   init_table
init_table:
    .long   34                      | data size: a Library
    .long   functions
    .long   data_init
    .long   init_routine
functions:
    .word   -1
    .word   lib_open - functions, lib_close - functions, lib_null - functions
    .word   lib_null - functions, lib_add - functions
    .word   -1
data_init:
    .byte   0xE0,0                  | ln_Type = NT_LIBRARY
    .word   8
    .byte   9,0
    .byte   0xD0,0                  | lib_Version = 5
    .word   20
    .word   5
    .byte   0
    .balign 2
init_routine:                       | D0 = base: kept as the result
    rts
lib_open:
    addq.w  #1,32(%a6)
    move.l  %a6,%d0
    rts
lib_close:
    subq.w  #1,32(%a6)
lib_null:
    moveq   #0,%d0
    rts
lib_add:
    add.l   %d1,%d0
    rts
lib_name:  .asciz "test.library"
id_string: .asciz "test 5.0"
    .balign 4
tag_end:
