| bootblock.s - the boot code mkadf puts after the DOS header of a disk's boot block.
|
| The boot strap calls it with A6 = ExecBase and A1 = the trackdisk I/O request. It finds
| dos.library's resident tag and returns D0 = 0 with A0 = the tag's initialisation entry, which
| the strap then calls to start AmigaDOS; D0 = -1 when dos.library is missing (a boot failure).

        .equ    FindResident, -96
        .equ    rt_Init, 22

        .text
boot:
        lea     dos_name(%pc), %a1
        jsr     FindResident(%a6)
        tst.l   %d0
        beq.s   no_dos
        move.l  %d0, %a0
        move.l  rt_Init(%a0), %a0
        moveq   #0, %d0
        rts
no_dos:
        moveq   #-1, %d0
        rts
dos_name:
        .asciz  "dos.library"
