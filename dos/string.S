/* The string calls; a source may be a far pointer from getenv. */
	.code16
	.text

/* Split the pointer in eax: dx = its segment (ds for a near one), ax = offset. */
farseg:
	movl	%eax, %edx
	shrl	$16, %edx
	jnz	1f
	movw	%ds, %dx
1:	ret

/* size_t strlen(const char *s) */
	.globl	strlen
strlen:
	pushw	%di
	pushw	%es
	call	farseg
	movw	%dx, %es
	movw	%ax, %di
	xorb	%al, %al
	movw	$-1, %cx
	repne scasb
	notw	%cx
	decw	%cx
	movzwl	%cx, %eax
	popw	%es
	popw	%di
	retl

/* char *strcpy(char *dst, const char *src) */
	.globl	strcpy
strcpy:
	pushw	%si
	pushw	%di
	pushl	%eax
	movw	%ax, %di
	movl	%edx, %eax
	call	farseg
	movw	%dx, %fs
	movw	%ax, %si
1:	lodsb	%fs:(%si)
	stosb
	testb	%al, %al
	jnz	1b
	popl	%eax
	popw	%di
	popw	%si
	retl

	.section .note.GNU-stack, "", @progbits
