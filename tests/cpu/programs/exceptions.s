| exceptions.s - the 68020's exception frames, self-checked: each case raises one exception through
| a relocated VBR; the handler records the frame, and the case compares it with what the MC68020
| user's manual says it must be. Ends by writing the number of mismatches to 0xF00000.
|
| Record at 0x3000: stacked SR (word), stacked PC (long at 0x3004), format/vector word (0x3008),
| instruction address of a format-2 frame (0x300C, else 0).

    .set    EXIT, 0xF00000
    .set    VBR, 0x2000

    | expect SR, PC, FORMAT/VECTOR, INSTRUCTION ADDRESS; an SR of 0xFFFF is not compared.
    .macro  expect sr, pc, fv, ia
    .if     \sr != 0xFFFF
    cmp.w   #\sr,0x3000
    beq.s   1f
    addq.l  #1,d7
    .endif
1:  cmp.l   #\pc,0x3004
    beq.s   2f
    addq.l  #1,d7
2:  cmp.w   #\fv,0x3008
    beq.s   3f
    addq.l  #1,d7
3:  cmp.l   #\ia,0x300c
    beq.s   4f
    addq.l  #1,d7
4:  clr.l   0x3004
    clr.w   0x3008
    move.w  #0,ccr
    .endm

    .text
    .globl  _start
_start:
    lea     VBR,a0
    movec   a0,vbr
    move.l  #handler,d0
    lea     VBR+8,a1
    moveq   #61,d1
fill:
    move.l  d0,(a1)+
    dbra    d1,fill
    lea     0xD00000,a0
    move.l  a0,usp
    moveq   #0,d7

    | TRAP #n: format 0, the PC of the next instruction.
    move.w  #0x2700,sr
    trap    #5
after_trap:
    expect  0x2700, after_trap, 0x0094, 0

    | Illegal, line A and line F: format 0, the PC of the instruction itself.
illegal_at:
    illegal
    expect  0x2700, illegal_at, 0x0010, 0
line_a_at:
    .word   0xA123
    expect  0x2700, line_a_at, 0x0028, 0
line_f_at:
    .word   0xF200
    expect  0x2700, line_f_at, 0x002C, 0

    | Zero divide, CHK, CHK2, TRAPV, TRAPcc: format 2 with the instruction's address.
    moveq   #0,d1
divide_at:
    divu.w  d1,d0
after_divide:
    expect  0xFFFF, after_divide, 0x2014, divide_at
    moveq   #-1,d0
chk_at:
    chk.w   #10,d0
after_chk:
    expect  0xFFFF, after_chk, 0x2018, chk_at
    moveq   #5,d0
chk2_at:
    chk2.l  bounds,d0
after_chk2:
    expect  0xFFFF, after_chk2, 0x2018, chk2_at
    move.w  #0x2702,sr
trapv_at:
    trapv
after_trapv:
    expect  0x2702, after_trapv, 0x201C, trapv_at
    move.w  #0x2700,sr
trapcc_at:
    trapt.w #0x1234
after_trapcc:
    expect  0x2700, after_trapcc, 0x201C, trapcc_at

    | Trace: after an instruction that began with T1 set; format 2, the traced instruction.
    move.w  #0xA700,sr
traced_at:
    moveq   #1,d0
after_traced:
    expect  0xA700, after_traced, 0x2024, traced_at

    | Privilege violations in user mode (MOVE from SR is privileged on the 68020), then back.
    move.w  #0x0000,sr
reset_at:
    reset
    expect  0x0000, reset_at, 0x0020, 0
move_sr_at:
    move.w  sr,d0
    expect  0x0000, move_sr_at, 0x0020, 0
    trap    #15                     | the handler returns in supervisor mode
    move.l  usp,a0                  | the user stack was left alone
    cmp.l   #0xD00000,a0
    beq.s   1f
    addq.l  #1,d7
1:

    | RTE of a format-2 frame pops 12 bytes and resumes at its PC.
    move.l  sp,a2
    move.l  #0x12345678,-(sp)
    move.w  #0x2018,-(sp)
    pea     rte2_target
    move.w  #0x2700,-(sp)
    rte
    addq.l  #1,d7                   | never reached
rte2_target:
    cmp.l   a2,sp
    beq.s   1f
    addq.l  #1,d7
1:

    | RTE of an unknown format: format error, format 0, the PC of the RTE.
    move.l  sp,a2
    move.w  #0xF000,-(sp)
    pea     rte_bad_never
    move.w  #0x2700,-(sp)
bad_rte_at:
    rte
    expect  0x2700, bad_rte_at, 0x0038, 0
    cmp.l   a2,sp                   | the handler dropped the frame the RTE refused
    beq.s   1f
    addq.l  #1,d7
1:
    move.l  d7,EXIT
done:
    bra.s   done
rte_bad_never:
    addq.l  #1,d7
    bra.s   done

| The handler: record the frame, then make the exception resumable.
handler:
    move.w  (sp),0x3000
    move.l  2(sp),0x3004
    move.w  6(sp),0x3008
    clr.l   0x300c
    move.w  6(sp),d6
    and.w   #0xF000,d6
    cmp.w   #0x2000,d6
    bne.s   1f
    move.l  8(sp),0x300c
1:  move.w  6(sp),d6
    and.w   #0x0FFF,d6
    cmp.w   #0x0010,d6              | illegal
    beq.s   skip
    cmp.w   #0x0020,d6              | privilege violation
    beq.s   skip
    cmp.w   #0x0028,d6              | line A
    beq.s   skip
    cmp.w   #0x002C,d6              | line F
    beq.s   skip
    cmp.w   #0x0024,d6              | trace: stop tracing
    beq.s   untrace
    cmp.w   #0x00BC,d6              | TRAP #15: return in supervisor mode
    beq.s   supervisor
    cmp.w   #0x0038,d6              | format error: drop the refused frame too
    beq.s   drop
    rte
skip:
    addq.l  #2,2(sp)
    rte
untrace:
    and.w   #0x7FFF,(sp)
    rte
supervisor:
    or.w    #0x2000,(sp)
    rte
drop:
    addq.l  #2,2(sp)
    move.l  (sp),8(sp)              | SR and the PC's high word over the refused frame's PC
    move.l  4(sp),12(sp)            | the PC's low word and the format word over its SR
    addq.l  #8,sp
    rte

    .data
    .even
bounds:
    .long   10, 20
