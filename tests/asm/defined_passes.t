#| defined(NAME) in data, whose values only pass 2 computes: the -D name is
#| defined from line 1, a constant, a label and a variable from their lines
#| on, though pass 2 knows all of them from the start; .ifdef agrees.
=== file dp.s
        .data
        .byte defined(X), defined(Y), defined(Z), defined(V)
        .set Y, 2
        .byte defined(X), defined(Y), defined(Z), defined(V)
Z:
        .assign V, 1
        .byte defined(X), defined(Y), defined(Z), defined(V)
        .if defined(X) && X == 7
        .byte 0xAA
        .endif
        .ifdef Z
        .byte defined(Z) == 1
        .endif
=== args -D X=7 dp.s
=== status 0
=== cod
D-00000000 14  01 00 00 00 01 01 00 00 01 01 01 01 AA 01
S-00000007 C X
S-00000002 C Y
S-00000008 D Z
