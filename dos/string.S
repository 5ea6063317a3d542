/* The string calls; a source may be a far pointer from getenv. */
/* SPDX-License-Identifier: ISC */
	.code16
	.text

/* fs:si = the string at eax: its segment is the high word, or ds for 0. */
src:
	movw	%ax, %si
	shrl	$16, %eax
	jnz	1f
	movw	%ds, %ax
1:	movw	%ax, %fs
	ret

/* size_t strlen(const char *s) */
	.globl	strlen
strlen:
	call	src			/* the high half of eax is now 0 */
	movw	%si, %dx
1:	lodsb	%fs:(%si)
	testb	%al, %al
	jnz	1b
	xchgw	%si, %ax
	subw	%dx, %ax
	decw	%ax
	retl

/* char *strcpy(char *dst, const char *src) */
	.globl	strcpy
strcpy:
	pushl	%eax
	xchgw	%ax, %di
	xchgl	%edx, %eax
	call	src
1:	lodsb	%fs:(%si)
	stosb
	testb	%al, %al
	jnz	1b
	popl	%eax
	retl

	.section .note.GNU-stack, "", @progbits
