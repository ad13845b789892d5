#| A statement after a global label's ":" is refused (140, with the rest of
#| the line as text) after the label's own reports: the label is still
#| defined, a redefinition still reports 109 first, and without the ":" the
#| report stays 75. A local label may share its line with a statement.
=== file label.s
loop:   subf 1, r2
        brnz loop
loop:	stop ; again
tail:	 	; only a comment
cr:
1:      stop
nocolon stop
=== status 4
=== log
#1 error(140) in line 1 of file: label.s
  statement after a label: put it on a line of its own
  subf 1, r2

#2 error(109) in line 3 of file: label.s
  redefinition of global label
  loop

#3 error(140) in line 3 of file: label.s
  statement after a label: put it on a line of its own
  stop ; again

#4 error(75) in line 7 of file: label.s
  syntax error: ':' expected at end of label
  stop



 - label listing

  loop                T-0000
  tail                T-0001
  cr                  T-0001
  L1I0000             T-0001
  nocolon             T-0002


 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        5
=== no-cod
