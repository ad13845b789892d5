#| Nesting of every kind: a macro defined differently in the branches of a
#| conditional group; an invocation in a branch not taken (not expanded); a
#| repetition inside a branch taken and one inside a branch not taken; .irp
#| items made of a macro's parameters; .exitm inside a repetition inside a
#| macro, which ends the repetition too; conditionals inside repetitions
#| inside macros. The code file equals the program written out by hand.
=== file n.s
        .ifdef FAST
        .macro delay
        .endm
        .else
        .macro delay
        move 1, r7
        .endm
        .endif
        delay
        .if 0
        delay
        .rept 3
        stop
        .endr
        .else
        .rept 2
        delay
        .endr
        .endif
        .macro pair a, b
        .irp r, \a, \b
        move 2, \r
        .endr
        .endm
        pair r1, r2
        .macro upto n
        .rept 5
        .if \n
        move \n, r3
        .else
        .exitm
        .endif
        .endr
        .endm
        upto 4
        upto 0
        rtsr
=== file written.s
        move 1, r7
        move 1, r7
        move 1, r7
        move 2, r1
        move 2, r2
        move 4, r3
        move 4, r3
        move 4, r3
        move 4, r3
        move 4, r3
        rtsr
=== status 0
=== log

 - Assembler Listing

T0000                .ifdef FAST
T0000                .macro delay
T0000                .endm
T0000                .else
T0000                .macro delay
T0000                move 1, r7
T0000                .endm
T0000                .endif
T0000                delay
T0000 82076 +        move 1, r7
T0001                .if 0
T0001                delay
T0001                .rept 3
T0001                stop
T0001                .endr
T0001                .else
T0001                .rept 2
T0001                delay
T0001                .endr
T0001       +        delay
T0001 82076 +        move 1, r7
T0002       +        delay
T0002 82076 +        move 1, r7
T0003                .endif
T0003                .macro pair a, b
T0003                .irp r, \a, \b
T0003                move 2, \r
T0003                .endr
T0003                .endm
T0003                pair r1, r2
T0003       +        .irp r, r1, r2
T0003       +        move 2, \r
T0003       +        .endr
T0003 84016 +        move 2, r1
T0004 84026 +        move 2, r2
T0005                .macro upto n
T0005                .rept 5
T0005                .if \n
T0005                move \n, r3
T0005                .else
T0005                .exitm
T0005                .endif
T0005                .endr
T0005                .endm
T0005                upto 4
T0005       +        .rept 5
T0005       +        .if 4
T0005       +        move 4, r3
T0005       +        .else
T0005       +        .exitm
T0005       +        .endif
T0005       +        .endr
T0005       +        .if 4
T0005 88036 +        move 4, r3
T0006       +        .else
T0006       +        .exitm
T0006       +        .endif
T0006       +        .if 4
T0006 88036 +        move 4, r3
T0007       +        .else
T0007       +        .exitm
T0007       +        .endif
T0007       +        .if 4
T0007 88036 +        move 4, r3
T0008       +        .else
T0008       +        .exitm
T0008       +        .endif
T0008       +        .if 4
T0008 88036 +        move 4, r3
T0009       +        .else
T0009       +        .exitm
T0009       +        .endif
T0009       +        .if 4
T0009 88036 +        move 4, r3
T000A       +        .else
T000A       +        .exitm
T000A       +        .endif
T000A                upto 0
T000A       +        .rept 5
T000A       +        .if 0
T000A       +        move 0, r3
T000A       +        .else
T000A       +        .exitm
T000A       +        .endif
T000A       +        .endr
T000A       +        .if 0
T000A       +        move 0, r3
T000A       +        .else
T000A       +        .exitm
T000A C0025          rtsr



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       11
    data size [bytes]:              0
    symbols:                        0
=== cod
T-00000000 16  76 20 08 00 76 20 08 00 76 20 08 00 16 40 08 00
T-00000010 16  26 40 08 00 36 80 08 00 36 80 08 00 36 80 08 00
T-00000020 12  36 80 08 00 36 80 08 00 25 00 0C 00
=== same-cod written.s
