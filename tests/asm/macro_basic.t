#| Macros: parameters with and without defaults, empty and missing
#| arguments, arguments holding commas inside parentheses, strings and
#| character constants, \@ labels, an invocation inside a body, .exitm, and
#| the names of the macro directives in any letter case. The listing shows
#| the invocation like a comment line, then every line of the expansion
#| marked "+" in column 13. The code file equals that of the same program
#| written out by hand.
=== file m.s
        .MACRO count_down reg, from=10
        move \from, \reg
loop\@:
        subf 1, \reg
        brnz loop\@
        .endm
        .macro pair first, second
        count_down \first
        count_down \second, 3
        .Endm
        .macro words a, b, c, from
        ldsh \from, r6
        .data
        .short \a
        .byte \b
        .ascii \c
        .text
        .endm
        .macro early
        stop
        .exitm
        jump
        .endm
        count_down r1
        count_down r2, 5
        count_down r3,
        pair r4, r5
        words (1 + 2) * 3, ',', "a, b", (r3, r9)
        early
        rtsr
=== file written.s
        move 10, r1
loop0:
        subf 1, r1
        brnz loop0
        move 5, r2
loop1:
        subf 1, r2
        brnz loop1
        move 10, r3
loop2:
        subf 1, r3
        brnz loop2
        move 10, r4
loop4:
        subf 1, r4
        brnz loop4
        move 3, r5
loop5:
        subf 1, r5
        brnz loop5
        ldsh (r3, r9), r6
        .data
        .short (1 + 2) * 3
        .byte ','
        .ascii "a, b"
        .text
        stop
        rtsr
=== status 0
=== log

 - Assembler Listing

T0000                .MACRO count_down reg, from=10
T0000                move \from, \reg
T0000        loop\@:
T0000                subf 1, \reg
T0000                brnz loop\@
T0000                .endm
T0000                .macro pair first, second
T0000                count_down \first
T0000                count_down \second, 3
T0000                .Endm
T0000                .macro words a, b, c, from
T0000                ldsh \from, r6
T0000                .data
T0000                .short \a
T0000                .byte \b
T0000                .ascii \c
T0000                .text
T0000                .endm
T0000                .macro early
T0000                stop
T0000                .exitm
T0000                jump
T0000                .endm
T0000                count_down r1
T0000 94016 +        move 10, r1
T0001       +loop0:
T0001 82012 +        subf 1, r1
T0002 FFFC9 +        brnz loop0
T0003                count_down r2, 5
T0003 8A026 +        move 5, r2
T0004       +loop1:
T0004 82022 +        subf 1, r2
T0005 FFFC9 +        brnz loop1
T0006                count_down r3,
T0006 94036 +        move 10, r3
T0007       +loop2:
T0007 82032 +        subf 1, r3
T0008 FFFC9 +        brnz loop2
T0009                pair r4, r5
T0009       +        count_down r4
T0009 94046 +        move 10, r4
T000A       +loop4:
T000A 82042 +        subf 1, r4
T000B FFFC9 +        brnz loop4
T000C       +        count_down r5, 3
T000C 86056 +        move 3, r5
T000D       +loop5:
T000D 82052 +        subf 1, r5
T000E FFFC9 +        brnz loop5
T000F                words (1 + 2) * 3, ',', "a, b", (r3, r9)
T000F 83164 +        ldsh (r3, r9), r6
D0000       +        .data
D0000 0009  +        .short (1 + 2) * 3
D0002 --2C  +        .byte ','
D0002 61--  +        .ascii "a, b"
D0004 202C
D0006 --62
T0010       +        .text
T0010                early
T0010 C0045 +        stop
T0011       +        .exitm
T0011 C0025          rtsr



 - label listing

  loop0               T-0001
  loop1               T-0004
  loop2               T-0007
  loop4               T-000a
  loop5               T-000d


 - Assembler Statistics:

    text size [20-bit words]:       18
    data size [bytes]:              7
    symbols:                        5
=== cod
T-00000000 16  16 40 09 00 12 20 08 00 C9 FF 0F 00 26 A0 08 00
T-00000010 16  22 20 08 00 C9 FF 0F 00 36 40 09 00 32 20 08 00
T-00000020 16  C9 FF 0F 00 46 40 09 00 42 20 08 00 C9 FF 0F 00
T-00000030 16  56 60 08 00 52 20 08 00 C9 FF 0F 00 64 31 08 00
T-00000040 08  45 00 0C 00 25 00 0C 00
D-00000000 07  09 00 2C 61 2C 20 62
S-00000001 T loop0
S-00000004 T loop1
S-00000007 T loop2
S-0000000a T loop4
S-0000000d T loop5
=== same-cod written.s
