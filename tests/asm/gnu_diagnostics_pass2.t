#| --diagnostics=gnu for reports of pass 2: an undefined symbol at its column,
#| a division by zero without one.
=== file p2.s
        bral nowhere
        .data
        .byte 1 / 0
=== args --diagnostics=gnu p2.s
=== status 2
=== stderr
p2.s:1:14: error: pass 2 undefined symbol: nowhere [113]
p2.s:3: error: division by zero [135]
=== no-cod
