; Two text regions and two data regions: the program behind small.cod, the
; input of the image tests. The words, worked out from the instruction
; layouts, are in the comments.
        .org 0x10
start:
        jump                    ; C0005
        addt r1, r2, r3         ; 1123A
        move 5, r3              ; 8A036
        ldbt (r9), r2           ; 00121
        brzr start              ; offset -4, backward: C0059 | 3FC00 | 80 = FFCD9
        .org 0x20
        bral start              ; offset -0x10 (14 bits 3FF0): C0001 | 3F000 | F0 = FF0F1
        .data
        .org 0x100
        .byte 1, 2, 3
        .org 0x108
        .short 0x1234
