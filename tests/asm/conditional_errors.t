#| Conditional errors: .elif, .else and .endif without their .if (151), also
#| when the .if is in another file or body; a second .else and an .elif
#| after .else (152); a group left open at the end of an include, of a macro
#| body and of the main source (153, naming the .if's line); an .if whose
#| expression uses a symbol defined further down (142) counts as false.
=== file c.s
        .endif
        .else
        .elif 1
        .if 1
        .else
        .else
        .elif 1
        .endif
        .include "open.inc"
        .endif
        .macro m
        .if 1
        .endm
        m
        .if later
        stop
        .else
        move 1, r1
        .endif
later:
        .if 1
        stop
=== file open.inc
        .if 0
=== status 10
=== log
#1 error(151) in line 1 of file: c.s
  conditional directive without its .if

#2 error(151) in line 2 of file: c.s
  conditional directive without its .if

#3 error(151) in line 3 of file: c.s
  conditional directive without its .if

#4 error(152) in line 6 of file: c.s
  .else or .elif after the .else of its group

#5 error(152) in line 7 of file: c.s
  .else or .elif after the .else of its group

#6 error(153) in line 2 of file: open.inc
  conditional group not closed
  .if of line 1

#7 error(151) in line 10 of file: c.s
  conditional directive without its .if

#8 error(153) in line 14 of file: c.s
  conditional group not closed
  .if of body line 1
  from macro m, body line 1

#9 error(142) in line 15 of file: c.s
  symbol used before its definition where its value is needed in pass 1
  later

#10 error(153) in line 23 of file: c.s
  conditional group not closed
  .if of line 21



 - label listing

  later               T-0001


 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        1
=== no-cod
