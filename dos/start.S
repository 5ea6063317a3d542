/*
 * Start-up, checks and exit. DOS enters a .COM at 100h with cs = ds = es
 * = ss = the PSP; it leaves the upper half of esp, the BSS and the
 * direction flag as they happen to be, and SP need not lie inside the
 * block it gave us (DOSBox sets FFFEh whatever the block's size).
 *
 * Up to the checks' end this is 8086 code, so that an older CPU gets its
 * message instead of an invalid opcode. Until then the stack is the
 * PSP's command-tail area, which is ours whatever the block's size.
 *
 * The C++ side is built with -mregparm=3 and -fcall-used-e{bx,si,di}:
 * arguments come in eax, edx, ecx; only ebp and es (equal to ds) are kept
 * across calls, so the layer saves nothing else.
 *
 * SPDX-License-Identifier: ISC
 */
	.code16
	.section .text.start, "ax"
	.globl	_start
_start:
	movw	$0x100, %sp
	/*
	 * Set FLAGS bits 12-14 (and IF; DF clear): they read back set on a
	 * 386, clear on a 286 in real mode, and with bit 15 on an 8086/80186.
	 */
	movb	$0x72, %ah
	pushw	%ax
	popfw
	pushfw
	popw	%ax
	andb	$0xf0, %ah
	jle	old			/* all clear (ZF) or bit 15 (SF) */
	/* The block ends at the segment in PSP:02h; we need __need paragraphs. */
	movw	0x2, %ax
	movw	%cs, %bx
	subw	%bx, %ax
	cmpw	$__need, %ax
	jb	nomem

	movw	$__bss_start, %di	/* the stack is the BSS's end */
	movw	$__bss_words, %cx
	xorw	%ax, %ax
	rep stosw
	movzwl	%di, %esp
	pushw	%ax			/* main returns with retl: a 32-bit */
	call	main			/* return address, its high half 0 */
	/* The one way main fails for want of memory: a value too long. */
	cmpb	$2, %al
	je	nomem
	call	__flush
	movb	$0x4c, %ah
	int	$0x21

/* Refusals go to standard error, so that "DRVLINE > GO.BAT" shows them. */
old:	movw	$0x4c03, %si
	movw	$cpumsg, %dx
	movw	$memmsg - cpumsg, %cx
	jmp	1f
nomem:	movw	$0x4c02, %si
	movw	$memmsg, %dx
	movw	$memend - memmsg, %cx
1:	movw	$2, %bx
	movb	$0x40, %ah
	int	$0x21
	xchgw	%si, %ax
	int	$0x21

	.section .rodata
cpumsg:	.ascii	"DRVLINE needs an 80386 or later\r\n"
memmsg:	.ascii	"Not enough memory\r\n"
memend:

	.section .note.GNU-stack, "", @progbits
