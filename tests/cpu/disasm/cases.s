| cases.s - one line per instruction form: the source on the left, the disassembler's expected
| text after the '|'. The file is assembled at address 0, so branch and PC-relative targets below
| are absolute offsets into it; keep the first block (up to the "position independent" marker)
| where it is, and add new cases after it.
| Every instruction line here is also walked against the cross objdump for its length.

| Branches: 8-, 16- and 32-bit displacements, all conditions, DBcc.
start:
	bra.s start		| bra.s $000000
	bra.w start		| bra.w $000000
	bra.l start		| bra.l $000000
	bsr.s start		| bsr.s $000000
	bsr.w fwd		| bsr.w $00001e
	bsr.l fwd		| bsr.l $00001e
	bhi.s fwd		| bhi.s $00001e
	bls.w fwd		| bls.w $00001e
fwd:
	bcc.l start		| bcc.l $000000
	bcs.s start		| bcs.s $000000
	bne.s start		| bne.s $000000
	beq.s start		| beq.s $000000
	bvc.s start		| bvc.s $000000
	bvs.s start		| bvs.s $000000
	bpl.s start		| bpl.s $000000
	bmi.s start		| bmi.s $000000
	bge.s start		| bge.s $000000
	blt.s start		| blt.s $000000
	bgt.s start		| bgt.s $000000
	ble.l start		| ble.l $000000
	dbra d0,start		| dbra d0,$000000
	dbt d1,start		| dbt d1,$000000
	dbne d7,fwd		| dbne d7,$00001e
	dble d2,fwd		| dble d2,$00001e

| PC-relative operands print the address they reach: the base is the address of the
| displacement (or extension) word, also when an immediate or a second word precedes it.
pcrel:
	lea (pcrel,pc),a0	| lea ($00004e,pc),a0
	move.w (pcrel,pc,d0.w*2),d1	| move.w ($00004e,pc,d0.w*2),d1
	cmpi.w #1,(pcrel,pc)	| cmpi.w #$1,($00004e,pc)
	btst #3,(pcrel,pc)	| btst #3,($00004e,pc)
	tst.l (pcrel,pc,a1.l)	| tst.l ($00004e,pc,a1.l)
	cmp2.l (pcrel,pc),d0	| cmp2.l ($00004e,pc),d0
	bftst (pcrel,pc){0:8}	| bftst ($00004e,pc){0:8}
	move.w ([pcrel,pc],d1.w*8,-0x20),d0	| move.w ([$00004e,pc],d1.w*8,-$20),d0
	move.w ([pcrel,pc,d1.l]),d0	| move.w ([$00004e,pc,d1.l]),d0
	jmp ([0x10,zpc,d0.w*4])	| jmp ([$10,zpc,d0.w*4])
	jsr (pcrel.l,pc,d0.w)	| jsr ($00004e,pc,d0.w)
	move.w 0x7ffe(pc),d0	| move.w ($008092,pc),d0
	movem.l (pc),d0	| movem.l ($00009a,pc),d0

| (position independent from here on)

| Line 0: immediates, bit operations, MOVEP, MOVES, CAS, CAS2, CHK2, CMP2, CALLM, RTM.
	ori.b #0x12,d0		| ori.b #$12,d0
	ori.w #0x1234,(a0)	| ori.w #$1234,(a0)
	ori.l #0x12345678,(a1)+	| ori.l #$12345678,(a1)+
	ori #0x1f,ccr		| ori #$1f,ccr
	ori #0x2700,sr		| ori #$2700,sr
	andi.b #0xff,-(a2)	| andi.b #$ff,-(a2)
	andi.w #0x8000,(0x10,a3)	| andi.w #$8000,($10,a3)
	andi.l #-1,(-4,a4,d5.w)	| andi.l #$ffffffff,(-$4,a4,d5.w)
	andi #0xfe,ccr		| andi #$fe,ccr
	andi #0xf8ff,sr		| andi #$f8ff,sr
	subi.b #1,(0x1234).w	| subi.b #$1,($1234).w
	subi.w #2,(0x123456).l	| subi.w #$2,($00123456).l
	subi.l #3,d7		| subi.l #$3,d7
	addi.b #4,d0		| addi.b #$4,d0
	addi.w #5,(sp)		| addi.w #$5,(sp)
	addi.l #6,(sp)+		| addi.l #$6,(sp)+
	eori.b #7,d1		| eori.b #$7,d1
	eori.w #8,(a5)		| eori.w #$8,(a5)
	eori.l #9,-(a6)		| eori.l #$9,-(a6)
	eori #1,ccr		| eori #$1,ccr
	eori #0x2000,sr		| eori #$2000,sr
	cmpi.b #10,d2		| cmpi.b #$a,d2
	cmpi.w #11,(a0)		| cmpi.w #$b,(a0)
	cmpi.l #12,(0x4,a0)	| cmpi.l #$c,($4,a0)
	btst d0,d1		| btst d0,d1
	btst d1,(a0)		| btst d1,(a0)
	btst d2,#5		| btst d2,#$5
	bchg d3,(a1)+		| bchg d3,(a1)+
	bclr d4,-(a2)		| bclr d4,-(a2)
	bset d5,(0x20,a3)	| bset d5,($20,a3)
	btst #31,d0		| btst #31,d0
	bchg #7,(a0)		| bchg #7,(a0)
	bclr #0,(0x10,a1,d2.l*8)	| bclr #0,($10,a1,d2.l*8)
	bset #6,(0x4000).w	| bset #6,($4000).w
	movep.w (0x10,a0),d1	| movep.w ($10,a0),d1
	movep.l (-2,a1),d2	| movep.l (-$2,a1),d2
	movep.w d3,(0,a2)	| movep.w d3,($0,a2)
	movep.l d4,(0x7fff,a3)	| movep.l d4,($7fff,a3)
	moves.b (a0),d1		| moves.b (a0),d1
	moves.w (a1),a2		| moves.w (a1),a2
	moves.l d0,(a0)		| moves.l d0,(a0)
	moves.l sp,-(sp)	| moves.l sp,-(sp)
	cas.b d1,d2,(a0)	| cas.b d1,d2,(a0)
	cas.w d3,d4,(0x10,a1)	| cas.w d3,d4,($10,a1)
	cas.l d5,d6,(a2)+	| cas.l d5,d6,(a2)+
	cas2.w d0:d1,d2:d3,(a0):(a1)	| cas2.w d0:d1,d2:d3,(a0):(a1)
	cas2.l d4:d5,d6:d7,(d0):(a6)	| cas2.l d4:d5,d6:d7,(d0):(a6)
	chk2.b (a0),d1		| chk2.b (a0),d1
	chk2.w (0x10,a0),a2	| chk2.w ($10,a0),a2
	chk2.l (0x1234).l,d3	| chk2.l ($00001234).l,d3
	cmp2.b (a5),d0		| cmp2.b (a5),d0
	cmp2.w ([a0]),sp	| cmp2.w ([a0]),sp
	callm #3,(a0)		| callm #3,(a0)
	callm #0,([0x10,a0])	| callm #0,([$10,a0])
	rtm d0			| rtm d0
	rtm a3			| rtm a3

| Lines 1-3: MOVE, MOVEA, every addressing mode as source and destination.
	move.b d0,d1		| move.b d0,d1
	move.w a0,d1		| move.w a0,d1
	move.l (a0)+,d1		| move.l (a0)+,d1
	move.b -(a1),(a2)	| move.b -(a1),(a2)
	move.w (0x10,a3),(a4)+	| move.w ($10,a3),(a4)+
	move.l (-0x8000,a5),-(a6)	| move.l (-$8000,a5),-(a6)
	move.b (0x7f,a0,d1.w),(0x12,sp)	| move.b ($7f,a0,d1.w),($12,sp)
	move.w (-0x80,a1,a2.l*2),(0,a0,d0.l*4)	| move.w (-$80,a1,a2.l*2),($0,a0,d0.l*4)
	move.l (0x1234).w,(0xffff8000).w	| move.l ($1234).w,($8000).w
	move.l (0x00dff000).l,(0x12345678).l	| move.l ($00dff000).l,($12345678).l
	move.b #0x12,d0		| move.b #$12,d0
	move.w #0x1234,d0	| move.w #$1234,d0
	move.l #0x12345678,d0	| move.l #$12345678,d0
	move.l #0,(a0)		| move.l #$0,(a0)
	movea.w d0,a1		| movea.w d0,a1
	movea.l (a0),sp		| movea.l (a0),sp
	movea.w #-1,a2		| movea.w #$ffff,a2
	movea.l a7,a6		| movea.l sp,a6

| Full extension formats: suppressed base and index, null/word/long displacements,
| memory indirection pre- and post-indexed, with scale factors.
	move.w (0x1000,a0,d1.w),d0	| move.w ($1000,a0,d1.w),d0
	move.w (0x12345678,a0,d1.l*8),d0	| move.w ($12345678,a0,d1.l*8),d0
	move.w (0x12345678,d0.l),d1	| move.w ($12345678,d0.l),d1
	move.w (za0,d1.w),d0	| move.w (d1.w),d0
	move.w (d1.l*4),d0	| move.w (d1.l*4),d0
	move.w ([a0]),d0	| move.w ([a0]),d0
	move.w ([a0],0x20),d0	| move.w ([a0],$20),d0
	move.w ([0x10,a0,d1.l*4],0x20),d0	| move.w ([$10,a0,d1.l*4],$20),d0
	move.w ([0x10.l,a0,d1.l*4],0x20.l),d0	| move.w ([$10,a0,d1.l*4],$20),d0
	move.w ([-0x100000,a0,d1.w*8],-0x200000),d0	| move.w ([-$100000,a0,d1.w*8],-$200000),d0
	move.w ([0x10,a0],d1.w*8,-0x20),d0	| move.w ([$10,a0],d1.w*8,-$20),d0
	move.w ([a0],a1.l),d0	| move.w ([a0],a1.l),d0
	move.w ([a0,d1.l]),d0	| move.w ([a0,d1.l]),d0
	move.w ([0x12345678],d0.w),d1	| move.w ([$12345678],d0.w),d1
	move.w ([0x12345678]),d1	| move.w ([$12345678]),d1
	move.w ([zpc]),d0	| move.w ([zpc]),d0
	move.w (12,zpc,d0.w*2),d0	| move.w ($c,zpc,d0.w*2),d0
	move.l ([-0x7fffffff,a0,sp.l*8],-0x7fffffff),([-0x7fffffff,a1,sp.l*8],-0x7fffffff)	| move.l ([-$7fffffff,a0,sp.l*8],-$7fffffff),([-$7fffffff,a1,sp.l*8],-$7fffffff)
	lea ([0x10,a0],0x1234),a1	| lea ([$10,a0],$1234),a1
	pea ([a5,d0.w*2],-4)	| pea ([a5,d0.w*2],-$4)

| Line 4.
	move sr,d0		| move.w sr,d0
	move sr,(a0)		| move.w sr,(a0)
	move ccr,d1		| move.w ccr,d1
	move d2,ccr		| move.w d2,ccr
	move #0x1f,ccr		| move.w #$1f,ccr
	move (a0),sr		| move.w (a0),sr
	move #0x2700,sr		| move.w #$2700,sr
	negx.b d0		| negx.b d0
	negx.w (a0)		| negx.w (a0)
	negx.l (a1)+		| negx.l (a1)+
	clr.b d0		| clr.b d0
	clr.w -(a0)		| clr.w -(a0)
	clr.l (0x8,a6)		| clr.l ($8,a6)
	neg.b d1		| neg.b d1
	neg.w d2		| neg.w d2
	neg.l (a3)		| neg.l (a3)
	not.b d3		| not.b d3
	not.w (a4)+		| not.w (a4)+
	not.l d4		| not.l d4
	chk.w d1,d0		| chk.w d1,d0
	chk.w #100,d2		| chk.w #$64,d2
	chk.l (a0),d3		| chk.l (a0),d3
	lea (a0),a1		| lea (a0),a1
	lea (0x10,a0),a2	| lea ($10,a0),a2
	lea (0x00c00000).l,a6	| lea ($00c00000).l,a6
	nbcd d0			| nbcd d0
	nbcd -(a0)		| nbcd -(a0)
	link.l a6,#-0x10000	| link.l a6,#-$10000
	link.w a5,#-8		| link.w a5,#-$8
	link.w a6,#0		| link.w a6,#$0
	unlk a6			| unlk a6
	swap d3			| swap d3
	bkpt #7			| bkpt #7
	pea (a0)		| pea (a0)
	pea (0x4).w		| pea ($0004).w
	ext.w d0		| ext.w d0
	ext.l d1		| ext.l d1
	extb.l d2		| extb.l d2
	movem.l d0-d7/a0-a6,-(sp)	| movem.l d0-d7/a0-a6,-(sp)
	movem.l (sp)+,d0-d7/a0-a6	| movem.l (sp)+,d0-d7/a0-a6
	movem.w d0/d2/d4/a1/a7,-(sp)	| movem.w d0/d2/d4/a1/a7,-(sp)
	movem.l d1-d2/a3,(a0)	| movem.l d1-d2/a3,(a0)
	movem.w (0x10,a0),d0/a0-a1	| movem.w ($10,a0),d0/a0-a1
	movem.l (a5,d0.w),d7/a7	| movem.l ($0,a5,d0.w),d7/a7
	movem.l d0-a7,(0x1234).w	| movem.l d0-d7/a0-a7,($1234).w
	illegal			| illegal
	tas d0			| tas d0
	tas (a0)		| tas (a0)
	tst.b d0		| tst.b d0
	tst.w a0		| tst.w a0
	tst.l (a0)		| tst.l (a0)
	tst.b #1		| tst.b #$1
	tst.l #0x10000		| tst.l #$10000
	mulu.l d0,d1		| mulu.l d0,d1
	muls.l (a0)+,d2:d3	| muls.l (a0)+,d2:d3
	mulu.l #10,d4:d5	| mulu.l #$a,d4:d5
	muls.l d6,d7		| muls.l d6,d7
	divs.l d0,d1		| divs.l d0,d1
	divsl.l d0,d1:d2	| divsl.l d0,d1:d2
	divs.l #3,d4:d5		| divs.l #$3,d4:d5
	divu.l (a0),d1:d2	| divu.l (a0),d1:d2
	divul.l -(a1),d3:d4	| divul.l -(a1),d3:d4
	divu.l d6,d6		| divu.l d6,d6
	trap #0			| trap #0
	trap #15		| trap #15
	move.l a0,usp		| move.l a0,usp
	move.l usp,a1		| move.l usp,a1
	reset			| reset
	nop			| nop
	stop #0x2700		| stop #$2700
	rte			| rte
	rtd #8			| rtd #$8
	rtd #-4			| rtd #-$4
	rts			| rts
	trapv			| trapv
	rtr			| rtr
	movec sfc,d0		| movec sfc,d0
	movec dfc,a1		| movec dfc,a1
	movec cacr,d2		| movec cacr,d2
	movec usp,a3		| movec usp,a3
	movec vbr,d4		| movec vbr,d4
	movec caar,a5		| movec caar,a5
	movec msp,d6		| movec msp,d6
	movec isp,sp		| movec isp,sp
	movec d0,vbr		| movec d0,vbr
	movec a7,cacr		| movec sp,cacr
	jsr (a0)		| jsr (a0)
	jsr (0x00fc0000).l	| jsr ($00fc0000).l
	jsr (-0x1e,a6)		| jsr (-$1e,a6)
	jmp (a1)		| jmp (a1)
	jmp (2,a0,d0.w*4)	| jmp ($2,a0,d0.w*4)

| Line 5: ADDQ, SUBQ, Scc, TRAPcc (DBcc is with the branches).
	addq.b #1,d0		| addq.b #1,d0
	addq.w #8,a0		| addq.w #8,a0
	addq.l #4,sp		| addq.l #4,sp
	addq.l #5,(a0)		| addq.l #5,(a0)
	subq.b #2,d1		| subq.b #2,d1
	subq.w #7,(0x10,a1)	| subq.w #7,($10,a1)
	subq.l #8,a1		| subq.l #8,a1
	st d0			| st d0
	sf (a0)			| sf (a0)
	shi d1			| shi d1
	sls (a1)+		| sls (a1)+
	scc d2			| scc d2
	scs d3			| scs d3
	sne -(a2)		| sne -(a2)
	seq d4			| seq d4
	svc d5			| svc d5
	svs d6			| svs d6
	spl d7			| spl d7
	smi (0x1234).w		| smi ($1234).w
	sge d0			| sge d0
	slt d1			| slt d1
	sgt d2			| sgt d2
	sle (0x4,a0)		| sle ($4,a0)
	trapt			| trapt
	trapf			| trapf
	trapne			| trapne
	trapeq.w #1		| trapeq.w #$1
	trapcs.l #0x12345678	| trapcs.l #$12345678
	traple.w #0xffff	| traple.w #$ffff

| Line 7 and 8.
	moveq #0,d0		| moveq #0,d0
	moveq #-1,d1		| moveq #-1,d1
	moveq #127,d7		| moveq #127,d7
	moveq #-128,d2		| moveq #-128,d2
	divu.w d0,d1		| divu.w d0,d1
	divu.w #10,d2		| divu.w #$a,d2
	divs.w (a0),d3		| divs.w (a0),d3
	sbcd d0,d1		| sbcd d0,d1
	sbcd -(a0),-(a1)	| sbcd -(a0),-(a1)
	pack d0,d1,#0x1234	| pack d0,d1,#$1234
	pack -(a0),-(a1),#0	| pack -(a0),-(a1),#$0
	unpk d2,d3,#0x3030	| unpk d2,d3,#$3030
	unpk -(a2),-(a3),#0xffff	| unpk -(a2),-(a3),#$ffff
	or.b d0,d1		| or.b d0,d1
	or.w (a0),d2		| or.w (a0),d2
	.short 0x86bc,0x8000,0x0000	| or.l #$80000000,d3
	or.b d4,(a1)		| or.b d4,(a1)
	or.w d5,-(a2)		| or.w d5,-(a2)
	or.l d6,(0x10,a3)	| or.l d6,($10,a3)

| Line 9, B, C, D.
	sub.b d0,d1		| sub.b d0,d1
	sub.w a0,d1		| sub.w a0,d1
	sub.l (pcrel,pc),d2	| sub.l ($00004e,pc),d2
	sub.l d3,(a0)		| sub.l d3,(a0)
	suba.w d0,a1		| suba.w d0,a1
	suba.l #0x10000,sp	| suba.l #$10000,sp
	subx.b d0,d1		| subx.b d0,d1
	subx.w -(a0),-(a1)	| subx.w -(a0),-(a1)
	subx.l d2,d3		| subx.l d2,d3
	cmp.b d0,d1		| cmp.b d0,d1
	cmp.w a0,d1		| cmp.w a0,d1
	.short 0xb4bc,0x0000,0x0001	| cmp.l #$1,d2
	cmpa.w d0,a0		| cmpa.w d0,a0
	cmpa.l (a0),a1		| cmpa.l (a0),a1
	cmpm.b (a0)+,(a1)+	| cmpm.b (a0)+,(a1)+
	cmpm.w (a2)+,(a3)+	| cmpm.w (a2)+,(a3)+
	cmpm.l (sp)+,(a6)+	| cmpm.l (sp)+,(a6)+
	eor.b d0,d1		| eor.b d0,d1
	eor.w d2,(a0)		| eor.w d2,(a0)
	eor.l d3,-(a1)		| eor.l d3,-(a1)
	and.b d0,d1		| and.b d0,d1
	.short 0xc47c,0x00ff	| and.w #$ff,d2
	and.l d3,(a0)+		| and.l d3,(a0)+
	mulu.w d0,d1		| mulu.w d0,d1
	mulu.w #3,d2		| mulu.w #$3,d2
	muls.w (a0),d3		| muls.w (a0),d3
	abcd d0,d1		| abcd d0,d1
	abcd -(a2),-(a3)	| abcd -(a2),-(a3)
	exg d0,d1		| exg d0,d1
	exg a0,a1		| exg a0,a1
	exg d2,a3		| exg d2,a3
	add.b d0,d1		| add.b d0,d1
	add.w a1,d2		| add.w a1,d2
	.short 0xd07c,0xfffe	| add.w #$fffe,d0
	.short 0x9e3c,0x0080	| sub.b #$80,d7
	add.l (a0)+,d3		| add.l (a0)+,d3
	add.w d4,(a1)		| add.w d4,(a1)
	adda.w d0,a0		| adda.w d0,a0
	adda.l #8,a1		| adda.l #$8,a1
	addx.b d0,d1		| addx.b d0,d1
	addx.w d2,d3		| addx.w d2,d3
	addx.l -(a4),-(a5)	| addx.l -(a4),-(a5)

| Line E: shifts and rotates of registers and memory, bit fields.
	asl.b #1,d0		| asl.b #1,d0
	asr.w #8,d1		| asr.w #8,d1
	lsl.l d2,d3		| lsl.l d2,d3
	lsr.b #4,d4		| lsr.b #4,d4
	roxl.w d5,d6		| roxl.w d5,d6
	roxr.l #2,d7		| roxr.l #2,d7
	rol.b #3,d0		| rol.b #3,d0
	ror.w d1,d2		| ror.w d1,d2
	asl.w (a0)		| asl.w (a0)
	asr.w (a1)+		| asr.w (a1)+
	lsl.w -(a2)		| lsl.w -(a2)
	lsr.w (0x10,a3)		| lsr.w ($10,a3)
	roxl.w (0x1234).w	| roxl.w ($1234).w
	roxr.w (a4)		| roxr.w (a4)
	rol.w (a5)		| rol.w (a5)
	ror.w (a6)		| ror.w (a6)
	bftst d0{0:32}		| bftst d0{0:32}
	bftst (a0){d1:d2}	| bftst (a0){d1:d2}
	bfextu (a0){d1:8},d2	| bfextu (a0){d1:8},d2
	bfextu d3{31:1},d4	| bfextu d3{31:1},d4
	bfchg (0x10,a1){4:d5}	| bfchg ($10,a1){4:d5}
	bfexts d0{8:24},d7	| bfexts d0{8:24},d7
	bfclr (a2){0:1}		| bfclr (a2){0:1}
	bfffo ([a0],4){d0:d1},d2	| bfffo ([a0],$4){d0:d1},d2
	bfset (0x1234).l{16:16}	| bfset ($00001234).l{16:16}
	bfins d3,(a4){d5:12}	| bfins d3,(a4){d5:12}
	bfins d0,d1{0:32}	| bfins d0,d1{0:32}

| Words that are no 68020 integer instruction.
	.short 0xa000		| dc.w $a000
	.short 0x4afc		| illegal
