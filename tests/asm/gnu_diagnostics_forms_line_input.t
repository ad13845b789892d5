#| The directives the line input carries out itself (.endm and .endr that
#| close a body, .exitm, .error, and .if and .rept whose operand is no
#| expression) get the note of the forms they take with error 119 too, as
#| every other directive does.
=== file h.s
        .macro m
        stop
        .endm x
        .rept 1
        stop
        .endr 5
        .exitm 1
        .error 5
        .if 1, 2
        .endif
        .rept (3 +)
        .endr
=== args -q --diagnostics=gnu h.s
=== status 8
=== stderr
h.s:3: error: illegal addressing mode: x [119]
h.s:3: note: .endm takes '(no operands)'
h.s:6: error: illegal addressing mode: 5 [119]
h.s:6: note: .endr takes '(no operands)'
h.s:7: error: illegal addressing mode: 1 [119]
h.s:7: note: .exitm takes '(no operands)'
h.s:7: error: .exitm outside a macro [156]
h.s:8: error: illegal addressing mode [119]
h.s:8: note: .error takes 's'
h.s:9: error: illegal addressing mode [119]
h.s:9: note: .if takes 'e'
h.s:11:19: error: syntax error: unexpected ')' [35]
h.s:11: error: illegal addressing mode [119]
h.s:11: note: .rept takes 'e'
