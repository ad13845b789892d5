#| Errors of .assign in pass 1: a use above the first assignment where pass 1
#| needs the value (142), a name that is also a label or a constant, either
#| way round (185), a name that is no identifier (33), a missing comma (119),
#| a value from further down (142), and more than one value (119).
=== file ae.s
        .set X, V
        .assign V, 1
        .assign L, 2
L:
        .assign 5, 1
        .assign A 1
        .assign B, LATER
        .assign V, V + 1
V:
        .set V, 3
        .set C, 1
        .assign C, 4
        .assign D, 1, 2
LATER:
=== status 9
=== console-lines
#1 error(142) in line 1 of file: ae.s
  V
#2 error(185) in line 4 of file: ae.s
  L
#3 error(33) in line 5 of file: ae.s
  5, 1
#4 error(119) in line 6 of file: ae.s
  1
#5 error(142) in line 7 of file: ae.s
  LATER
#6 error(185) in line 9 of file: ae.s
  V
#7 error(185) in line 10 of file: ae.s
  V
#8 error(185) in line 12 of file: ae.s
  C
#9 error(119) in line 13 of file: ae.s
=== no-cod
