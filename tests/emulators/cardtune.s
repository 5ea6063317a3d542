! A stand-in for the sound driver: writes the command tail it was started
! with to TAIL.TXT in the current directory. An MZ executable, header and
! all, as the real driver is: its image, from image on, is one segment,
! the file name and then the code. 8086 code.
! SPDX-License-Identifier: ISC

	.text
	entry	start
	.globl	__etext
header:
	.ascii	"MZ"
	.word	(imgend-header)-(imgend-header)/512*512	! bytes in the last page
	.word	(imgend-header+511)/512
	.word	0			! relocations
	.word	(image-header)/16	! header paragraphs
	.word	$20,$ffff		! extra paragraphs: least, most
	.word	0,(imgend-image+15)/16*16+$200	! ss, sp
	.word	0			! checksum
	.word	start-image,0		! ip, cs
	.word	$1c,0			! relocation table, overlay
	.blkb	4			! to the paragraph
image:
name:	.asciz	"TAIL.TXT"
	export	start
start:
	mov	ax,cs
	mov	ds,ax
	mov	ax,#$3c00
	xor	cx,cx
	mov	dx,#name-image
	int	$21
	jc	failed
	mov	bx,ax
	push	es			! the PSP
	pop	ds
	mov	ah,#$40
	mov	cl,[$80]
	xor	ch,ch
	mov	dx,#$81
	int	$21
	mov	ah,#$3e
	int	$21
	mov	ax,#$4c00
	int	$21
failed:
	mov	ax,#$4c01
	int	$21
imgend:
