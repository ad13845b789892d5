#| Data directives in the data section: values low byte first, strings up to
#| their end, .asciz adds the zero; alignment from 0x103 to 4 pads one zero.
=== file d.s
        .data
        .short 0x1234
        .short -1
        .byte 0x41
        .byte 0x41
        .long -2
        .long 70000
        .byte 0x1FF
        .byte 1, 2, 3
        .ascii "ab"
        .asciz "ab"
        .asciz ""
        .org 0x103
        .p2align 2
        .byte 9
=== status 0
=== log-lines
D0000                .data
D0000 1234           .short 0x1234
D0002 FFFF           .short -1
D0004 --41           .byte 0x41
D0004 41--           .byte 0x41
D0006 FFFE           .long -2
D0008 FFFF
D000A 1170           .long 70000
D000C 0001
D000E --FF           .byte 0x1FF
D000E 01--           .byte 1, 2, 3
D0010 0302
D0012 6261           .ascii "ab"
D0014 6261           .asciz "ab"
D0016 --00
D0016 00--           .asciz ""
D0102                .org 0x103
D0102                .p2align 2
D0104 --09           .byte 9
=== console-lines
    data size [bytes]:            26
=== cod
D-00000000 16  34 12 FF FF 41 41 FE FF FF FF 70 11 01 00 FF 01
D-00000010 08  02 03 61 62 61 62 00 00
D-00000103 02  00 09
