#| Errors of the new operators: an operand missing after ==, <, !, or in
#| defined( is error 35 (then 119 for the line); .if, .rept and .org with a
#| symbol defined further down are 142, while defined() of an unknown name
#| is no use of a value.
=== file xe.s
        .if LIMIT > 2
        stop
        .endif
        .rept defined(X) + N
        .endr
        .data
        .byte 5 ==
        .long !
        .long defined(
        .short 1 <
        .org . - LATER
        .set LIMIT, 3
        .set N, 1
LATER:
=== status 11
=== console-lines
#1 error(142) in line 1 of file: xe.s
  LIMIT
#2 error(142) in line 4 of file: xe.s
  N
#3 error(35) in line 7 of file: xe.s
#4 error(119) in line 7 of file: xe.s
#5 error(35) in line 8 of file: xe.s
#6 error(119) in line 8 of file: xe.s
#7 error(35) in line 9 of file: xe.s
#8 error(119) in line 9 of file: xe.s
#9 error(35) in line 10 of file: xe.s
#10 error(119) in line 10 of file: xe.s
#11 error(142) in line 11 of file: xe.s
  LATER
=== no-cod
