| Start of the test program: its own stack, main, then back to the
| monitor through its exit call (TRAP #15 with D0 = 0).
        .text
        .global _start
_start: move.l  #0xF0000,%sp
        jsr     main
        moveq   #0,%d0
        trap    #15
