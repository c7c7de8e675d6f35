| screen.s - sets up what a game's start-up code does: a five-plane low-resolution screen at
| 0x20000 whose pixel j (from position 0x81) has colour index j & 31, and a copper list at 0x10000
| that loads the display registers and palette every frame and turns COLOR00 red from line 0x60.
	.text
	.globl	_start
	.equ	custom, 0xdff000
	.equ	list, 0x10000
	.equ	planes, 0x20000
	.equ	plane_size, 40 * 256

_start:
	lea	custom,a5
	move.w	#0x7fff,0x96(a5)		| all DMA off

	| Plane k holds bit k of the pixel's index: 0x5555, 0x3333, 0x0F0F, 0x00FF per word, and for
	| plane 5 words alternating 0x0000 and 0xFFFF.
	lea	planes,a0
	lea	patterns(pc),a1
	moveq	#3,d2
fill_plane:
	move.w	(a1)+,d0
	move.w	#plane_size / 2 - 1,d1
fill_word:
	move.w	d0,(a0)+
	dbra	d1,fill_word
	dbra	d2,fill_plane
	move.w	#plane_size / 4 - 1,d1
fill_last:
	move.l	#0x0000ffff,(a0)+
	dbra	d1,fill_last

	| The copper list: display registers, five plane pointers, 32 colours, the bar, the end.
	lea	list,a0
	lea	registers(pc),a1
	moveq	#5,d1
copy_registers:
	move.l	(a1)+,(a0)+
	dbra	d1,copy_registers
	move.l	#planes,d0
	move.w	#0x00e0,d2			| BPL1PTH
	moveq	#4,d1
plane_pointers:
	move.w	d2,(a0)+
	swap	d0
	move.w	d0,(a0)+
	addq.w	#2,d2
	move.w	d2,(a0)+
	swap	d0
	move.w	d0,(a0)+
	addq.w	#2,d2
	add.l	#plane_size,d0
	dbra	d1,plane_pointers
	move.w	#0x0180,d2			| COLOR00
	moveq	#0,d0				| COLORn = 0x0n0 + n: every entry distinct
	moveq	#31,d1
colours:
	move.w	d2,(a0)+
	move.w	d0,(a0)+
	addq.w	#2,d2
	add.w	#0x0011,d0
	dbra	d1,colours
	move.l	#0x6001fffe,(a0)+		| WAIT line 0x60
	move.l	#0x01800f00,(a0)+		| COLOR00 red
	move.l	#0xfffffffe,(a0)+		| end of list

	move.l	#list,0x80(a5)			| COP1LCH, COP1LCL
	move.w	d0,0x88(a5)			| COPJMP1
	move.w	#0x8380,0x96(a5)		| DMAEN | BPLEN | COPEN
idle:
	stop	#0x2700
	bra.s	idle

patterns:
	.word	0x5555, 0x3333, 0x0f0f, 0x00ff
registers:
	.long	0x008e2c81			| DIWSTRT
	.long	0x00902cc1			| DIWSTOP
	.long	0x00920038			| DDFSTRT
	.long	0x009400d0			| DDFSTOP
	.long	0x01005200			| BPLCON0: five planes, colour
	.long	0x01080000			| BPL1MOD
