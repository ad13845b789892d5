; blink.s: toggles bit 0 of an output port held in data memory, waiting a
; while between two toggles.
        .set PORT, 0x10         ; data address of the port byte
        .set DELAY, 200         ; iterations of the delay loop

        .data
        .org PORT
port:
        .byte 0

        .text
reset:
        move 0, r1              ; r1 holds the port value
main:
        xorb 1, r1              ; toggle bit 0
        stbt r1, PORT           ; write it to the port
        move DELAY, r2
1:      subf 1, r2              ; count the delay down
        brnz 1b
        bral main
