! RUNENV [/F|/E|/2|/3|/Mhhhh] ENV.TXT PROG.COM [ARGS]: runs PROG.COM with
! ARGS in the environment that ENV.TXT holds: its NAME=VALUE strings, each
! ended by a NUL. A batch file's SET cannot make such environments: values
! may be empty or longer than 32 KiB, names need not be upper case, and any
! byte but NUL may stand in them. Exits with the program's own exit code,
! or 255 when it could not run it.
!
! The switch makes standard output (handle 1) answer as some DOS would:
!   /F  a file on a full disk: a write writes nothing and says so only
!       through the count
!   /E  a disk error found after the write: writes go through, but a
!       commit (68h) or a close (3Eh) answers CF=1 AX=6, as FreeDOS and
!       MS-DOS 4 do
!   /2  DOS 2, which has no commit: 68h answers AL=0, the carry unchanged
!   /3  a DOS that calls 68h no such function: CF=1 AX=1
! or /M cuts the memory PROG gets: what DOS has free for PROG and its
! environment is hhhh paragraphs (four upper-case hex digits), and right
! after them lies a guard block, its first GUARD bytes a pattern. Exits
! 254 when PROG's run changed the pattern or the guard's arena header.
!
! 8086 code, as every program run on the emulated 8086 must be.
! SPDX-License-Identifier: ISC

	.text
	entry	start
	.globl	__etext
	export	start
start:
	cld
	mov	ax,#$4a00	! keep 64 KiB, free the rest for PROG
	mov	bx,#$1000
	int	$21
	bcs	bad
	mov	ax,#$4800	! the environment block
	mov	bx,#MAXENV/16
	int	$21
	bcs	bad
	mov	[envseg],ax

	mov	si,#$81		! [/X] ENV.TXT
	call	getword
	mov	bx,dx
	cmp	byte [bx],#$2f
	jne	envname
	mov	al,1[bx]
	mov	[mode],al
	cmp	al,#$4d
	jne	answer
	lea	di,2[bx]	! /Mhhhh
	mov	cx,#4
	xor	dx,dx
hex:
	mov	al,[di]
	inc	di
	sub	al,#$30
	cmp	al,#9
	jbe	digit
	sub	al,#7
digit:
	cmp	al,#15
	bhi	bad
	shl	dx,*1
	shl	dx,*1
	shl	dx,*1
	shl	dx,*1
	or	dl,al
	loop	hex
	mov	[paras],dx
	cmp	byte [di],#0
	bne	bad
	jmp	envword
answer:
	cmp	byte 2[bx],#0
	bne	bad
	mov	di,#modes
	mov	cx,#4
	repne
	scasb
	bne	bad
envword:
	call	getword
	mov	bx,dx
envname:
	call	getword		! PROG.COM
	mov	[prog],dx
	mov	di,#tail+1	! the rest, as PROG's command tail
	cmp	al,#13
	je	tailend
	mov	al,#$20
tailbyte:
	stosb
	lodsb
	cmp	al,#13
	jne	tailbyte
tailend:
	mov	cx,di
	sub	cx,#tail+1
	mov	[tail],cl
	mov	byte [di],#13

	mov	ax,#$3d00	! read the environment
	mov	dx,bx
	int	$21
	bcs	bad
	mov	bx,ax
	push	ds
	mov	ds,[envseg]
	mov	ax,#$3f00
	mov	cx,#MAXENV-2+1
	xor	dx,dx
	int	$21
	pop	ds
	bcs	bad
	cmp	ax,#MAXENV-2
	bhi	bad
	mov	es,[envseg]
	mov	di,ax
	xor	ax,ax
	stosw			! end the block
	mov	ax,#$3e00
	int	$21
	push	ds
	pop	es

	mov	al,[mode]
	test	al,al
	jz	run
	cmp	al,#$4d
	je	guard
	mov	ax,#$3521	! hook INT 21h
	int	$21
	mov	[old21],bx
	mov	[old21+2],es
	push	ds
	pop	es
	mov	ax,#$2521
	mov	dx,#hook
	int	$21
	jmp	run

guard:
	mov	bx,[paras]	! PROG's memory, first in the free memory
	mov	ah,#$48
	int	$21
	bcs	bad
	mov	[xseg],ax
	mov	bx,#$ffff	! the guard: all the rest
	mov	ah,#$48
	int	$21
	mov	ah,#$48
	int	$21
	bcs	bad
	mov	[guardseg],ax
	mov	es,ax
	xor	di,di
	mov	cx,#GUARD/2
	mov	ax,#PATTERN
	rep
	stosw
	mov	es,[xseg]
	mov	ah,#$49
	int	$21
	jc	bad
	push	ds
	pop	es

run:
	mov	ax,cs		! run PROG
	mov	[tailseg],ax
	mov	[fcb1seg],ax
	mov	[fcb2seg],ax
	mov	[savesp],sp
	mov	ax,#$4b00
	mov	dx,[prog]
	mov	bx,#params
	int	$21
	mov	bx,cs
	mov	ds,bx
	mov	es,bx
	cli
	mov	ss,bx
	mov	sp,[savesp]
	sti
	pushf
	mov	al,[mode]
	test	al,al
	jz	unhooked
	cmp	al,#$4d
	je	unhooked
	push	ds
	mov	ax,#$2521
	lds	dx,[old21]
	int	$21
	pop	ds
unhooked:
	popf
	jc	bad
	mov	ah,#$4d		! its exit code
	int	$21
	cmp	byte [mode],#$4d
	jne	exit
	mov	dx,ax
	mov	es,[guardseg]	! the guard as it was, and its header
	xor	di,di
	mov	cx,#GUARD/2
	mov	ax,#PATTERN
	repe
	scasw
	jne	touched
	mov	ah,#$49
	int	$21
	jc	touched
	xchg	ax,dx
exit:
	mov	ah,#$4c
	int	$21
touched:
	mov	ax,#$4cfe
	int	$21
bad:
	mov	ax,#$4cff
	int	$21

! Handle 1 as the mode has it; everything else goes to DOS.
hook:
	cmp	bx,*1
	jne	chain
	cseg
	cmp	byte [mode],#$46	! /F: the write does nothing
	jne	after
	cmp	ah,#$40
	jne	chain
	xor	ax,ax
	jmp	carry0
after:
	cmp	ah,#$68
	je	commit
	cmp	ah,#$3e		! /E: a close finds the disk error too
	jne	chain
	cseg
	cmp	byte [mode],#$45
	jne	chain
commit:
	cseg
	cmp	byte [mode],#$32
	jne	diskerr
	mov	al,#0		! /2: AH and the carry as they came
	iret
diskerr:
	mov	ax,#6		! /E
	cseg
	cmp	byte [mode],#$45
	je	carry1
	mov	al,#1		! /3
carry1:
	push	bp		! the caller's carry, set
	mov	bp,sp
	or	byte 6[bp],#1
	pop	bp
	iret
carry0:
	push	bp		! the caller's carry, clear
	mov	bp,sp
	and	byte 6[bp],#$fe
	pop	bp
	iret
chain:				! to DOS's: its address pushed, and a far return
	cseg
	push	[old21+2]
	cseg
	push	[old21]
	retf

! Skips spaces at si and ends the word there with NUL; dx = the getword, al =
! the byte that ended it (space or CR), si just past it.
getword:
	lodsb
	cmp	al,#$20
	je	getword
	cmp	al,#13
	je	bad
	lea	dx,-1[si]
wordbyte:
	lodsb
	cmp	al,#$20
	je	wordend
	cmp	al,#13
	jne	wordbyte
wordend:
	mov	byte -1[si],#0
	ret

MAXENV	=	$9000		! more than DOS itself gives
GUARD	=	2048
PATTERN	=	$a55a

	.data
params:
envseg:	.word	0
	.word	tail
tailseg: .word	0
	.word	$5c
fcb1seg: .word	0
	.word	$6c
fcb2seg: .word	0

mode:	.byte	0		! one of modes, or M; 0 for none
modes:	.ascii	"FE23"

	.bss			! not cleared: each is set before use
old21	lcomm	4
prog	lcomm	2
savesp	lcomm	2
paras	lcomm	2
xseg	lcomm	2
guardseg	lcomm	2
tail	lcomm	130
