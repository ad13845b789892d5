#| Errors of .space: a count from further down (142), outside 0..65536 (192),
#| three operands (119), and a block that runs past the end of the text or
#| data memory (143, 144; a block that ends exactly at the end is fine).
=== file se.s
        .space LATER
        .space -1
        .space 65537
        .space 1, 2, 3
        .org 0xFFFE
        .space 3
        .data
        .org 0xFFFE
        .space 2
        .space 1
        .org 0xFFFE
        .space 3
LATER:
=== status 7
=== console-lines
#1 error(142) in line 1 of file: se.s
#2 error(192) in line 2 of file: se.s
#3 error(192) in line 3 of file: se.s
#4 error(119) in line 4 of file: se.s
#5 error(143) in line 6 of file: se.s
#6 error(144) in line 10 of file: se.s
#7 error(144) in line 12 of file: se.s
=== no-cod
