#| Comparisons, logical operators, "." and defined(): in .if and .elif, in
#| .org, .rept, .set, instruction operands and data. defined() sees only
#| what stands above the line (LATER is defined at the end).
=== file x.s
        .set LEVEL, 3
        .if LEVEL > 2 && LEVEL <= 4
        move 1, r1
        .elif LEVEL == 2
        move 2, r1
        .endif
        .if !defined(DEBUG) || LEVEL != 3
        move 3, r1
        .endif
        .if defined(LATER)
        move 4, r1
        .endif
start:
        bral .
        .org . + 2
        .rept (LEVEL >= 3) * 2
        stop
        .endr
        move (. - start == 5) + 6, r2
        .data
        .byte 1 < 2, 2 < 1, -1 < 0, 0xFFFFFFFF > 0, !0, !5, 3 && 4 || 0
        .short .
        .set HERE, .
        .long HERE, 1 | 2 == 2
LATER:
=== status 0
=== log-lines
T0000                .set LEVEL, 3
T0000                .if LEVEL > 2 && LEVEL <= 4
T0000 82016          move 1, r1
T0001                .elif LEVEL == 2
T0001                move 2, r1
T0001                .endif
T0001                .if !defined(DEBUG) || LEVEL != 3
T0001 86016          move 3, r1
T0002                .endif
T0002                .if defined(LATER)
T0002                move 4, r1
T0002                .endif
T0002        start:
T0002 C0001          bral .
T0005                .org . + 2
T0005                .rept (LEVEL >= 3) * 2
T0005                stop
T0005                .endr
T0005 C0045 +        stop
T0006 C0045 +        stop
T0007 8E026          move (. - start == 5) + 6, r2
D0000                .data
D0000 0001           .byte 1 < 2, 2 < 1, -1 < 0, 0xFFFFFFFF > 0, !0, !5, 3 && 4 || 0
D0002 0001
D0004 0001
D0006 --01
D0006 07--           .short .
D0008 --00
D0008                .set HERE, .
D0008 09--           .long HERE, 1 | 2 == 2
D000A 0000
D000C 0100
D000E 0000
D0010 --00
D0010        LATER:
=== cod
T-00000000 12  16 20 08 00 16 60 08 00 01 00 0C 00
T-00000014 12  45 00 0C 00 45 00 0C 00 26 E0 08 00
D-00000000 16  01 00 01 00 01 00 01 07 00 09 00 00 00 01 00 00
D-00000010 01  00
S-00000003 C LEVEL
S-00000002 T start
S-00000009 C HERE
S-00000011 D LATER
