#| Conditional groups: the first true branch of .if/.elif/.else is
#| assembled; the lines of the others are listed like comments and not
#| checked (the bogus lines below give no report), only their nesting is
#| followed. .ifdef and .ifndef see labels, .set constants and -D names
#| defined above the line; a label defined further down counts as not
#| defined in both passes. Groups nest, also inside macros, where .if and
#| .exitm end a recursion.
=== file c.s
        .set MODE, 2
early:
        .if MODE - 2
        bogus line one
        .elif MODE
        move 2, r2
        .if 0
        bogus
        .else
        move 3, r3
        .endif
        .else
        bogus
        .endif
        .if 0
        .if 1
        bogus
        .else
        bogus
        .endif
        .elif 1
        move 4, r4
        .endif
        .ifdef early
        move 5, r5
        .endif
        .ifdef late
        bogus
        .endif
        .ifndef late
        move 6, r6
        .endif
        .ifdef DEBUG
        move 7, r7
        .endif
        .ifdef MODE
        .ifndef DEBUG
        bogus
        .else
        move 8, r8
        .endif
        .endif
        .macro down n
        .if \n
        move \n, r1
        down \n - 1
        .exitm
        .endif
        stop
        .endm
        down 3
late:
        rtsr
=== args -D DEBUG c.s
=== status 0
=== log

 - Assembler Listing

T0000                .set MODE, 2
T0000        early:
T0000                .if MODE - 2
T0000                bogus line one
T0000                .elif MODE
T0000 84026          move 2, r2
T0001                .if 0
T0001                bogus
T0001                .else
T0001 86036          move 3, r3
T0002                .endif
T0002                .else
T0002                bogus
T0002                .endif
T0002                .if 0
T0002                .if 1
T0002                bogus
T0002                .else
T0002                bogus
T0002                .endif
T0002                .elif 1
T0002 88046          move 4, r4
T0003                .endif
T0003                .ifdef early
T0003 8A056          move 5, r5
T0004                .endif
T0004                .ifdef late
T0004                bogus
T0004                .endif
T0004                .ifndef late
T0004 8C066          move 6, r6
T0005                .endif
T0005                .ifdef DEBUG
T0005 8E076          move 7, r7
T0006                .endif
T0006                .ifdef MODE
T0006                .ifndef DEBUG
T0006                bogus
T0006                .else
T0006 90086          move 8, r8
T0007                .endif
T0007                .endif
T0007                .macro down n
T0007                .if \n
T0007                move \n, r1
T0007                down \n - 1
T0007                .exitm
T0007                .endif
T0007                stop
T0007                .endm
T0007                down 3
T0007       +        .if 3
T0007 86016 +        move 3, r1
T0008       +        down 3 - 1
T0008       +        .if 3 - 1
T0008 84016 +        move 3 - 1, r1
T0009       +        down 3 - 1 - 1
T0009       +        .if 3 - 1 - 1
T0009 82016 +        move 3 - 1 - 1, r1
T000A       +        down 3 - 1 - 1 - 1
T000A       +        .if 3 - 1 - 1 - 1
T000A       +        move 3 - 1 - 1 - 1, r1
T000A       +        down 3 - 1 - 1 - 1 - 1
T000A       +        .exitm
T000A       +        .endif
T000A C0045 +        stop
T000B       +        .exitm
T000B       +        .exitm
T000B       +        .exitm
T000B        late:
T000B C0025          rtsr



 - label listing

  early               T-0000
  late                T-000b


 - Assembler Statistics:

    text size [20-bit words]:       12
    data size [bytes]:              0
    symbols:                        4
=== cod
T-00000000 16  26 40 08 00 36 60 08 00 46 80 08 00 56 A0 08 00
T-00000010 16  66 C0 08 00 76 E0 08 00 86 00 09 00 16 60 08 00
T-00000020 16  16 40 08 00 16 20 08 00 45 00 0C 00 25 00 0C 00
S-00000001 C DEBUG
S-00000002 C MODE
S-00000000 T early
S-0000000b T late
