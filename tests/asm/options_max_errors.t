#| --max-errors N: after N reports no further line is read; the summary says
#| the assembly stopped there, and the exit status is the error count.
=== file m.s
        mov r1
        mov r2
        mov r3
        mov r4
=== args --max-errors 2 m.s
=== status 2
=== console

                 Vorn Assembler
                    Rev. 0.9
      developed by the vornasm project
      maintained by the vornasm project
      no postal address

  - pass 1
#1 error(61) in line 1 of file: m.s
  syntax error: undefined instruction mnemo
  mov

#2 error(61) in line 2 of file: m.s
  syntax error: undefined instruction mnemo
  mov



  - stopped after 2 errors (--max-errors)

  error(s):   2

=== log
#1 error(61) in line 1 of file: m.s
  syntax error: undefined instruction mnemo
  mov

#2 error(61) in line 2 of file: m.s
  syntax error: undefined instruction mnemo
  mov



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        0
=== no-cod
