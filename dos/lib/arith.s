! The helpers bcc calls for what the 8086 does in one DIV or IDIV: ax
! divided by bx, the quotient or the remainder in ax. bcc compiles a
! signed quotient itself. dx is lost, as bcc expects of these; what C
! leaves undefined (a divisor of 0, -32768 / -1) is the CPU's.
!
! The build links this module only where bcc's code calls one of them.
! SPDX-License-Identifier: ISC

	.text
	export	imod
	export	idiv_u
	export	imodu

! int % int: the remainder takes the dividend's sign, as C89's IDIV
! gives and C99 requires.
imod:
	cwd
	idiv	bx
	xchg	ax,dx
	ret

! unsigned / unsigned.
idiv_u:
	xor	dx,dx
	div	bx
	ret

! unsigned % unsigned.
imodu:
	xor	dx,dx
	div	bx
	xchg	ax,dx
	ret
