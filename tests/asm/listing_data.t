#| Data rows: each shows one 16-bit word, the byte at the even address on
#| the right, "--" for a byte that is not the line's; an empty string lists
#| like a directive; alignment pads with zeros; data directives in the text
#| section take one word, holding the first value only (warning 168 when
#| there are more); an instruction in the data section stores 2 bytes.
=== file d.s
        .data
        .org 2
        .long 1, 2
        .byte 0x41
        .byte 0x42
        .short 0x1234
        .byte 1, 2, 3
        .ascii ""
        .asciz "ab"
        .p2align 2
        .byte 9
        .p2align 3
        .byte 7
        .text
        .byte 1, 2
        .long 70000
        .ascii "xy"
        .ascii ""
        .data
        jump
=== status 0
=== log

 - Assembler Listing

D0000                .data
D0002                .org 2
D0002 0001           .long 1, 2
D0004 0000
D0006 0002
D0008 0000
D000A --41           .byte 0x41
D000A 42--           .byte 0x42
D000C 1234           .short 0x1234
D000E 0201           .byte 1, 2, 3
D0010 --03
D0010                .ascii ""
D0010 61--           .asciz "ab"
D0012 0062
D0014                .p2align 2
D0014 --09           .byte 9
D0014                .p2align 3
D0018 --07           .byte 7
T0000                .text
#1 warning(168) in line 15 of file: d.s
  data line in the text section stores only its first value

T0000 00001          .byte 1, 2
T0001 11170          .long 70000
#2 warning(168) in line 17 of file: d.s
  data line in the text section stores only its first value

T0002 00078          .ascii "xy"
T0003 00000          .ascii ""
D0018                .data
D0018 C0005          jump



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       4
    data size [bytes]:              25
    symbols:                        0
=== cod
T-00000000 16  01 00 00 00 70 11 01 00 78 00 00 00 00 00 00 00
D-00000002 16  01 00 00 00 02 00 00 00 41 42 34 12 01 02 03 61
D-00000012 09  62 00 09 00 00 00 07 05 00
