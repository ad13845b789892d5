#| A label of an expansion is not seen from outside: after the expansion
#| ends, 1b of the caller finds no label of its own (error 113 under the
#| caller's generated name), and a reference inside the body to a label
#| neither the expansion nor its caller has is the caller's name too.
=== file e.s
        .macro loop
1:      subf 1, r7
        brnz 1b
        brzr 4f
        .endm
        loop
        bral 1b
=== status 2
=== console-lines
#1 error(113) in line 6 of file: e.s
  L4I0000
  from macro loop, body line 3
#2 error(113) in line 7 of file: e.s
  L1I000/
=== no-cod
