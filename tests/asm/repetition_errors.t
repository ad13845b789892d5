#| Repetition errors: .endr alone (155), a count out of range (159) or
#| using a symbol defined further down (142): the body is collected and not
#| assembled; an .irp without a parameter name (33); a repetition left open
#| at the end of a macro body and of the file (158); a macro defined inside
#| a repetition (146, once, however many rounds).
=== file r.s
        .endr
        .rept 65536
        stop
        .endr
        .rept -1
        stop
        .endr
        .rept LATER
        stop
        .endr
        .irp 5, r1
        .endr
        .rept 3
        .macro inside
        .endm
        .endr
        .macro m
        .rept 2
        .endm
        m
LATER:
        .rept 1
        stop
=== status 8
=== log
#1 error(155) in line 1 of file: r.s
  .endr without .rept or .irp

#2 error(159) in line 2 of file: r.s
  repetition count out of range (0..65535)

#3 error(159) in line 5 of file: r.s
  repetition count out of range (0..65535)

#4 error(142) in line 8 of file: r.s
  symbol used before its definition where its value is needed in pass 1
  LATER

#5 error(33) in line 11 of file: r.s
  syntax error: identifier expected
  5, r1

#6 error(146) in line 14 of file: r.s
  macro definition inside a macro body or a repetition

#7 error(158) in line 20 of file: r.s
  repetition not closed
  started in body line 1
  from macro m, body line 1

#8 error(158) in line 24 of file: r.s
  repetition not closed
  started in line 22



 - label listing

  LATER               T-0000


 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        1
=== no-cod
