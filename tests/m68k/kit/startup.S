| startup.S - the entry of every kit program, first in its code hunk.
|
| The CLI calls it with A0 = the argument line and D0 = its length. It keeps ExecBase from
| address 4 in SysBase, opens dos.library (any version) into DOSBase, calls
| main(args, length), closes dos.library and returns main's result in D0 with the registers the
| CLI expects preserved. Without dos.library it returns 20 (RETURN_FAIL).
#include <amiga/lvo_exec.h>

        .section .text.entry, "ax"
        .globl  _start
_start:
        movem.l %d2-%d7/%a2-%a6, -(%sp)
        move.l  %a0, %a2
        move.l  %d0, %d2
        move.l  4.w, %a6
        move.l  %a6, SysBase
        lea     dos_name(%pc), %a1
        moveq   #0, %d0
        jsr     LVO_OpenLibrary(%a6)
        move.l  %d0, DOSBase
        beq.s   no_dos
        move.l  %d2, -(%sp)
        move.l  %a2, -(%sp)
        jsr     main
        addq.l  #8, %sp
        move.l  %d0, %d2
        move.l  DOSBase, %a1
        move.l  SysBase, %a6
        jsr     LVO_CloseLibrary(%a6)
        move.l  %d2, %d0
        bra.s   done
no_dos:
        moveq   #20, %d0
done:
        movem.l (%sp)+, %d2-%d7/%a2-%a6
        rts
dos_name:
        .asciz  "dos.library"
