| Sample program for the simulated TERNA board: greets through the monitor,
| adds up 1 to 10 in a subroutine, shows the sum in D2 and returns to the
| monitor. Built to sample.s19 (S-records, loaded at 0x4000) by the sim
| build; load and run it with srload, or step it with T, GN and BR.
|
| Monitor calls (TRAP #15): D0 = 0 back to the monitor, 1 write the
| character in D1, 2 write the NUL-terminated text at A0.

        .text
        .globl  start
start:
        lea     hello,%a0
        moveq   #2,%d0
        trap    #15             | "Hello ..."
        moveq   #10,%d1
        bsr.s   sum             | D2 = 1 + 2 + ... + D1
        move.l  %d2,result
        lea     done,%a0
        moveq   #2,%d0
        trap    #15
        moveq   #0,%d0
        trap    #15             | back to the monitor, registers shown
        bra.s   start           | GO again starts over

| D2 = sum of 1 to D1 (D1 > 0); D1 counts down to 0.
sum:
        moveq   #0,%d2
1:      add.l   %d1,%d2
        subq.l  #1,%d1
        bne.s   1b
        rts

hello:  .asciz  "Hello from the simulated TERNA board\r\n"
done:   .asciz  "Sum of 1 to 10 is in D2 (and at label result)\r\n"
        .even
result: .long   0
