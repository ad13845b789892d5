; disassembly of small.cod

        .text
        .org 0x0010
start:
        jump                            ; T0010 C0005
        addt r1, r2, r3                 ; T0011 1123A
        move 5, r3                      ; T0012 8A036
        ldbt (r9), r2                   ; T0013 00121
        brzr start                      ; T0014 FFCD9
        .org 0x0020
        bral start                      ; T0020 FF0F1

        .data
        .org 0x0100
        .byte 0x01, 0x02, 0x03          ; D0100
        .org 0x0108
        .byte 0x34, 0x12                ; D0108
