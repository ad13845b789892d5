#| A value out of its field's range: the gnu line gives the operand's column,
#| the operand as written and as computed, the range and the field's name as
#| the manual has it; an odd value, 0 as an update, an accumulator and the
#| distance of a branch likewise. One line per case; the last two stand in
#| an included file, whose lines are its own, with an undefined symbol that
#| has a defined one close to it, and a local label (no suggestion: no
#| local label is offered). The console is unchanged.
=== file r.s
        .isa dsp
        .set LIMIT, 500
        move 700, r1
        move LIMIT+200, r1
        move 0x1FFFF, r1
        shlz 17, r4, r5
        btst 16, r1
        mlcu 256, r2
        macsd (r9, 0)*, r2, r4
        macsd (r9, 3)*, r2, r4
        macsd (31, ra), r2, r7
        macsd (30, ra), r2, r3
        ldsh (200, r8), r1
        brzr 0x900
        bral 0x4000
        .include "r.inc"
=== file r.inc
        mtsr 0x1FFFF, lc
        move   -513 , r1 ; the comment is no part of the operand
        bral LIMTI
        bral 1f
=== args -q --diagnostics=gnu r.s
=== status 17
=== stderr
r.s:3:14: error: value out of range: 700 is outside -512..511 for a 10-bit signed constant [122]
r.s:4:14: error: value out of range: LIMIT+200 = 700 is outside -512..511 for a 10-bit signed constant [122]
r.s:6:14: error: value out of range: 17 is outside 0..15 for a shift count [116]
r.s:7:14: error: value out of range: 16 is outside 0..15 for a bit index [115]
r.s:8:14: error: value out of range: 256 is outside 0..255 for an 8-bit unsigned constant [124]
r.s:9:20: error: value out of range: 0 is not allowed for a signed update (-16..16, not 0) [130]
r.s:10:20: error: odd value: 3 is odd: a signed update must be even [133]
r.s:11:16: error: value out of range: 31 is outside 0..30 for a data offset [111]
r.s:11:16: error: odd value: 31 is odd: a data offset must be even [123]
r.s:12:29: error: illegal accumulator register, must be R4-R7: r3 is not an accumulator (r4..r7) [131]
r.s:13:15: error: value out of range: 200 is outside -128..127 for a load/store offset [127]
r.s:14:14: error: value out of range: the target 0x900 = 2304, 2293 words away, is outside -512..511 for a branch offset [126]
r.s:15:14: error: value out of range: the target 0x4000 = 16384, 16372 words away, is outside -8192..8191 for a long branch offset [141]
r.inc:1:14: error: value out of range: 0x1FFFF = 131071 (low 16 bits: 65535) is outside 0..1023 for a 10-bit unsigned constant [132]
r.s:16: note: included from r.s:16
r.inc:2:16: error: value out of range: -513 is outside -512..511 for a 10-bit signed constant [122]
r.s:16: note: included from r.s:16
r.inc:3:14: error: pass 2 undefined symbol: LIMTI [113]
r.s:16: note: included from r.s:16
r.inc:3:14: note: did you mean LIMIT?
r.inc:4:14: error: pass 2 undefined symbol: L1I0000 [113]
r.s:16: note: included from r.s:16
=== console-lines
#1 error(122) in line 3 of file: r.s
  10-bit signed constant C10S is out of range

#14 error(132) in line 1 of file: r.inc
  10-bit unsigned constant C10U is out of range

