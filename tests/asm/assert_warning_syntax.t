#| Operand fields .assert and .warning refuse, in pass 1: a second string
#| after the text, an expression cut short, nothing at all, a value where
#| the text belongs, two strings, a number, an open string (each 119, after
#| the syntax error of the expression where there is one).
=== file sy.s
        .assert 1 == 0, "first", "second"
        .assert 5 +
        .assert
        .assert 1, 2
        .warning
        .warning "a" "b"
        .warning 5
        .warning "open
=== status 10
=== console-lines
#1 error(59) in line 1 of file: sy.s
#2 error(119) in line 1 of file: sy.s
#3 error(35) in line 2 of file: sy.s
#4 error(119) in line 2 of file: sy.s
#5 error(119) in line 3 of file: sy.s
#6 error(119) in line 4 of file: sy.s
#7 error(119) in line 5 of file: sy.s
#8 error(119) in line 6 of file: sy.s
#9 error(119) in line 7 of file: sy.s
#10 error(119) in line 8 of file: sy.s
=== no-cod
