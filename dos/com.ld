/*
 * A flat .COM image: loaded at offset 100h of its segment, the PSP below
 * it, the BSS and then the stack after it. All of it must lie in the one
 * 64 KiB segment; __need is its size in paragraphs, PSP included.
 *
 * SPDX-License-Identifier: ISC
 */
OUTPUT_FORMAT(binary)
ENTRY(_start)
STACK = 512;
SECTIONS
{
	. = 0x100;
	.text : { *(.text.start) *(.text .text.*) }
	.rodata : { *(.rodata .rodata.*) }
	.data : { *(.data .data.*) }
	__bss_start = .;
	.bss (NOLOAD) : { *(.bss .bss.*) *(COMMON) }
	__bss_end = .;
	__bss_words = (__bss_end - __bss_start + 1) / 2;
	__stack_top = ALIGN(__bss_end, 4) + STACK;
	__need = (__stack_top + 15) / 16;
	/DISCARD/ : { *(.eh_frame*) *(.note*) *(.comment) }
}
ASSERT(__stack_top < 0x10000, "the program and its stack do not fit in 64 KiB")
