#| Include errors: a cycle of two files (162, naming the chain, the line
#| ignored); the seventeenth level of includes (161); a report in a file
#| included from a macro body names that file and its own line, with no
#| expansion context.
=== file e.s
        .include "a.inc"
        .macro m
        .include "bad.inc"
        .endm
        m
        .include "1.inc"
=== file a.inc
        stop
        .include "b.inc"
=== file b.inc
        .include "a.inc"
        rtsr
=== file bad.inc
        jump
        bogus
=== file 1.inc
        .include "2.inc"
=== file 2.inc
        .include "3.inc"
=== file 3.inc
        .include "4.inc"
=== file 4.inc
        .include "5.inc"
=== file 5.inc
        .include "6.inc"
=== file 6.inc
        .include "7.inc"
=== file 7.inc
        .include "8.inc"
=== file 8.inc
        .include "9.inc"
=== file 9.inc
        .include "10.inc"
=== file 10.inc
        .include "11.inc"
=== file 11.inc
        .include "12.inc"
=== file 12.inc
        .include "13.inc"
=== file 13.inc
        .include "14.inc"
=== file 14.inc
        .include "15.inc"
=== file 15.inc
        .include "16.inc"
=== file 16.inc
        .include "17.inc"
=== file 17.inc
        stop
=== status 3
=== log
#1 error(162) in line 1 of file: b.inc
  include cycle
  e.s -> a.inc -> b.inc -> a.inc

#2 error(61) in line 2 of file: bad.inc
  syntax error: undefined instruction mnemo
  bogus

#3 error(161) in line 1 of file: 16.inc
  include files nested more than 16 deep
  17.inc



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        0
=== no-cod
