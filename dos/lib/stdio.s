! Standard output in text mode: buffered, "\n" written as CR LF; and
! standard error, unbuffered, for fputs. printf is in a module of its
! own, printf.s or format.s.
! SPDX-License-Identifier: ISC

	.text
	export	__putch
	export	_putchar
	export	_fputs
	export	_fclose
	export	__flush

! int putchar(int c)
_putchar:
	mov	bx,sp
	mov	al,2[bx]
	call	putch
	xor	ah,ah
	ret

! int fputs(const char *s, FILE *f): to stdout, into its buffer; to
! stderr, a byte at a time, CR before LF, whatever becomes of the write.
_fputs:
	push	si
	mov	bx,sp
	mov	si,4[bx]
	cmp	word 6[bx],*2	! stderr: its handle
	je	err
toout:
	lodsb
	test	al,al
	jz	put0
	call	putch
	jmp	toout
err:
	lodsb
	test	al,al
	jz	put0
	cmp	al,#10
	jne	one
	mov	al,#13
	call	write2
	mov	al,#10
one:
	call	write2
	jmp	err
put0:
	cbw			! 0, not EOF
	pop	si
	ret

! Writes al to handle 2; keeps al and si.
write2:
	push	ax
	mov	dx,sp		! the byte just pushed, ds = ss
	mov	cx,*1
	mov	bx,*2
	mov	ah,#$40
	int	$21
	pop	ax
	ret

! Puts al in text mode, and counts it in dx; keeps all else but bx.
__putch:
putch:
	inc	dx
	cmp	al,#10
	jne	put
	push	ax
	mov	al,#13
	call	put
	pop	ax
put:
	mov	bx,[olen]
	mov	___stdout[bx],al
	inc	bx
	mov	[olen],bx
	cmp	bh,#OBUFSZ/256	! OBUFSZ, a multiple of 256
	jae	__flush
	ret

! Writes out the buffer; a failed or short write sets __oerr. Keeps all
! but bx, returns with bx = 1, standard output's handle, and the carry
! clear.
__flush:
	push	ax
	push	cx
	push	dx
	mov	bx,*1
	xor	cx,cx
	xchg	cx,[olen]
	jcxz	flushed
	mov	ah,#$40
	mov	dx,#___stdout
	int	$21
	jc	lost
	cmp	ax,cx		! carry: fewer bytes than asked
lost:
	sbb	al,al
	or	[___oerr],al
flushed:
	pop	dx
	pop	cx
	pop	ax
	ret

! int fclose(FILE *): the buffer written out, then one commit of handle 1.
! DOS may take a write to a file into its own buffers and report it done;
! a disk error then shows only when those reach the disk, at a commit or
! a close. The handle stays open: the exit closes it. DOS before 3.3 has
! no commit: DOS 2 answers AL=0 and leaves the carry as it came (clear:
! __flush returns with it so), DOS 3.0-3.2 may answer CF=1 AX=1, "no such
! function"; neither is an error. 0, or EOF once output was lost.
_fclose:
	call	__flush
	mov	ah,#$68
	int	$21
	jnc	done
	dec	ax
	neg	ax		! carry: AX was not 1
done:
	sbb	al,al
	or	al,[___oerr]
	cbw
	ret

! The buffer comes last in the BSS, for this module is linked last: the
! start-up clears what comes before it.
	.bss
OBUFSZ	=	512
olen	lcomm	2
	.comm	___oerr,1		! 0, or -1 once output was lost
	.comm	___stdout,OBUFSZ	! the buffer, and the FILE
