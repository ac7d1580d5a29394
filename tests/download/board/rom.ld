/* A ROM-style layout: .data is stored behind the read-only sections (its
 * load address) but lives at 0x30000 (its run address). */
ENTRY(_start)
SECTIONS {
  . = 0x20000;
  .text : { *(.text*) }
  .rodata : { *(.rodata*) }
  .data 0x30000 : AT(LOADADDR(.rodata) + SIZEOF(.rodata)) { *(.data*) }
  .bss : { *(.bss*) *(COMMON) }
}
