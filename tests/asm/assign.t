#| Variables: assigned again and again (a .rept counts with one), used in a
#| macro, in .set (a constant takes the value of that line), in .if and in
#| instructions; defined() is 1 once a variable is assigned. Variables are
#| neither in the label listing nor in the code file; the constant is.
=== file a.s
        .assign I, 0
        .data
squares:
        .rept 5
        .byte I * I
        .assign I, I + 1
        .endr
        .set COUNT, I
        .assign I, 100
        .short I, COUNT
        .text
        .macro counted
        .assign N, N + 1
        move N, r1
        .endm
        .assign N, 0
        counted
        counted
        .if N == 2 && defined(N) && !defined(M)
        stop
        .endif
        .assign I, I - 1
        move I, r2
=== status 0
=== log-lines
T0000                .assign I, 0
D0000                .data
D0000        squares:
D0000                .rept 5
D0000                .byte I * I
D0000                .assign I, I + 1
D0000                .endr
D0000 --00  +        .byte I * I
D0000       +        .assign I, I + 1
D0000 01--  +        .byte I * I
D0002       +        .assign I, I + 1
D0002 --04  +        .byte I * I
D0002       +        .assign I, I + 1
D0002 09--  +        .byte I * I
D0004       +        .assign I, I + 1
D0004 --10  +        .byte I * I
D0004       +        .assign I, I + 1
D0004                .set COUNT, I
D0004                .assign I, 100
D0004 64--           .short I, COUNT
D0006 0500
D0008 --00
T0000                .text
T0000                .macro counted
T0000                .assign N, N + 1
T0000                move N, r1
T0000                .endm
T0000                .assign N, 0
T0000                counted
T0000       +        .assign N, N + 1
T0000 82016 +        move N, r1
T0001                counted
T0001       +        .assign N, N + 1
T0001 84016 +        move N, r1
T0002                .if N == 2 && defined(N) && !defined(M)
T0002 C0045          stop
T0003                .endif
T0003                .assign I, I - 1
T0003 C6826          move I, r2
 - label listing

  squares             D-0000


 - Assembler Statistics:
=== cod
T-00000000 16  16 20 08 00 16 40 08 00 45 00 0C 00 26 68 0C 00
D-00000000 09  00 01 04 09 10 64 00 05 00
S-00000000 D squares
S-00000005 C COUNT
