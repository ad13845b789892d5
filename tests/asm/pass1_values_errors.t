#| Values the first pass needs (.org, .p2align, .set) may use only symbols
#| defined above: each later one, or a local reference as written, is 142
#| and the directive does nothing (X and Z stay undefined). The name .set
#| defines is no use of a value.
=== file v.s
        .org START
        .p2align N
        .set X, Y + 1
        .set Z, Z
        .org 1f
        .data
        .org 2b
1:
START:
        .set N, 2
Y:
        .set X2, Y + 1
        .org START + 4
        .p2align N
2:
=== status 6
=== log
#1 error(142) in line 1 of file: v.s
  symbol used before its definition where its value is needed in pass 1
  START

#2 error(142) in line 2 of file: v.s
  symbol used before its definition where its value is needed in pass 1
  N

#3 error(142) in line 3 of file: v.s
  symbol used before its definition where its value is needed in pass 1
  Y

#4 error(142) in line 4 of file: v.s
  symbol used before its definition where its value is needed in pass 1
  Z

#5 error(142) in line 5 of file: v.s
  symbol used before its definition where its value is needed in pass 1
  1f

#6 error(142) in line 7 of file: v.s
  symbol used before its definition where its value is needed in pass 1
  2b



 - label listing

  L1I0000             D-0000
  START               D-0000
  Y                   D-0000
  L2I0000             D-0004


 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        6
=== no-cod
