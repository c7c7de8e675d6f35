| Odd-address and CIA-space accesses as a program sees them.
| 0x200: long written at odd 0x1001 read back from 0x1001 and as bytes.
| 0x210: word read at 0xBFE200 (CIA-B lane not selected, CIA-A register 2 in the low byte).
    .text
    .globl _start
_start:
    move.l  #0x11223344,0x3001
    move.l  0x3001,0x200
    move.b  0x3001,0x204
    move.b  0x3004,0x205
    move.b  #0x5a,0xbfe201
    move.w  0xbfe200,0x210
    move.b  #0x3c,0xbfd200
    move.b  0xbfd200,0x212
park:
    bra.s   park
