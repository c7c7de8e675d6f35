| wrap.s - waits until the beam has passed line 255 (VPOSR bit 0), then restarts the copper at
| COP2LC by reading COPJMP2, and idles. The list there waits for line 0x2C.
	.text
	.globl	_start
_start:
	move.w	#0x8280,0xdff096	| DMAEN | COPEN
wait_v8:
	btst	#0,0xdff005		| VPOSR low byte: bit 8 of the line
	beq.s	wait_v8
	tst.w	0xdff08a		| a read strobes COPJMP2 like a write
idle:
	stop	#0x2700
	bra.s	idle
