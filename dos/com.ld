/* A flat .COM image: loaded at offset 100h of its segment, BSS after it. */
OUTPUT_FORMAT(binary)
ENTRY(_start)
SECTIONS
{
	. = 0x100;
	.text : { *(.text.start) *(.text .text.*) }
	.rodata : { *(.rodata .rodata.*) }
	.data : { *(.data .data.*) }
	__bss_start = .;
	.bss (NOLOAD) : { *(.bss .bss.*) *(COMMON) }
	__bss_end = .;
	/DISCARD/ : { *(.eh_frame*) *(.note*) *(.comment) }
}
