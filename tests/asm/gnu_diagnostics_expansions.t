#| Reports about lines that expansions made, in the gnu channel: the report
#| stands at the file line that started the outermost expansion (as on the
#| console, without a column), and a note per level follows, innermost
#| first: the body line where it stands ("in macro putc, defined at
#| macros.inc:2"; a repetition with its round), then the invocation. A
#| macro invoked in a repetition and a repetition in a macro body; the
#| console's context line names both levels.
=== file main.s
        .include "macros.inc"
        putc 700
        .rept 2
        bad
        .endr
        twice
=== file macros.inc
; output macros
        .macro putc ch
        move \ch, r1
        .endm
        .macro bad
        shlz 17, r4, r5
        .endm
        .macro twice
        .rept 2
        move 600, r2
        .endr
        .endm
=== args -q --diagnostics=gnu main.s
=== status 5
=== stderr
main.s:2: error: value out of range: 700 is outside -512..511 for a 10-bit signed constant [122]
macros.inc:3: note: in macro putc, defined at macros.inc:2
main.s:2:9: note: expanded from main.s:2:9
main.s:3: error: value out of range: 17 is outside 0..15 for a shift count [116]
macros.inc:6: note: in macro bad, defined at macros.inc:5
main.s:4: note: in the repetition of main.s:3, round 1
main.s:3: note: expanded from main.s:3
main.s:3: error: value out of range: 17 is outside 0..15 for a shift count [116]
macros.inc:6: note: in macro bad, defined at macros.inc:5
main.s:4: note: in the repetition of main.s:3, round 2
main.s:3: note: expanded from main.s:3
main.s:6: error: value out of range: 600 is outside -512..511 for a 10-bit signed constant [122]
macros.inc:10: note: in the repetition of macros.inc:9, round 1
macros.inc:9: note: in macro twice, defined at macros.inc:8
main.s:6:9: note: expanded from main.s:6:9
main.s:6: error: value out of range: 600 is outside -512..511 for a 10-bit signed constant [122]
macros.inc:10: note: in the repetition of macros.inc:9, round 2
macros.inc:9: note: in macro twice, defined at macros.inc:8
main.s:6:9: note: expanded from main.s:6:9
=== console-lines
#2 error(116) in line 3 of file: main.s
  shift-count SHC4U is out of range
  from macro bad, body line 1, in the repetition of line 3, round 1

#3 error(116) in line 3 of file: main.s
  shift-count SHC4U is out of range
  from macro bad, body line 1, in the repetition of line 3, round 2

#4 error(122) in line 6 of file: main.s
  10-bit signed constant C10S is out of range
  from the repetition of body line 1, body line 1, in macro twice

