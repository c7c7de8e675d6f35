| kern.s - FONTS:kern/4, a proportional disk font 4 pixels high with its baseline on row 2:
| glyphs for a, b and c and the extra glyph, of widths 3, 5, 2 and 4 packed side by side, with
| spaces 4, 6, 3, 5 and kerns 0, -1, 1, 1.
    .text
    moveq   #-1,%d0                 | run as a command, a font file returns at once
    rts
    .long   0, 0                    | DiskFontHeader: its Node
    .byte   12, 0                   | NT_FONT
    .long   name
    .word   0x0F80                  | dfh_FileID: DFH_ID
    .word   1                       | dfh_Revision
    .long   0                       | dfh_Segment
name:
    .ascii  "kern.font"
    .fill   23, 1, 0                | dfh_Name, 32 bytes
font:                               | dfh_TF
    .long   0, 0
    .byte   12, 0
    .long   name
    .long   0                       | mn_ReplyPort
    .word   font_end - font         | mn_Length
    .word   4                       | tf_YSize
    .byte   0                       | tf_Style
    .byte   0x22                    | tf_Flags: FPF_PROPORTIONAL, FPF_DISKFONT
    .word   5                       | tf_XSize
    .word   2                       | tf_Baseline
    .word   1                       | tf_BoldSmear
    .word   0                       | tf_Accessors
    .byte   0x61, 0x63              | tf_LoChar a, tf_HiChar c
    .long   data                    | tf_CharData
    .word   2                       | tf_Modulo
    .long   locations               | tf_CharLoc
    .long   spaces                  | tf_CharSpace
    .long   kerns                   | tf_CharKern
font_end:
data:                               | a    b      c   extra
    .byte   0xBF, 0xE4              | X.X  XXXXX  XX  X..X
    .byte   0x51, 0x58              | .X.  X...X  .X  .XX.
    .byte   0xB1, 0x98              | X.X  X...X  X.  .XX.
    .byte   0xFF, 0xE4              | XXX  XXXXX  XX  X..X
locations:
    .long   0x00000003, 0x00030005, 0x00080002, 0x000A0004  | bit offset << 16, width
spaces:
    .word   4, 6, 3, 5
kerns:
    .word   0, -1, 1, 1
