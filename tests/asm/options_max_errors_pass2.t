#| --max-errors in pass 2: the listing ends with the line of the last report.
=== file m2.s
        jpsr a
        jpsr b
        jpsr c
        stop
=== args -q --max-errors=2 m2.s
=== status 2
=== console
#1 error(113) in line 1 of file: m2.s
  pass 2 undefined symbol
  a

#2 error(113) in line 2 of file: m2.s
  pass 2 undefined symbol
  b



  - stopped after 2 errors (--max-errors)

  error(s):   2

=== log

 - Assembler Listing

#1 error(113) in line 1 of file: m2.s
  pass 2 undefined symbol
  a

T0000 80001          jpsr a
#2 error(113) in line 2 of file: m2.s
  pass 2 undefined symbol
  b

T0001 80001          jpsr b



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       2
    data size [bytes]:              0
    symbols:                        0
=== no-cod
