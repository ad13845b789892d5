#| A directive that is not carried out (a format beyond its pattern, here
#| format 33, ignored silently) leaves no bytes in the data section.
=== file r.s
        .data
        .org (r8, 5)*, r1, r2
lab:
        .byte 7
=== status 0
=== log-lines
D0000                .org (r8, 5)*, r1, r2
D0000        lab:
D0000 --07           .byte 7
=== cod
D-00000000 01  07
S-00000000 D lab
