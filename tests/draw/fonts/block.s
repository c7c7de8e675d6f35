| block.s - FONTS:block/5, a fixed-width disk font: 8 pixels wide and 5 high with its baseline on
| row 3, glyphs for A and B and the extra glyph that every other character gets. It carries a
| space table of 3s, which a font without FPF_PROPORTIONAL does not use.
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
    .ascii  "block.font"
    .fill   22, 1, 0                | dfh_Name, 32 bytes
font:                               | dfh_TF
    .long   0, 0
    .byte   12, 0
    .long   name
    .long   0                       | mn_ReplyPort
    .word   font_end - font         | mn_Length
    .word   5                       | tf_YSize
    .byte   0                       | tf_Style
    .byte   0x42                    | tf_Flags: FPF_DISKFONT, FPF_DESIGNED
    .word   8                       | tf_XSize
    .word   3                       | tf_Baseline
    .word   1                       | tf_BoldSmear
    .word   0                       | tf_Accessors
    .byte   0x41, 0x42              | tf_LoChar A, tf_HiChar B
    .long   data                    | tf_CharData
    .word   4                       | tf_Modulo
    .long   locations               | tf_CharLoc
    .long   spaces                  | tf_CharSpace
    .long   0                       | tf_CharKern
font_end:
data:                               | rows of A, B and the extra glyph, and a pad byte
    .byte   0x7E, 0xFE, 0xFF, 0     | .XXXXXX. XXXXXXX. XXXXXXXX
    .byte   0x81, 0x81, 0x81, 0     | X......X X......X X......X
    .byte   0xFF, 0xFE, 0x81, 0     | XXXXXXXX XXXXXXX. X......X
    .byte   0x81, 0x81, 0x81, 0     | X......X X......X X......X
    .byte   0x81, 0xFE, 0xFF, 0     | X......X XXXXXXX. XXXXXXXX
locations:
    .long   0x00000008, 0x00080008, 0x00100008  | bit offset << 16, width
spaces:
    .word   3, 3, 3
