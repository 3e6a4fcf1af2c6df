/* The board firmware occupies 0xC00000-0xC1FFFF. */
OUTPUT_ARCH(m68k)
ENTRY(_start)
SECTIONS
{
  . = 0xC00000;
  .vectors : { *(.vectors) }
  .text : { *(.text) }
  .rodata : { *(.rodata*) }
  /DISCARD/ : { *(.data) *(.bss) *(.comment) *(.note*) }
}
