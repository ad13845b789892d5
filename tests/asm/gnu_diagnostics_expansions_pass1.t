#| First-pass reports about expanded and included lines in the gnu channel:
#| the details of the line (suggestions, forms, a register of the wrong
#| kind; no columns, which would be those of the expanded text) and then
#| the notes of every level, a file included by an included file naming
#| both includes.
=== file main.s
        .include "lib/outer.inc"
        .macro put n
        mov \n, r1
        ldbt (r3), \n
        .endm
        put r2
        .rept 1
        stop r1
        .endr
=== file lib/outer.inc
        nop
        .include "inner.inc"
=== file lib/inner.inc
        .byt 1
        .include "gone.inc"
=== args -q --diagnostics=gnu main.s
=== status 6
=== stderr
lib/outer.inc:1:9: error: syntax error: undefined instruction mnemo: nop [61]
main.s:1: note: included from main.s:1
lib/inner.inc:1:10: error: syntax error: undefined assembler directive: byt [74]
lib/outer.inc:2: note: included from lib/outer.inc:2
main.s:1: note: included from main.s:1
lib/inner.inc:1:10: note: did you mean .byte?
lib/inner.inc:2: error: can not open source-file: gone.inc [105]
lib/inner.inc:2: note: looked for as gone.inc, lib/gone.inc, in this order
lib/outer.inc:2: note: included from lib/outer.inc:2
main.s:1: note: included from main.s:1
main.s:6: error: syntax error: undefined instruction mnemo: mov [61]
lib/inner.inc:2: note: perhaps a macro of gone.inc, which could not be opened here
main.s:3: note: in macro put, defined at main.s:2
main.s:6:9: note: expanded from main.s:6:9
main.s:6: note: did you mean move?
main.s:6: error: syntax error: r3 is not an address register (r8..rf) [35]
main.s:6: note: ldbt takes 'e, Rg', '(An), Rg', '(An)+, Rg', '-(An), Rg', '(An)*, Rg', '(e, An), Rg', '(Rx, An), Rg', '(An)+, s' or '-(An), s'
main.s:4: note: in macro put, defined at main.s:2
main.s:6:9: note: expanded from main.s:6:9
main.s:7: error: illegal addressing mode [119]
main.s:7: note: stop takes '(no operands)'
main.s:8: note: in the repetition of main.s:7, round 1
main.s:7: note: expanded from main.s:7
