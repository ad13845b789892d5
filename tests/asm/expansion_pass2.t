#| Errors of the second pass on lines of an expansion stand in the listing
#| right before the expanded line, with the invocation's line in the
#| headline and the macro (or repetition) and body line below.
=== file p.s
        .macro call target, n
        jpsr \target
        move \n, r1
        .endm
        call known, 1
        call nowhere, 300
        .irp v, 1, 1000
        move \v, r2
        .endr
known:
        rtsr
=== status 2
=== log

 - Assembler Listing

T0000                .macro call target, n
T0000                jpsr \target
T0000                move \n, r1
T0000                .endm
T0000                call known, 1
T0000 80019 +        jpsr known
T0001 82016 +        move 1, r1
T0002                call nowhere, 300
#1 error(113) in line 6 of file: p.s
  pass 2 undefined symbol
  nowhere
  from macro call, body line 1

T0002 80001 +        jpsr nowhere
T0003 D8216 +        move 300, r1
T0004                .irp v, 1, 1000
T0004                move \v, r2
T0004                .endr
T0004 82026 +        move 1, r2
#2 error(122) in line 7 of file: p.s
  10-bit signed constant C10S is out of range
  from the repetition of line 7, body line 1

T0005 D1E26 +        move 1000, r2
T0006        known:
T0006 C0025          rtsr



 - label listing

  known               T-0006


 - Assembler Statistics:

    text size [20-bit words]:       7
    data size [bytes]:              0
    symbols:                        1
=== no-cod
