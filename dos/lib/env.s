! char *getenv(const char *name)
!
! The environment's strings lie in a segment of their own, named at PSP
! offset 2Ch, out of reach of a near pointer. So getenv copies the string
! it finds, NAME=value, into the heap, down from its top, and returns the
! copy's value. The copies make a block as DOS's environment is, strings
! ending at a NUL and the block at an empty one, which the start-up puts
! at the heap's top; getenv looks there first, so a name asked for again
! gets the copy it got before, and costs no more room. Where the heap
! cannot hold a copy, the program is refused as in too small a block.
! Null when the name is not there.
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
	push	ds
	pop	es
	mov	di,[__heap]	! the copies first
	call	find
	jnz	found
	xor	ax,ax		! null
	mov	cx,[$2c]
	jcxz	done		! no environment at all
	mov	es,cx
	xor	di,di
	call	find
	jz	done
	mov	si,bx		! the string, at es:si
	sub	di,bx
	push	di		! where its value starts in it
	mov	di,bx
	call	__length	! its length and NUL
	mov	di,[__heap]	! taken from the heap's top
	sub	di,cx
	jb	refuse
	cmp	di,#__end
	jb	refuse
	mov	[__heap],di
	pop	ax
	add	ax,di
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
found:
	xchg	ax,di
	jmp	done
refuse:
	br	__nomem

! Looks for the name at dx in the block of strings at es:di: ZF clear,
! es:bx at the string and es:di at its value, where it is there; ZF set
! where it is not. Keeps dx.
skip:
	dec	di		! the rest of this string
	call	__length
find:
	xor	al,al		! al: the NUL looked for
	mov	bx,di
	eseg
	cmp	al,[di]
	je	found0		! the end of the block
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
	test	al,al
found0:
	ret
