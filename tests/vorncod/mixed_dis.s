; disassembly of mixed.cod

        .set LIMIT, 0x10

        .text
        .org 0x0000
entry:
        jpsr                            ; T0000 C0015
        .isa dsp
        macsd (r8, u1)*, r2, r5         ; T0001 C502F
        .long 0xC0055                   ; T0002 C0055 no instruction
wide:
        .long 0x12345678                ; T0003 12345678 wider than 20 bits
last:
        .isa base
        brnz wide                       ; T0004 FFFC9

        .data
        .org 0x0020
        .byte 0x41                      ; D0020
msg:
        .byte 0x42, 0x00, 0x07          ; D0021
        .org 0x0030
end:
