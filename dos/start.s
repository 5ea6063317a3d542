! Start-up, the memory check and exit, in 8086 code like the rest of the
! program. DOS enters a .COM at 100h with cs = ds = es = ss = the PSP; it
! clears neither the BSS nor the direction flag, and SP need not lie
! inside the block it gave us (DOSBox sets FFFEh whatever the block's
! size). So until the check has passed, the stack is the PSP's
! command-tail area, which is ours whatever the block's size, and nothing
! is written past it.
!
! Then the stack goes where DOS itself puts a .COM's: at the top of what
! the block offers of the 64 KiB segment. Below it STACK bytes are kept
! for it: main's locals, which bcc reaches from bp only within 32 KiB,
! the calls main makes, and room for the hardware interrupts that run on
! whatever stack they find (with no STACKS= in CONFIG.SYS, as on an
! 8088's DOS or any DOS before 3.2; DOS's own budget for them is 9 of
! 128 bytes). What lies between the BSS and that is the heap, where
! getenv copies the values it finds, from the top down.
!
! bcc's functions take their arguments on the stack, the caller pops them,
! and they return in ax; they keep bp, si and di, and so must ours.
!
! SPDX-License-Identifier: ISC

FRAME	=	32768		! bcc's reach from bp
CALLS	=	512		! what main pushes, and the layer's own calls
IRQS	=	1152		! 9 interrupts of 128 bytes
STACK	=	(4+FRAME+CALLS+IRQS+15)/16*16	! and main's return and bp

	.data
	import	__end, ___stdout
	.text
	import	_main, __flush
	entry	start
	.globl	__etext
	export	start
	export	__nomem
start:
	cld
	mov	sp,#$100	! until the check: the PSP's command tail
	mov	ax,[2]		! the block ends at the segment in PSP:02h
	mov	bx,cs
	sub	ax,bx
	cmp	ax,#$1000	! what of it lies in the segment
	jb	insegment
	mov	ax,#$1000
insegment:
	sub	ax,#STACK/16	! less the stack: the heap's end
	jb	__nomem
	mov	cl,#4
	shl	ax,cl
	cmp	ax,#__end	! which lies past the BSS
	jb	__nomem
	mov	di,#__heap	! the heap's top, first in the BSS
	stosw
	add	ax,#STACK
	xchg	ax,sp		! from here on, the top; 0 for 10000h
	mov	cx,#___stdout	! the rest of the BSS cleared, with al = 0
	sub	cx,di		! from SP's 100h, but for the output buffer
	rep			! at its end, which is written before it is
	stosb			! read
	call	_main
	cmp	al,#2		! the one way main fails for want of memory:
	je	__nomem		! a value too long to hold
	call	__flush
exit:
	mov	ah,#$4c
	int	$21

! Refused: the message goes to standard error, so that DRVLINE > GO.BAT
! shows it and leaves GO.BAT empty. getenv refuses here too.
__nomem:
	mov	dx,#msg
	mov	cx,#msgend-msg
	mov	bx,*2
	mov	ah,#$40
	int	$21
	mov	al,#2
	jmp	exit

	.data
msg:	.ascii	"Not enough memory"
	.byte	13,10
msgend:

! The BSS starts here, for this module is linked first.
	.bss
	.comm	__heap,2	! the heap's top, where getenv's copies end
