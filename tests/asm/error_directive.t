#| .error reports its text (160) where it is assembled, and not in a branch
#| not taken; in the one-line format a report from an expansion names the
#| invocation's line, without a column, and adds the expansion in
#| parentheses.
=== file e.s
        .set CLOCK, 8
        .if CLOCK - 8
        .error "CLOCK must be 8"
        .endif
        .ifndef BOARD
        .error "BOARD is not defined: assemble with -D BOARD=N"
        .endif
        .macro check n
        .if \n
        .error "check failed"
        .endif
        .endm
        check 0
        check 1
        .error 'x'
=== args --diagnostics=gnu e.s
=== status 3
=== stderr
e.s:6: error: error reported by .error: BOARD is not defined: assemble with -D BOARD=N [160]
e.s:14: error: error reported by .error: check failed [160]
e.s:10: note: in macro check, defined at e.s:8
e.s:14:9: note: expanded from e.s:14:9
e.s:15: error: illegal addressing mode [119]
e.s:15: note: .error takes 's'
=== log
#1 error(160) in line 6 of file: e.s
  error reported by .error
  BOARD is not defined: assemble with -D BOARD=N

#2 error(160) in line 14 of file: e.s
  error reported by .error
  check failed
  from macro check, body line 2

#3 error(119) in line 15 of file: e.s
  illegal addressing mode



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        1
=== no-cod
