#| A CR LF source gives the code file and the reports of its LF twin: the
#| carriage return before each line feed is part of the line end, in
#| macro bodies, repetitions and includes too.
=== file m.s
        .macro put v<CR>
        .byte \v<CR>
        .endm<CR>
<CR>
        .data<CR>
        .include "i.inc"<CR>
        .rept 2<CR>
        put 5<CR>
        .endr<CR>
<CR>
        bogus<CR>
=== file i.inc
        put 300<CR>
<CR>
=== status 1
=== console-lines
#1 error(61) in line 11 of file: m.s
  bogus
=== no-cod
