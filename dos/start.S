/*
 * Start-up and exit. DOS enters a .COM at 100h with cs = ds = es = ss
 * = the PSP; it leaves the upper half of esp, the BSS and the direction
 * flag as they happen to be.
 *
 * The C++ side is built with -mregparm=3: arguments come in eax, edx,
 * ecx; ebx, esi, edi, ebp and es (equal to ds) are kept across calls.
 */
	.code16
	.section .text.start, "ax"
	.globl	_start
_start:
	cld
	movzwl	%sp, %esp
	andl	$-4, %esp
	movw	$__bss_start, %di
	movw	$__bss_end, %cx
	subw	%di, %cx
	xorb	%al, %al
	rep stosb
	calll	main
	/* fall through */

/* void exit(int status): flush, and end with status 1 if output was lost */
	.globl	exit
exit:
	movw	%ax, %bx
	calll	fflush
	testw	%ax, %ax
	jz	1f
	movb	$1, %bl
1:	movb	%bl, %al
	movb	$0x4c, %ah
	int	$0x21

	.section .note.GNU-stack, "", @progbits
