/* Standard output in text mode: buffered, "\n" written as CR LF. */
	.code16
	.text

/* int printf(const char *fmt, ...), with %s and %% */
	.globl	printf
printf:
	pushw	%si
	pushw	%di
	pushw	%bx
	xorw	%bx, %bx		/* characters written */
	movw	%sp, %di
	movw	10(%di), %si		/* fmt */
	addw	$14, %di		/* the first argument */
1:	lodsb
	cmpb	$'%', %al
	jne	2f
	lodsb
	cmpb	$'s', %al
	jne	2f
	pushw	%si
	movw	(%di), %si
	scasl				/* di to the next argument */
	call	puts
	popw	%si
	jmp	1b
2:	testb	%al, %al
	jz	3f
	call	putch
	jmp	1b
3:	movzwl	%bx, %eax
	popw	%bx
	popw	%di
	popw	%si
	retl

/* Put the string at si. */
1:	call	putch
puts:	lodsb
	testb	%al, %al
	jnz	1b
	ret

/* int putchar(int c) */
	.globl	putchar
putchar:
	pushw	%bx
	call	putch
	popw	%bx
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
	movb	%al, obuf(%di)
	incw	%di
	movw	%di, olen
	cmpw	$OBUFSZ, %di
	popw	%di
	jae	__flush
	ret

/*
 * Write out the buffer; a failed or short write sets oerr. Keeps every
 * register; ZF is set when no output has been lost.
 */
	.globl	__flush
__flush:
	pushaw
	xorw	%cx, %cx
	xchgw	%cx, olen
	jcxz	2f
	movb	$0x40, %ah
	movw	$1, %bx
	movw	$obuf, %dx
	int	$0x21
	jc	1f
	cmpw	%ax, %cx
	je	2f
1:	movb	$-1, __oerr
2:	popaw
	cmpb	$0, __oerr
	ret

/* int fflush(FILE *); ferror is inline, in stdio.h */
	.globl	fflush
fflush:
	call	__flush
	movsbl	__oerr, %eax
	retl

	.bss
	.globl	__stdout, __oerr
__stdout:
	.set	OBUFSZ, 512
obuf:	.skip	OBUFSZ
olen:	.skip	2
__oerr:	.skip	1			/* 0, or -1 once output was lost */

	.section .note.GNU-stack, "", @progbits
