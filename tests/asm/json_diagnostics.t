#| --diagnostics=json: one object per report on standard error, one per line,
#| fields in a fixed order; "end_column" where the span is known (the
#| operand of a range error, the token of an unknown name), "suggestions"
#| and "notes" always present. Every object of every case is also checked
#| against the schema by the runner; this case pins the exact text.
=== file j.s
        move 700, r1
        bral LOPP
        jump
LOOP:
=== args -q --diagnostics=json j.s
=== status 2
=== stderr
{"version":1,"severity":"error","number":122,"message":"value out of range","text":"700 is outside -512..511 for a 10-bit signed constant","file":"j.s","line":1,"column":14,"end_column":17,"notes":[],"suggestions":[]}
{"version":1,"severity":"error","number":113,"message":"pass 2 undefined symbol","text":"LOPP","file":"j.s","line":2,"column":14,"end_column":18,"notes":[],"suggestions":["LOOP"]}
=== console-lines
#1 error(122) in line 1 of file: j.s
  10-bit signed constant C10S is out of range

