! SCRDUMP: copies the 80x25 text screen (B800:0000, 4000 bytes, a
! character and an attribute byte a cell) to SCREEN.BIN. Standard error
! reaches only the screen, so this is how a test reads it. 8086 code.
! SPDX-License-Identifier: ISC

	.text
	entry	start
	.globl	__etext
	export	start
start:
	mov	ax,#$3c00	! create SCREEN.BIN
	xor	cx,cx
	mov	dx,#name
	int	$21
	jc	done
	mov	bx,ax
	push	ds
	mov	ax,#$b800
	mov	ds,ax
	mov	ax,#$4000	! write it all from B800:0000
	mov	cx,#4000
	xor	dx,dx
	int	$21
	pop	ds
	mov	ah,#$3e		! close
	int	$21
done:
	mov	ax,#$4c00
	int	$21

	.data
name:	.asciz	"SCREEN.BIN"
