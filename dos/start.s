! Start-up, the memory check and exit, in 8086 code like the rest of the
! program. DOS enters a .COM at 100h with cs = ds = es = ss = the PSP; it
! clears neither the BSS nor the direction flag, and SP need not lie
! inside the block it gave us (DOSBox sets FFFEh whatever the block's
! size). So until the check has passed, the stack is the PSP's
! command-tail area, which is ours whatever the block's size, and nothing
! is written past it; once it has, the stack is our own, in the block.
!
! bcc's functions take their arguments on the stack, the caller pops them,
! and they return in ax; they keep bp, si and di, and so must ours.
!
! SPDX-License-Identifier: ISC

	.data
	import	__end
	.text
	import	_main, __flush
	entry	start
	.globl	__etext
	export	start
start:
	cld
	mov	sp,#$100	! until the check: the PSP's command tail
	mov	ax,[2]		! the block ends at the segment in PSP:02h
	mov	bx,cs
	sub	ax,bx
	mov	dx,#__end+15	! and the program needs __end bytes, stack
	mov	cl,#4		! and PSP included: in paragraphs, __need
	shr	dx,cl
	cmp	ax,dx
	jb	nomem
	mov	sp,#stack+STACK	! from here on, in the block

	mov	di,#stack+STACK	! clear the BSS, which follows the stack; the
	mov	cx,#__end	! stack itself is never read before it is
	sub	cx,di		! written
	shr	cx,*1
	xor	ax,ax
	rep
	stosw
	call	_main
	cmp	ax,*2		! the one way main fails for want of memory:
	je	nomem		! a value too long to hold
	call	__flush
	mov	ah,#$4c
	int	$21

! Refused: the message goes to standard error, so that DRVLINE > GO.BAT
! shows it and leaves GO.BAT empty.
nomem:
	mov	dx,#msg
	mov	cx,#msgend-msg
	mov	bx,*2
	mov	ah,#$40
	int	$21
	mov	ax,#$4c02
	int	$21

	.data
msg:	.ascii	"Not enough memory"
	.byte	13,10
msgend:

! The stack comes first in the BSS, for this module is linked first: main
! keeps its copy of the value there, up to 32 KiB, and needs some room
! besides.
	.bss
STACK	=	$8200
stack	lcomm	STACK
