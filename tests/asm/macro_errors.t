#| Macro errors: a name that is a mnemonic or directive (147), a second
#| definition (148), a definition inside a body (146, reported once, when
#| the body is collected), too many arguments (149), runaway recursion
#| (150, once, ending the expansions), .endm and .exitm alone (154, 156),
#| and a definition left open at the end of the file (157). A report on a
#| line of an expansion names the invocation's line and adds the macro and
#| body line.
=== file m.s
        .macro ADDT a
        .endm
        .macro endr
        .endm
        .macro twice x
        .macro inner
        .endm
        move \x, r1
        bogus \x
        .endm
        .macro twice
        .endm
        twice 1, 2
        twice 7
        twice 8
        .macro forever
        forever
        .endm
        forever
        .endm
        .exitm
        .macro open
        stop
=== status 11
=== log
#1 error(147) in line 1 of file: m.s
  macro name is a mnemonic or a directive
  ADDT

#2 error(147) in line 3 of file: m.s
  macro name is a mnemonic or a directive
  endr

#3 error(146) in line 6 of file: m.s
  macro definition inside a macro body or a repetition

#4 error(148) in line 11 of file: m.s
  redefinition of macro
  twice

#5 error(149) in line 13 of file: m.s
  more macro arguments than parameters
  twice

#6 error(61) in line 14 of file: m.s
  syntax error: undefined instruction mnemo
  bogus
  from macro twice, body line 4

#7 error(61) in line 15 of file: m.s
  syntax error: undefined instruction mnemo
  bogus
  from macro twice, body line 4

#8 error(150) in line 19 of file: m.s
  macro expansions nested more than 64 deep
  forever
  from macro forever, body line 1, in macro forever, body line 1 (63 times)

#9 error(154) in line 20 of file: m.s
  .endm without .macro

#10 error(156) in line 21 of file: m.s
  .exitm outside a macro

#11 error(157) in line 24 of file: m.s
  macro definition not closed
  started in line 22



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        0
=== no-cod

