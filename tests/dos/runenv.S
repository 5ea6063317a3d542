/*
 * RUNENV [/F|/E|/2|/3] ENV.TXT PROG.COM [ARGS]: runs PROG.COM with ARGS in
 * the environment that ENV.TXT holds: its NAME=VALUE strings, each ended
 * by a NUL. A batch file's SET cannot make such environments: values may
 * be empty or longer than 32 KiB, names need not be upper case, and any
 * byte but NUL may stand in them. Exits with the program's own exit code,
 * or 255 when it could not run it.
 *
 * The switch makes standard output (handle 1) answer as some DOS would:
 *   /F  a file on a full disk: a write writes nothing and says so only
 *       through the count
 *   /E  a disk error found after the write: writes go through, but a
 *       commit (68h) or a close (3Eh) answers CF=1 AX=6, as FreeDOS and
 *       MS-DOS 4 do
 *   /2  DOS 2, which has no commit: 68h answers AL=0, the carry unchanged
 *   /3  a DOS that calls 68h no such function: CF=1 AX=1
 *
 * SPDX-License-Identifier: ISC
 */
	.code16
	.section .text.start, "ax"
	.globl	_start
_start:
	cld
	movw	$0x4a00, %ax		/* keep 64 KiB, free the rest for PROG */
	movw	$0x1000, %bx
	int	$0x21
	jc	fail
	movw	$0x4800, %ax		/* the environment block */
	movw	$MAXENV / 16, %bx
	int	$0x21
	jc	fail
	movw	%ax, envseg

	movw	$0x81, %si		/* [/X] ENV.TXT */
	call	word
	movw	%dx, %bx
	cmpb	$'/', (%bx)
	jne	1f
	cmpb	$0, 2(%bx)
	jne	fail
	movb	1(%bx), %al
	movb	%al, mode
	movw	$modes, %di
	movw	$4, %cx
	repne scasb
	jne	fail
	call	word
	movw	%dx, %bx
1:
	call	word			/* PROG.COM */
	movw	%dx, prog
	movw	$tail + 1, %di		/* the rest, as PROG's command tail */
	cmpb	$'\r', %al
	je	2f
	movb	$' ', %al
1:	stosb
	lodsb
	cmpb	$'\r', %al
	jne	1b
2:	movw	%di, %cx
	subw	$tail + 1, %cx
	movb	%cl, tail
	movb	$'\r', (%di)

	movw	$0x3d00, %ax		/* read the environment */
	movw	%bx, %dx
	int	$0x21
	jc	fail
	movw	%ax, %bx
	pushw	%ds
	movw	envseg, %ds
	movw	$0x3f00, %ax
	movw	$MAXENV - 2 + 1, %cx
	xorw	%dx, %dx
	int	$0x21
	popw	%ds
	jc	fail
	cmpw	$MAXENV - 2, %ax
	ja	fail
	movw	envseg, %es
	movw	%ax, %di
	xorw	%ax, %ax
	stosw				/* end the block */
	movw	$0x3e00, %ax
	int	$0x21
	pushw	%ds
	popw	%es

	cmpb	$0, mode
	je	1f
	movw	$0x3521, %ax		/* hook INT 21h */
	int	$0x21
	movw	%bx, old21
	movw	%es, old21 + 2
	pushw	%ds
	popw	%es
	movw	$0x2521, %ax
	movw	$hook, %dx
	int	$0x21

1:	movw	%cs, %ax		/* run PROG */
	movw	%ax, tailseg
	movw	%ax, fcb1seg
	movw	%ax, fcb2seg
	movw	%sp, savesp
	movw	$0x4b00, %ax
	movw	prog, %dx
	movw	$params, %bx
	int	$0x21
	movw	%cs, %bx
	movw	%bx, %ds
	movw	%bx, %es
	cli
	movw	%bx, %ss
	movw	savesp, %sp
	sti
	pushf
	cmpb	$0, mode
	je	1f
	pushw	%ds
	movw	$0x2521, %ax
	ldsw	old21, %dx
	int	$0x21
	popw	%ds
1:	popf
	jc	fail
	movb	$0x4d, %ah		/* its exit code */
	int	$0x21
	movb	$0x4c, %ah
	int	$0x21
fail:
	movw	$0x4cff, %ax
	int	$0x21

/* Handle 1 as the mode has it; everything else goes to DOS. */
hook:
	cmpw	$1, %bx
	jne	chain
	cmpb	$'F', %cs:mode
	jne	1f
	cmpb	$0x40, %ah		/* /F: the write does nothing */
	jne	chain
	xorw	%ax, %ax
	jmp	clc
1:	cmpb	$0x68, %ah
	je	commit
	cmpb	$0x3e, %ah		/* /E: a close finds the error too */
	jne	chain
	cmpb	$'E', %cs:mode
	jne	chain
commit:
	cmpb	$'2', %cs:mode
	jne	2f
	movb	$0, %al			/* /2: AH and the carry as they came */
	iret
2:	movw	$6, %ax			/* /E */
	cmpb	$'E', %cs:mode
	je	stc
	movb	$1, %al			/* /3 */
stc:	pushw	%bp			/* the caller's carry, set */
	movw	%sp, %bp
	orb	$1, 6(%bp)
	popw	%bp
	iret
clc:	pushw	%bp			/* the caller's carry, clear */
	movw	%sp, %bp
	andb	$0xfe, 6(%bp)
	popw	%bp
	iret
chain:	ljmp	*%cs:old21

/* Skip spaces at si, end the word there with NUL; dx = the word, al = the
   byte that ended it (space or CR), si just past it. */
word:
	lodsb
	cmpb	$' ', %al
	je	word
	cmpb	$'\r', %al
	je	fail
	leaw	-1(%si), %dx
1:	lodsb
	cmpb	$' ', %al
	je	2f
	cmpb	$'\r', %al
	jne	1b
2:	movb	$0, -1(%si)
	ret

	.set	MAXENV, 0x9000		/* more than DOS itself gives */
params:
envseg:	.word	0
	.word	tail
tailseg: .word	0
	.word	0x5c
fcb1seg: .word	0
	.word	0x6c
fcb2seg: .word	0

mode:	.byte	0			/* one of modes; 0 for none */
modes:	.ascii	"FE23"

	.bss				/* not cleared: each is set before use */
old21:	.skip	4
prog:	.skip	2
savesp:	.skip	2
tail:	.skip	130

	.section .note.GNU-stack, "", @progbits
