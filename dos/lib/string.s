! size_t strlen(const char *s)
! char *strcpy(char *dst, const char *src)
!
! The string's end found with one REPNE SCASB, then one REP MOVSB copies
! it: a round each a byte.
!
! SPDX-License-Identifier: ISC

	.text
	export	_strlen
	export	_strcpy
	export	__length

_strlen:
	mov	bx,sp
	push	di
	mov	di,2[bx]	! es is ds here
	call	__length
	xchg	ax,cx
	dec	ax
	pop	di
	ret

_strcpy:
	push	si
	push	di
	mov	bx,sp
	mov	si,8[bx]
	mov	di,si
	call	__length
	mov	di,6[bx]
	mov	ax,di
	rep
	movsb
	pop	di
	pop	si
	ret

! cx = the length of the string at es:di, its NUL included, and di past
! it; al = 0.
__length:
	xor	al,al
	mov	cx,#-1
	repne
	scasb
	not	cx
	ret
