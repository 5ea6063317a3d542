! int printf(const char *fmt, ...) for formats of %s and %% alone, which
! the build links where each printf is called with such a literal
! format; format.s, C89's printf, where not. A '%' before any other
! character puts that character. The count is of characters, "\n" as
! one.
! SPDX-License-Identifier: ISC

	.text
	import	__putch
	export	_printf
_printf:
	push	si
	push	di
	mov	bx,sp
	mov	si,6[bx]	! fmt
	lea	di,8[bx]	! the first argument
	xor	dx,dx		! the count
fmt:
	lodsb
	cmp	al,#$25
	jne	plain
	lodsb
	cmp	al,#$73
	jne	plain
	push	si
	mov	si,[di]
	inc	di
	inc	di
	jmp	arg
chr:
	call	__putch
arg:
	lodsb
	test	al,al
	jnz	chr
	pop	si
	jmp	fmt
plain:
	test	al,al
	jz	fin
	call	__putch
	jmp	fmt
fin:
	xchg	ax,dx
	pop	di
	pop	si
	ret
