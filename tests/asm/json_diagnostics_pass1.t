#| --diagnostics=json for reports of the first pass: notes carry places of
#| their own, and texts with control characters stay one line (JSON
#| escapes).
=== file p.s
        .include "gone.inc"
        ldbt (r3), r1
        .error "tab	here"
=== args -q --diagnostics=json p.s
=== status 3
=== stderr
{"version":1,"severity":"error","number":105,"message":"can not open source-file","text":"gone.inc","file":"p.s","line":1,"notes":[{"message":"looked for as gone.inc only","file":"p.s","line":1}],"suggestions":[]}
{"version":1,"severity":"error","number":35,"message":"syntax error","text":"r3 is not an address register (r8..rf)","file":"p.s","line":2,"column":15,"end_column":17,"notes":[{"message":"ldbt takes 'e, Rg', '(An), Rg', '(An)+, Rg', '-(An), Rg', '(An)*, Rg', '(e, An), Rg', '(Rx, An), Rg', '(An)+, s' or '-(An), s'","file":"p.s","line":2,"column":15}],"suggestions":[]}
{"version":1,"severity":"error","number":160,"message":"error reported by .error","text":"tab\there","file":"p.s","line":3,"notes":[],"suggestions":[]}
