#| .adrofs needs an earlier .org (118); .p2align takes 0..16 only (138) and
#| then does nothing.
=== file p.s
        .adrofs 5
        .data
        .p2align 17
        .p2align -1
        .p2align 16
        .org 3
        .adrofs 1
=== status 3
=== log
#1 error(118) in line 1 of file: p.s
  adrofs directive not directly following org directive

#2 error(138) in line 3 of file: p.s
  alignment exponent out of range (0..16)

#3 error(138) in line 4 of file: p.s
  alignment exponent out of range (0..16)



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        0
=== no-cod
