#| Bounds of the expansion layer: a line made by an expansion longer than
#| 1,048,576 characters (164) is not assembled and ends the expansions of
#| its file, the next line is assembled; a repetition inside 64 running
#| repetitions (165) is collected and not assembled.
=== file x.s
        .macro grow a
        grow \a\a
        .endm
        grow x
        stop
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        .rept 1
        rtsr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
=== status 2
=== log
#1 error(164) in line 4 of file: x.s
  line made by an expansion longer than 1048576 characters
  from macro grow, body line 1, in macro grow, body line 1 (19 times)

#2 error(165) in line 6 of file: x.s
  repetitions nested more than 64 deep
  from the repetition of body line 1, body line 1, in the repetition of body line 1, round 1 (62 times), in the repetition of line 6, round 1



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        0
=== no-cod
