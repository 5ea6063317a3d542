! char *getenv(const char *name)
!
! The environment's strings lie in a segment of their own, named at PSP
! offset 2Ch, out of reach of a near pointer. So getenv leaves the value
! where it is, keeps its address in __env, and returns the address of
! __env itself: a pointer that stands for the value, which the string
! calls know, and through which nothing else may read. Null when the name
! is not there.
!
! SPDX-License-Identifier: ISC

	.text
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
	mov	[__env],di
	mov	[__env+2],es
	mov	ax,#__env
	jmp	done
skip:
	dec	di		! the rest of this string
	xor	al,al
	mov	cx,#-1
	repne
	scasb
	jmp	next
done:
	pop	es
	pop	di
	pop	si
	ret

	.bss
	.comm	__env,4		! the value: offset, then segment
