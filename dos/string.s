! size_t strlen(const char *s)
! char *strcpy(char *dst, const char *src)
!
! A source may be getenv's stand-in for a value in the environment's own
! segment; a destination is ours.
!
! SPDX-License-Identifier: ISC

	.bss
	import	__env
	.text
	export	_strlen
	export	_strcpy

! ds:si = the string at si: the value itself for getenv's stand-in.
src:
	cmp	si,#__env
	jne	ours
	lds	si,[si]
ours:
	ret

_strlen:
	push	si
	push	ds
	mov	bx,sp
	mov	si,6[bx]
	call	src
	mov	dx,si
len:
	lodsb
	test	al,al
	jnz	len
	xchg	ax,si
	sub	ax,dx
	dec	ax
	pop	ds
	pop	si
	ret

_strcpy:
	push	si
	push	di
	push	ds
	mov	bx,sp
	mov	di,8[bx]	! es is ds here
	mov	si,10[bx]
	mov	ax,di
	call	src
copy:
	lodsb
	stosb
	test	al,al
	jnz	copy
	pop	ds
	pop	di
	pop	si
	ret
