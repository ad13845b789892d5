#| An undefined symbol is 0 in pass 1 and reported in pass 2, before the
#| listing line of its source line; no code file is written.
=== file u.s
        bral nowhere
=== status 1
=== log

 - Assembler Listing

#1 error(113) in line 1 of file: u.s
  pass 2 undefined symbol
  nowhere

T0000 C0001          bral nowhere



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       1
    data size [bytes]:              0
    symbols:                        0
=== console-lines
  - pass 1
  - pass 2
#1 error(113) in line 1 of file: u.s
  pass 2 undefined symbol
  nowhere

  error(s):   1
=== no-cod
