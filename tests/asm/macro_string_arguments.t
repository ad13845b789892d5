#| A macro argument that is a string ends where the scanner ends the string:
#| a backslash right before the closing quote is a backslash, and the quote
#| closes the string, so "x\" is one argument and the 5 after its comma the
#| next. The code file equals that of the same lines written out by hand.
=== file m.s
        .macro pair text, count
        .data
        .ascii \text
        .byte \count
        .endm
        pair "x\", 5
        pair "a\n", 7
=== file written.s
        .data
        .ascii "x\"
        .byte 5
        .data
        .ascii "a\n"
        .byte 7
=== status 0
=== log

 - Assembler Listing

T0000                .macro pair text, count
T0000                .data
T0000                .ascii \text
T0000                .byte \count
T0000                .endm
T0000                pair "x\", 5
D0000       +        .data
D0000 5C78  +        .ascii "x\"
D0002 --05  +        .byte 5
D0002                pair "a\n", 7
D0002       +        .data
D0002 61--  +        .ascii "a\n"
D0004 --0A
D0004 07--  +        .byte 7



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              6
    symbols:                        0
=== cod
D-00000000 06  78 5C 05 61 0A 07
=== same-cod written.s
