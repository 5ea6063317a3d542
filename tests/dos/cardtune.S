/*
 * A stand-in for the sound driver: writes the command tail it was started
 * with to TAIL.TXT in the current directory. An MZ executable, header and
 * all, as the real driver is.
 *
 * SPDX-License-Identifier: ISC
 */
	.code16
	.text
header:
	.ascii	"MZ"
	.word	(end - header) % 512	/* bytes in the last page */
	.word	(end - header + 511) / 512
	.word	0			/* relocations */
	.word	(code - header) / 16	/* header paragraphs */
	.word	0x20, 0xffff		/* extra paragraphs: least, most */
	.word	0, (end - code + 15) / 16 * 16 + 0x200	/* ss:sp */
	.word	0			/* checksum */
	.word	0, 0			/* cs:ip */
	.word	0x1c, 0			/* relocation table, overlay */
	.balign	16, 0
code:
	movw	%cs, %ax
	movw	%ax, %ds
	movw	$0x3c00, %ax
	xorw	%cx, %cx
	movw	$name - code, %dx
	int	$0x21
	jc	1f
	movw	%ax, %bx
	pushw	%es			/* the PSP */
	popw	%ds
	movb	$0x40, %ah
	movzbw	0x80, %cx
	movw	$0x81, %dx
	int	$0x21
	movb	$0x3e, %ah
	int	$0x21
	movw	$0x4c00, %ax
	int	$0x21
1:	movw	$0x4c01, %ax
	int	$0x21
name:
	.asciz	"TAIL.TXT"
end:

	.section .note.GNU-stack, "", @progbits
