! char *getenv(const char *name)
!
! The environment's strings lie in a segment of their own, named at PSP
! offset 2Ch, out of reach of a near pointer. So getenv copies the value
! it finds into the heap, down from its top, and returns the copy: each
! call a copy of its own, which the next leaves as it was. Where the heap
! cannot hold it, the program is refused as in too small a block. Null
! when the name is not there.
!
! SPDX-License-Identifier: ISC

	.data
	import	__heap, __end
	.text
	import	__nomem, __length
	export	_getenv
_getenv:
	push	si
	push	di
	push	es
	mov	bx,sp
	mov	dx,8[bx]	! name
	xor	ax,ax		! al: the NUL looked for; ax: null
	mov	cx,[$2c]
	jcxz	done		! no environment at all
	mov	es,cx
	xor	di,di
	jmp	next
skip:
	dec	di		! the rest of this string
	call	__length
next:
	eseg
	cmp	al,[di]
	je	done		! the end of the block
	mov	si,dx
name:
	lodsb			! the name, then '='
	test	al,al
	jnz	same
	mov	al,#$3d
same:
	scasb
	jne	skip
	cmp	al,#$3d
	jne	name
	mov	si,di		! the value, at es:si
	call	__length	! its length and NUL
	mov	di,[__heap]	! taken from the heap's top
	sub	di,cx
	jb	refuse
	cmp	di,#__end
	jb	refuse
	mov	[__heap],di
	mov	ax,di
	push	es
	pop	ds
	push	ss
	pop	es
	rep
	movsb
	push	ss
	pop	ds
done:
	pop	es
	pop	di
	pop	si
	ret
refuse:
	br	__nomem
