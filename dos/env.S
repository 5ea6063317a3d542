/*
 * char *getenv(const char *name)
 *
 * The environment block is read through es from the segment named at PSP
 * offset 2Ch. The value stays where it is, so the result is a far pointer:
 * segment in the high word, offset in the low word; the string calls know
 * it. Null when the name is not there.
 */
	.code16
	.text
	.globl	getenv
getenv:
	pushw	%si
	pushw	%di
	pushw	%es
	movw	%ax, %dx
	movw	0x2c, %es
	xorl	%eax, %eax
	movw	%es, %cx
	jcxz	4f			/* no environment at all */
	xorw	%di, %di
1:	cmpb	$0, %es:(%di)
	je	4f			/* end of the block */
	movw	%dx, %si
2:	lodsb
	testb	%al, %al
	jz	3f
	scasb
	je	2b
	jmp	5f
3:	movb	$'=', %al
	scasb
	je	6f
5:	decw	%di			/* skip the rest of this entry */
	xorb	%al, %al
	movw	$-1, %cx
	repne scasb
	jmp	1b
6:	movw	%es, %ax
	shll	$16, %eax
	movw	%di, %ax
4:	popw	%es
	popw	%di
	popw	%si
	retl

	.section .note.GNU-stack, "", @progbits
