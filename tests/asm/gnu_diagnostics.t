#| --diagnostics=gnu: one line per report on standard error, FILE:LINE:COLUMN:
#| error: MESSAGE: TEXT [NUMBER]; no column where no token caused the report,
#| no ": TEXT" where the report has none; notes follow their report (the
#| operand forms of a refused line start at its operand field). The console
#| is as without it.
=== file g.s
        move r0 r1
        mov r1, r2
        .data
        .byte "x", 1
        bral nowhere
loop:   stop
=== args --diagnostics=gnu g.s
=== status 6
=== stderr
g.s:1:17: error: syntax error: illegal operand field syntax: r1 [59]
g.s:1:14: error: illegal addressing mode [119]
g.s:1:14: note: move takes 'Rg, Rg' or 'e, Rg'
g.s:2:9: error: syntax error: undefined instruction mnemo: mov [61]
g.s:2:9: note: did you mean move?
g.s:4:20: error: syntax error: illegal operand field syntax: 1 [59]
g.s:4:15: error: illegal addressing mode [119]
g.s:4:15: note: .byte takes 'e, e, e ...', 'e' or 'e, e'
g.s:6:9: error: statement after a label: put it on a line of its own: stop [140]
=== console

                 Vorn Assembler
                    Rev. 0.9
      developed by the vornasm project
      maintained by the vornasm project
      no postal address

  - pass 1
#1 error(59) in line 1 of file: g.s
  syntax error: illegal operand field syntax
  r1

#2 error(119) in line 1 of file: g.s
  illegal addressing mode

#3 error(61) in line 2 of file: g.s
  syntax error: undefined instruction mnemo
  mov

#4 error(59) in line 4 of file: g.s
  syntax error: illegal operand field syntax
  1

#5 error(119) in line 4 of file: g.s
  illegal addressing mode

#6 error(140) in line 6 of file: g.s
  statement after a label: put it on a line of its own
  stop



  error(s):   6

