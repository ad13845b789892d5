#| Failed assertions (186): the text given, or the expression as written
#| (without its comment); for a comparison on top, also in brackets, the two
#| values it compared, in hexadecimal with a sign. An undefined symbol is
#| reported as such (113), not as a failed assertion.
=== file ase.s
        .set LIMIT, 0x100
        .org 0x13E
start:
        stop
        stop
        .assert . <= LIMIT, "code too large"
        .assert end - start < 2
        .assert -1 > 0
        .assert LIMIT & 0x0F ; a comment
        .assert (START_UNKNOWN == 1)
        .assert LIMIT == 0x100, "fine"
        .assert (LIMIT >= 0x200), "brackets keep the comparison"
        .assert !(LIMIT == 0x100), "no comparison on top"
end:
=== status 7
=== console-lines
#1 error(186) in line 6 of file: ase.s
  code too large: 0x140 <= 0x100 is false
#2 error(186) in line 7 of file: ase.s
  end - start < 2: 0x2 < 0x2 is false
#3 error(186) in line 8 of file: ase.s
  -1 > 0: -0x1 > 0x0 is false
#4 error(186) in line 9 of file: ase.s
  LIMIT & 0x0F
#5 error(113) in line 10 of file: ase.s
  START_UNKNOWN
#6 error(186) in line 12 of file: ase.s
  brackets keep the comparison: 0x100 >= 0x200 is false
#7 error(186) in line 13 of file: ase.s
  no comparison on top
=== no-cod
