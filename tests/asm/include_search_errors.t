#| A report in an included file names the path the include was found at; an
#| include found nowhere is 105 naming it as written. With --diagnostics=gnu
#| each report is also one line on standard error (the column where the
#| scanner knows the token).
=== file progs/main.s
        .include "bad.inc"
        .include "none.inc"
        stop
=== file progs/bad.inc
        bogus
=== args --diagnostics=gnu progs/main.s
=== status 2
=== stderr
progs/bad.inc:1:9: error: syntax error: undefined instruction mnemo: bogus [61]
progs/main.s:1: note: included from progs/main.s:1
progs/main.s:2: error: can not open source-file: none.inc [105]
progs/main.s:2: note: looked for as none.inc, progs/none.inc, in this order
=== log
#1 error(61) in line 1 of file: progs/bad.inc
  syntax error: undefined instruction mnemo
  bogus

#2 error(105) in line 2 of file: progs/main.s
  can not open source-file
  none.inc



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        0
=== no-output progs/main.cod
