#| In the one-line format a report on the operands of .if, .rept and .error
#| gives the column of the token in the line as written.
=== file d.s
        .set CLOCK, 8
        .if CLOCK : 4
        .endif
        .rept  (2 + ) 
        .endr
        .error  "open
=== args --diagnostics=gnu -q d.s
=== status 4
=== stderr
d.s:2:19: error: syntax error: illegal operand field syntax: : [59]
d.s:4:21: error: syntax error: unexpected ')' [35]
d.s:4: error: illegal addressing mode [119]
d.s:4: note: .rept takes 'e'
d.s:6: error: illegal addressing mode [119]
d.s:6: note: .error takes 's'
=== no-cod
