#| Column-1 rules: a bare word is a label missing its colon, a digit must be
#| followed by ":", a statement after a label's ":" is refused (the label is
#| defined), "1:abc" is a local label and then a label line whose first token
#| is a number, a redefinition is refused. All in pass 1.
=== file lines.s
stop
1abc
.org 0x100
start: stop
1:abc
dup:
dup:
=== status 6
=== log
#1 error(75) in line 1 of file: lines.s
  syntax error: ':' expected at end of label
  

#2 error(76) in line 2 of file: lines.s
  syntax error: missing ':' or illegal 1st character of global label
  1abc

#3 error(33) in line 2 of file: lines.s
  syntax error: identifier expected
  1

#4 error(140) in line 4 of file: lines.s
  statement after a label: put it on a line of its own
  stop

#5 error(33) in line 5 of file: lines.s
  syntax error: identifier expected
  1

#6 error(109) in line 7 of file: lines.s
  redefinition of global label
  dup



 - label listing

  stop                T-0000
  start               T-0100
  L1I0000             T-0100
  dup                 T-0100


 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        4
=== no-cod
