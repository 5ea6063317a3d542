/*
 * char *getenv(const char *name)
 *
 * The environment block is read through es from the segment named at PSP
 * offset 2Ch. The value stays where it is, so the result is a far pointer:
 * segment in the high word, offset in the low word; the string calls know
 * it. Null when the name is not there.
 *
 * SPDX-License-Identifier: ISC
 */
	.code16
	.text
	.globl	getenv
getenv:
	pushw	%es
	xchgw	%ax, %dx		/* dx = name */
	xorl	%eax, %eax
	movw	0x2c, %cx
	jcxz	4f			/* no environment at all */
	movw	%cx, %es
	xorw	%di, %di
1:	cmpb	%ah, %es:(%di)
	je	4f			/* end of the block */
	movw	%dx, %si
2:	lodsb				/* the name, then '=' */
	testb	%al, %al
	jnz	3f
	movb	$'=', %al
3:	scasb
	jne	5f
	cmpb	$'=', %al
	jne	2b
	pushw	%es
	pushw	%di
	popl	%eax
	jmp	4f
5:	decw	%di			/* skip the rest of this entry */
	movb	%ah, %al
	movw	$-1, %cx
	repne scasb
	jmp	1b
4:	popw	%es
	retl

	.section .note.GNU-stack, "", @progbits
