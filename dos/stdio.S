/* Standard output in text mode: buffered, "\n" written as CR LF. */
/* SPDX-License-Identifier: ISC */
	.code16
	.text

/* int printf(const char *fmt, ...), with %s and %% */
	.globl	printf
printf:
	xorl	%ebx, %ebx		/* characters written */
	movw	%sp, %di
	movw	4(%di), %si		/* fmt */
	addw	$8, %di			/* the first argument */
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
3:	xchgl	%ebx, %eax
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
	call	putch
	movzbl	%al, %eax
	retl

/* Put al in text mode, counting into bx; keeps ax, si and di. */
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

/* Write out the buffer; a failed or short write sets __oerr. Keeps all
   registers, and returns with the carry clear. */
	.globl	__flush
__flush:
	pushaw
	xorw	%cx, %cx
	xchgw	%cx, olen
	jcxz	1f
	movb	$0x40, %ah
	movw	$1, %bx
	movw	$obuf, %dx
	int	$0x21
	jc	2f
	cmpw	%cx, %ax		/* carry: fewer bytes than asked */
2:	sbbb	%al, %al
	orb	%al, __oerr
1:	popaw
	ret

/*
 * int fclose(FILE *): the buffer written out, then one commit of handle 1.
 * DOS may take a write to a file into its own buffers and report it done;
 * a disk error then shows only when those reach the disk, at a commit or
 * a close. The handle stays open: the exit closes it. DOS before 3.3 has
 * no commit: DOS 2 answers AL=0 and leaves the carry as it came (clear:
 * __flush returns with it so), DOS 3.0-3.2 may answer CF=1 AX=1, "no such
 * function"; neither is an error. ferror is inline, in stdio.h.
 */
	.globl	fclose
fclose:
	call	__flush
	movb	$0x68, %ah
	movw	$1, %bx
	int	$0x21
	jnc	1f
	decw	%ax
	negw	%ax			/* carry: AX was not 1 */
1:	sbbb	%al, %al
	orb	__oerr, %al
	movsbl	%al, %eax
	retl

	.bss
	.globl	__stdout, __oerr
__stdout:
	.set	OBUFSZ, 512
obuf:	.skip	OBUFSZ
olen:	.skip	2
__oerr:	.skip	1			/* 0, or -1 once output was lost */

	.section .note.GNU-stack, "", @progbits
