/*
 * BLOCK: prints the size of the memory block DOS gave it, the PSP's word
 * at 02h less its own segment, in paragraphs as four hex digits and CR LF.
 * Started as DRVLINE is, it tells how much memory DRVLINE gets.
 *
 * SPDX-License-Identifier: ISC
 */
	.code16
	.section .text.start, "ax"
	.globl	_start
_start:
	movw	0x2, %ax
	movw	%cs, %bx
	subw	%bx, %ax
	movw	$out, %di
	movw	$4, %cx
1:	rolw	$4, %ax
	pushw	%ax
	andb	$0xf, %al
	addb	$'0', %al
	cmpb	$'9', %al
	jbe	2f
	addb	$'A' - '9' - 1, %al
2:	stosb
	popw	%ax
	loop	1b
	movw	$0x4000, %ax
	movw	$1, %bx
	movw	$6, %cx
	movw	$out, %dx
	int	$0x21
	movw	$0x4c00, %ax
	int	$0x21
out:	.ascii	"0000\r\n"

	.section .note.GNU-stack, "", @progbits
