/*
 * A flat .COM image: loaded at offset 100h of its segment, the PSP below
 * it, the BSS and then the stack after it. The stack is the BSS's last
 * part, so that clearing the BSS leaves di at the stack's top. All of it
 * must lie in the one 64 KiB segment; __need is its size in paragraphs,
 * PSP included. Every input section is named here: what the start-up
 * cannot handle (.init_array) has nowhere to go.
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
	.bss (NOLOAD) : ALIGN(4) {
		__bss_start = .;
		*(.bss .bss.*) *(COMMON)
		. = ALIGN(4) + STACK;
		__stack_top = .;
	}
	__bss_words = (__stack_top - __bss_start) / 2;
	__need = (__stack_top + 15) / 16;
	/DISCARD/ : { *(.eh_frame*) *(.note*) *(.comment) }
}
ASSERT(__stack_top < 0x10000, "the program and its stack do not fit in 64 KiB")
