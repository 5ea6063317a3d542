/* Standard output in text mode: buffered, "\n" written as CR LF. */
	.code16
	.text

/* int printf(const char *fmt, ...), with %s and %% */
	.globl	printf
printf:
	pushw	%bp
	movw	%sp, %bp
	pushw	%si
	pushw	%di
	pushl	%ebx
	xorl	%ebx, %ebx		/* characters written */
	movw	6(%bp), %si		/* fmt */
	leaw	10(%bp), %di		/* next argument */
1:	lodsb
	testb	%al, %al
	jz	4f
	cmpb	$'%', %al
	jne	3f
	cmpb	$'s', (%si)
	jne	2f
	incw	%si
	pushw	%si
	movw	(%di), %si
	addw	$4, %di
5:	lodsb
	testb	%al, %al
	jz	6f
	call	putch
	jmp	5b
6:	popw	%si
	jmp	1b
2:	cmpb	$'%', (%si)
	jne	3f
	incw	%si
3:	call	putch
	jmp	1b
4:	movl	%ebx, %eax
	popl	%ebx
	popw	%di
	popw	%si
	popw	%bp
	retl

/* int putchar(int c) */
	.globl	putchar
putchar:
	pushl	%ebx
	call	putch
	popl	%ebx
	movzbl	%al, %eax
	retl

/* Put al in text mode, counting into bx; keeps ax. */
putch:
	cmpb	$'\n', %al
	jne	put
	pushw	%ax
	movb	$'\r', %al
	call	put
	popw	%ax
put:
	incw	%bx
	pushw	%di
	movw	olen, %di
	cmpw	$OBUFSZ, %di
	jb	1f
	call	flush
	xorw	%di, %di
1:	movb	%al, obuf(%di)
	incw	%di
	movw	%di, olen
	popw	%di
	ret

/* Write out the buffer; a failed or short write sets oerr. Keeps ax, bx. */
flush:
	pushw	%ax
	pushw	%bx
	movw	olen, %cx
	jcxz	2f
	movw	$0x4000, %ax
	movw	$1, %bx
	movw	$obuf, %dx
	int	$0x21
	jc	1f
	cmpw	%ax, %cx
	je	2f
1:	movb	$1, oerr
2:	movw	$0, olen
	popw	%bx
	popw	%ax
	ret

/* int fflush(FILE *), int ferror(FILE *): standard output is the only stream */
	.globl	fflush
fflush:
	call	flush
	/* fall through */
	.globl	ferror
ferror:
	movzbl	oerr, %eax
	negl	%eax
	retl

	.bss
	.globl	__stdout
__stdout:
	.set	OBUFSZ, 512
obuf:	.skip	OBUFSZ
olen:	.skip	2
oerr:	.skip	1

	.section .note.GNU-stack, "", @progbits
