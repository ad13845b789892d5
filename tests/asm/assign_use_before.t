#| A variable used above its first .assign where only pass 2 needs the
#| value (an instruction, data) is error 142 too, in pass 2: the variable
#| has no value there yet. Below the assignment the same use is fine.
=== file u.s
        move V, r1
        .assign V, 3
        move V, r1
        .data
        .byte V
=== status 1
=== console-lines
#1 error(142) in line 1 of file: u.s
  symbol used before its definition where its value is needed in pass 1
  V
=== no-cod
