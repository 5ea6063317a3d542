! Start-up, the memory check and exit, in 8086 code like the rest of the
! program. DOS enters a .COM at 100h with cs = ds = es = ss = the PSP; it
! clears neither the BSS nor the direction flag, and SP need not lie
! inside the block it gave us (DOSBox sets FFFEh whatever the block's
! size). So the first thing the program does, on the stack DOS gave it,
! is to move SP where DOS itself puts a .COM's: at the top of what the
! block offers of the 64 KiB segment. It takes at most 8 instructions, and
! no stack: a hardware interrupt, which runs on whatever stack it finds,
! finds this one from the 9th on.
!
! Below the top STACK bytes are kept for the stack: what main and the
! functions it calls take at their deepest, which the build works out
! from bcc's code and writes for @FRAME@ here, the layer's calls, and
! room for the hardware interrupts (with no STACKS= in CONFIG.SYS, as on an
! 8088's DOS or any DOS before 3.2, DOS's own budget for them is 9 of 128
! bytes). What lies between the BSS and that is the heap, where getenv
! copies the strings it finds, from the top down, after the empty string
! that ends them. The memory check, and
! its refusal, run on that stack.
!
! DOS 1 has no environment, no handles and no exit call 4Ch: a call it
! lacks only sets AL = 0. Function 30h, DOS's version, then gives AL = 0,
! and the program says it needs DOS 2 with DOS 1's own calls.
!
! bcc's functions take their arguments on the stack, the caller pops them,
! and they return in ax; they keep bp, si and di, and so must ours.
!
! SPDX-License-Identifier: ISC

FRAME	=	@FRAME@		! main's deepest chain of calls, by the build
CALLS	=	512		! the layer's own calls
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
	mov	ax,[2]		! the block ends at the segment in PSP:02h
	mov	bx,cs
	sub	ax,bx
	cmp	ax,#$1000	! what of it lies in the segment
	jae	whole
	mov	cl,#4
	shl	ax,cl
	mov	sp,ax		! the top of the block
top:
	cld
	mov	ah,#$30		! DOS's version: AL = 0 before 2.0
	int	$21
	test	al,al
	jz	dos1
	mov	ax,sp		! the heap ends below the STACK bytes under
	dec	ax		! the top, which is 10000h where SP is 0,
	sub	ax,#STACK	! with the empty string that ends getenv's
	jb	__nomem		! copies
	cmp	ax,#__end	! and lies past the BSS
	jb	__nomem
	mov	di,#__heap	! the heap's top, first in the BSS
	stosw
	xchg	ax,bx
	xor	ax,ax
	mov	[bx],al
	mov	cx,#___stdout	! the rest of the BSS cleared, but for the
				! output buffer at its end, which is written
	sub	cx,di		! before it is read
	rep
	stosb
	call	_main		! its status passes to DOS as it is
	call	__flush
exit:
	mov	ah,#$4c
	int	$21

whole:
	xor	sp,sp		! the top of the segment, 10000h
	jmp	top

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

! DOS 1: function 09h shows the text up to its "$", and INT 20h ends
! the program, as a .COM's cs is its PSP.
dos1:
	mov	dx,#old
	mov	ah,#9
	int	$21
	int	$20

	.data
msg:	.ascii	"Not enough memory"
	.byte	13,10
msgend:
old:	.ascii	"DRVLINE needs DOS 2.0 or later"
	.byte	13,10
	.ascii	"$"

! The BSS starts here, for this module is linked first.
	.bss
	.comm	__heap,2	! the heap's top, where getenv's copies start
