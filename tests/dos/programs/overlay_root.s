| overlay_root.s - the root of an overlaid command. Its first hunk keeps contents offsets 8-23
| free for the loader (file handle, overlay table, hunk table BPTR). It seeks its open file to
| the one node's offset from the overlay table, loads the node with LoadSeg(0, hunk table,
| handle), calls it and prints the text it returns.
    .set OpenLibrary, -552
    .set CloseLibrary, -414
    .set Seek, -66
    .set LoadSeg, -150
    .set PutStr, -948
    .set NODE_OFFSET, 12            | the first symbol record's file offset in the overlay table

    .text
root:
    bra.w   main
    .long   0,0,0,0,0               | offsets 4-23: filled by the loader from 8 on
main:
    movem.l %d2-%d7/%a2-%a6,-(%sp)
    lea     root(%pc),%a5
    movea.l 4.w,%a6
    lea     dos_name(%pc),%a1
    moveq   #0,%d0
    jsr     OpenLibrary(%a6)
    movea.l %d0,%a6
    move.l  8(%a5),%d1
    movea.l 12(%a5),%a0
    move.l  NODE_OFFSET(%a0),%d2
    moveq   #-1,%d3                 | OFFSET_BEGINNING
    jsr     Seek(%a6)
    moveq   #0,%d1
    move.l  16(%a5),%d2
    move.l  8(%a5),%d3
    jsr     LoadSeg(%a6)
    moveq   #20,%d7
    tst.l   %d0
    beq.s   done
    lsl.l   #2,%d0
    movea.l %d0,%a0
    jsr     4(%a0)
    move.l  %d0,%d1
    jsr     PutStr(%a6)
    moveq   #0,%d7
done:
    movea.l %a6,%a1
    movea.l 4.w,%a6
    jsr     CloseLibrary(%a6)
    move.l  %d7,%d0
    movem.l (%sp)+,%d2-%d7/%a2-%a6
    rts
dos_name:
    .asciz  "dos.library"
