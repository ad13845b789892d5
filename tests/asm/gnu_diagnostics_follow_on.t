#| Reports that an earlier error explains point at it in the gnu channel: a
#| missing include (the names it was looked for under, in order, then a
#| note on each unknown mnemonic after it), a macro body that is never
#| closed (a note on each definition swallowed by it, and on each use of a
#| macro it kept from being defined, instead of the include's note).
=== file src/m.s
        .include "macro.inc"
        .include "defs.inc"
        putc 5
        stop
        blink
        blunk
=== file src/defs.inc
        .macro blink
        stop
        .macro inner
        stop
        .endm
        .macro blunk
        stop
=== args -q --diagnostics=gnu -I lib src/m.s
=== status 7
=== stderr
src/m.s:1: error: can not open source-file: macro.inc [105]
src/m.s:1: note: looked for as macro.inc, src/macro.inc, lib/macro.inc, in this order
src/defs.inc:3: error: macro definition inside a macro body or a repetition [146]
src/defs.inc:1: note: the definition of macro blink started here is still open: is its .endm missing?
src/m.s:2: note: included from src/m.s:2
src/defs.inc:6: error: macro definition inside a macro body or a repetition [146]
src/defs.inc:1: note: the definition of macro blink started here is still open: is its .endm missing?
src/m.s:2: note: included from src/m.s:2
src/defs.inc:8: error: macro definition not closed: started in line 1 [157]
src/m.s:2: note: included from src/m.s:2
src/m.s:3:9: error: syntax error: undefined instruction mnemo: putc [61]
src/m.s:1: note: perhaps a macro of macro.inc, which could not be opened here
src/m.s:3:9: note: did you mean subc?
src/m.s:5:9: error: syntax error: undefined instruction mnemo: blink [61]
src/defs.inc:1: note: the definition of macro blink started here is not closed (src/defs.inc:8): the macro was never defined
src/m.s:6:9: error: syntax error: undefined instruction mnemo: blunk [61]
src/defs.inc:1: note: macro blunk is defined inside the body of macro blink, started here, and was never defined
=== console-lines
#1 error(105) in line 1 of file: src/m.s
  can not open source-file
  macro.inc

