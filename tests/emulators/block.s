! BLOCK: prints the size of the memory block DOS gave it, the PSP's word at
! 02h less its own segment, in paragraphs as four hex digits and CR LF.
! Started as DRVLINE is, it tells how much memory DRVLINE gets. 8086 code.
! SPDX-License-Identifier: ISC

	.text
	entry	start
	.globl	__etext
	export	start
start:
	cld
	mov	ax,[2]
	mov	bx,cs
	sub	ax,bx
	mov	di,#digits
	mov	bx,#4
	mov	cl,#4
digit:
	rol	ax,cl
	push	ax
	and	al,#$f
	add	al,#$30
	cmp	al,#$39
	jbe	put
	add	al,#7
put:
	stosb
	pop	ax
	dec	bx
	jnz	digit
	mov	ax,#$4000
	mov	bx,*1
	mov	cx,*6
	mov	dx,#digits
	int	$21
	mov	ax,#$4c00
	int	$21

	.data
digits:	.ascii	"0000"
	.byte	13,10
