#| A local reference past 9 names no label: in .set, .org and .p2align, the
#| directives whose values the first pass needs, it is 0 in the first pass
#| (not 142, "used before its definition") and 113 in the second, as in
#| every other place.
=== file l.s
        .set S, 10f
        .org 12f
        stop
        .data
        .p2align 11b
        .byte 1
=== status 3
=== log-lines
#1 error(113) in line 1 of file: l.s
  10f
T0000                .set S, 10f
#2 error(113) in line 2 of file: l.s
  12f
T0000                .org 12f
T0000 C0045          stop
#3 error(113) in line 5 of file: l.s
  11b
D0000                .p2align 11b
D0000 --01           .byte 1
=== no-cod
