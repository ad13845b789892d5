#| Errors in an include file name it and count its own lines; the main
#| source's numbering goes on after it; files that cannot be opened (105),
#| also from inside an include, and a non-string operand (119) are refused.
=== file s.s
        stop
        .include "inc.s"
        jump
        bogus1
        .include "missing.s"
        .include 5
=== file inc.s
        nop1
        .include "other.s"
=== status 5
=== log
#1 error(61) in line 1 of file: inc.s
  syntax error: undefined instruction mnemo
  nop1

#2 error(105) in line 2 of file: inc.s
  can not open source-file
  other.s

#3 error(61) in line 4 of file: s.s
  syntax error: undefined instruction mnemo
  bogus1

#4 error(105) in line 5 of file: s.s
  can not open source-file
  missing.s

#5 error(119) in line 6 of file: s.s
  illegal addressing mode



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        0
=== no-cod
