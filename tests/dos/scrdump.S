/*
 * SCRDUMP: copies the 80x25 text screen (B800:0000, 4000 bytes, a
 * character and an attribute byte a cell) to SCREEN.BIN. Standard error
 * reaches only the screen, so this is how a test reads it. 8086 code.
 *
 * SPDX-License-Identifier: ISC
 */
	.code16
	.section .text.start, "ax"
	.globl	_start
_start:
	movw	$0x3c00, %ax		/* create SCREEN.BIN */
	xorw	%cx, %cx
	movw	$name, %dx
	int	$0x21
	jc	1f
	movw	%ax, %bx
	pushw	%ds
	movw	$0xb800, %ax
	movw	%ax, %ds
	movw	$0x4000, %ax		/* write it all from B800:0000 */
	movw	$4000, %cx
	xorw	%dx, %dx
	int	$0x21
	popw	%ds
	movb	$0x3e, %ah		/* close */
	int	$0x21
1:	movw	$0x4c00, %ax
	int	$0x21
name:	.asciz	"SCREEN.BIN"

	.section .note.GNU-stack, "", @progbits
