/* The game program: code and data in the first MiB of the program ROM (0x000000), more data in
   the second MiB, seen through the bank window at 0x200000, and work RAM at 0x100000 (the stack
   at its top, below 0x10F300). */
OUTPUT_ARCH(m68k)
ENTRY(_start)
MEMORY
{
  rom   (rx) : ORIGIN = 0x000000, LENGTH = 0x100000
  bank  (r)  : ORIGIN = 0x200000, LENGTH = 0x100000
  ram   (rw) : ORIGIN = 0x100000, LENGTH = 0xE000
}
SECTIONS
{
  .vectors : { *(.vectors) } > rom
  .text : { *(.text .text.*) } > rom
  .rodata : { *(.rodata .rodata.*) . = ALIGN(4); } > rom
  .data : { __data_start = .; *(.data .data.*) . = ALIGN(4); __data_end = .; } > ram AT > rom
  __data_load = LOADADDR(.data);
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) . = ALIGN(4); __bss_end = .; } > ram
  .bank1 : AT(0x100000) { *(.bank1 .bank1.*) } > bank
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
