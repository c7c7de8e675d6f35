/* amiga.ld - lays a program out as one code, one data and one BSS section, each becoming a
 * hunk; the startup code's section comes first so that the code hunk starts with the entry. */
ENTRY(_start)
SECTIONS
{
  .text 0 : { KEEP(*(.text.entry)) *(.text .text.*) }
  .data : { *(.data .data.* .rodata .rodata.*) }
  .bss : { *(.bss .bss.* COMMON) }
  /DISCARD/ : { *(.comment) *(.note.*) *(.eh_frame) }
}
