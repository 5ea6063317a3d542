! int printf(const char *fmt, ...), as C89's for DOS's 16-bit int and
! 32-bit long: the conversions d i u o x X c s and %, the flags - + space
! # and 0, a width and a precision, either of them *, and h (int is
! short here) or l (a long, taken whole) before an integer's. Any other
! conversion ends the program (see other). Each conversion is a field:
! spaces to its width, before it, or after it with -; its prefix (the
! sign, or 0x); zeros to its precision (or, with 0, to its width); then
! its text: the digits, made in the frame down from their end, the
! string or the character. The count is of characters, "\n" as one.
!
! The build links this printf where a.cpp calls printf with a format
! that is not a literal of %s and %% alone; printf.s where it does not.
! SPDX-License-Identifier: ISC

	.text
	import	__putch
	export	_printf

FLAGS	=	-2		! the frame: the flags' bits, a byte
LETTER	=	-1		! what makes a digit past 9 a letter
WIDTH	=	-4
PREC	=	-6		! negative for none
ZEROS	=	-8
PREFIX	=	-10		! up to two characters, 0 after them
DIGITS	=	-10		! the digits end here, 12 at most
FRAME	=	22
LEFT	=	$10		! -, the first of flags
PLUS	=	8		! +
SPACE	=	4		! space
ALT	=	2		! #
ZERO	=	1		! 0, the last
LONG	=	$80		! l
_printf:
	push	bp
	push	si
	push	di
	mov	bp,sp
	sub	sp,#FRAME
	mov	si,8[bp]	! fmt
	lea	di,10[bp]	! the arguments
	xor	dx,dx		! the count, which putch keeps
next:
	lodsb
	cmp	al,#$25
	je	conv
lit:
	test	al,al
	jz	fin
	call	__putch
	jmp	next
fin:
	xchg	ax,dx
	mov	sp,bp
	pop	di
	pop	si
	pop	bp
	ret

conv:
	xor	ax,ax
	mov	ZEROS[bp],ax
	mov	PREFIX[bp],ax
	mov	FLAGS[bp],ax	! and LETTER
flag:
	lodsb
	push	di
	mov	di,#flags
	mov	cx,#5
	repne
	scasb
	pop	di
	jne	width
	mov	al,#1		! the bit: 1 shifted by how many were left
	shl	al,cl
	or	FLAGS[bp],al
	jmp	flag
width:
	call	number
	test	cx,cx		! a negative * is - and its width
	jns	widthset
	or	byte FLAGS[bp],#LEFT
	neg	cx
widthset:
	mov	WIDTH[bp],cx
	mov	cx,#-1
	cmp	al,#$2e
	jne	precset
	lodsb
	call	number		! a negative * is none
precset:
	mov	PREC[bp],cx
	cmp	al,#$68
	je	size
	cmp	al,#$6c
	jne	which
	or	byte FLAGS[bp],#LONG
size:
	lodsb
which:
	push	si		! fmt and the count, while the field is made
	push	dx
	lea	si,DIGITS[bp]
	push	di
	mov	di,#convs
	mov	cx,#9
	repne
	scasb
	pop	di
	jne	other
	cmp	cl,#7		! c s % d i u o x X: 8 to 0 left
	jb	integer
	je	string
	mov	ax,[di]		! c: the argument's byte
	inc	di
	inc	di
percent:
	dec	si
	mov	[si],al
	mov	cx,#1
	br	field
! A conversion this printf has not (%n, %p, %f and the rest), in a format
! made at run time, for the build refuses a literal one: the program ends
! with errorlevel 3 and says so on standard error, rather than print what
! a C library with it would not.
other:
	mov	dx,#unknown
	mov	cx,#unknownend-unknown
	mov	bx,*2
	mov	ah,#$40
	int	$21
	mov	ax,#$4c03
	int	$21
string:
	mov	si,[di]
	inc	di
	inc	di
	push	di		! its length: up to its NUL, or the precision
	mov	di,si
	mov	cx,PREC[bp]
	xor	al,al
	jcxz	counted
	repne
	scasb
	mov	cx,di
	jne	whole
	dec	cx
whole:
	sub	cx,si
counted:
	pop	di
	br	field

integer:
	cmp	cl,#6
	mov	al,#$25
	je	percent
	mov	bx,#10
	cmp	cl,#2
	jbe	radix
	and	byte FLAGS[bp],#$FF-ALT	! d i u: no #
	jmp	decimal
radix:
	mov	bl,#8
	je	decimal		! o
	mov	al,#32		! x, X: past 9, a to f or A to F
	mul	cl
	add	al,#7
	mov	LETTER[bp],al
	mov	bl,#16
decimal:
	mov	ax,[di]		! the value in dx:ax
	inc	di
	inc	di
	xor	dx,dx
	cmp	cl,#4
	jb	long		! u o x X
	cwd
long:
	test	byte FLAGS[bp],#LONG
	jz	value
	mov	dx,[di]
	inc	di
	inc	di
value:
	push	di
	cmp	cl,#4
	jb	unsigned
	mov	di,#$2b		! the sign: "+" or " " by the flags, or "-"
	test	byte FLAGS[bp],#PLUS
	jnz	sign
	mov	di,#$20
	test	byte FLAGS[bp],#SPACE
	jnz	sign
	xor	di,di
sign:
	test	dx,dx
	jns	signed
	neg	dx
	neg	ax
	sbb	dx,#0
	mov	di,#$2d
signed:
	mov	PREFIX[bp],di
unsigned:
	mov	di,ax
	or	di,dx
	jnz	digit
	cmp	bl,#16		! 0: no 0x,
	jne	nought
	and	byte FLAGS[bp],#$FF-ALT
nought:
	cmp	PREC[bp],di	! and no digits to a precision of 0
	je	digits
digit:
	push	ax		! dx:ax / bx, a word at a time
	xchg	ax,dx
	xor	dx,dx
	div	bx
	xchg	ax,di		! the high word's quotient
	pop	ax
	div	bx
	xchg	ax,dx		! the digit, and the low word's quotient
	add	al,#$30
	cmp	al,#$39
	jbe	store
	add	al,LETTER[bp]
store:
	dec	si
	mov	[si],al
	xchg	ax,dx
	mov	dx,di
	or	di,ax
	jnz	digit
digits:
	test	byte FLAGS[bp],#ALT
	jz	zeros
	cmp	bl,#8
	jne	hex
	cmp	byte [si],#$30	! #o: a 0 first
	je	zeros
	dec	si
	mov	byte [si],#$30
	jmp	zeros
hex:
	mov	ax,#$7830	! #x: 0x, or 0X
	cmp	byte LETTER[bp],#7
	jne	lower
	mov	ah,#$58
lower:
	mov	PREFIX[bp],ax
zeros:
	pop	di
	lea	cx,DIGITS[bp]
	sub	cx,si		! the digits' count
	mov	ax,PREC[bp]
	test	ax,ax
	jns	precise
	test	byte FLAGS[bp],#LEFT	! with 0 and no precision: the width
	jnz	field
	test	byte FLAGS[bp],#ZERO
	jz	field
	mov	ax,WIDTH[bp]
	call	unprefixed
precise:
	sub	ax,cx
	jle	field
	mov	ZEROS[bp],ax

! The field: cx characters at si, after the prefix and the zeros, and
! spaces to the width before or after it.
field:
	pop	dx		! the count
	mov	ax,WIDTH[bp]
	sub	ax,cx
	sub	ax,ZEROS[bp]
	call	unprefixed
	mov	WIDTH[bp],ax	! now the spaces' count
	test	byte FLAGS[bp],#LEFT
	jnz	prefix
	call	spaces
prefix:
	mov	ax,PREFIX[bp]
	test	al,al
	jz	zero
	call	__putch
	mov	al,ah
	test	al,al
	jz	zero
	call	__putch
zero:
	push	cx
	mov	cx,ZEROS[bp]
	mov	al,#$30
	call	times
	pop	cx
	jcxz	text
put1:
	lodsb
	call	__putch
	loop	put1
text:
	test	byte FLAGS[bp],#LEFT
	jz	fielded
	call	spaces
fielded:
	pop	si
	br	next

! ax less the prefix's length.
unprefixed:
	cmp	byte PREFIX[bp],#0
	je	unprefixed0
	dec	ax
	cmp	byte PREFIX+1[bp],#0
	je	unprefixed0
	dec	ax
unprefixed0:
	ret

! Puts WIDTH[bp] spaces, none for what is not above 0; keeps cx.
spaces:
	push	cx
	mov	cx,WIDTH[bp]
	mov	al,#$20
	call	times
	pop	cx
	ret
! Puts al cx times, none for cx not above 0.
times:
	test	cx,cx
	jle	timesdone
again:
	call	__putch
	loop	again
timesdone:
	ret

! The width's or the precision's digits, from al on, or * and the next
! argument: in cx, and the character after them in al.
number:
	xor	cx,cx
	cmp	al,#$2a
	jne	tens
	mov	cx,[di]
	inc	di
	inc	di
	lodsb
	ret
tens:
	sub	al,#$30
	cmp	al,#9
	ja	numbered
	cbw
	xchg	ax,cx		! cx the digit, ax what came before it
	mov	bx,#10
	push	dx
	mul	bx
	pop	dx
	add	cx,ax
	lodsb
	jmp	tens
numbered:
	add	al,#$30
	ret

	.data
flags:	.ascii	"-+ #0"		! LEFT to ZERO: 4 to 0 left
convs:	.ascii	"cs%diuoxX"	! 8 to 0 left
unknown:
	.ascii	"printf: a conversion not in the DOS layer"
	.byte	13,10
unknownend:

