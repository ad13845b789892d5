#| The CR LF source of crlf_same_as_lf.t without its error: the code file of
#| the LF source, and the warning of the include's line (166).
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
=== file i.inc
        put 300<CR>
<CR>
=== status 0
=== console-lines
#1 warning(166) in line 1 of file: i.inc
  .byte value outside -128..255, only its low 8 bits are stored
  300
  error(s):   0
  warning(s): 1
=== cod
D-00000000 03  2C 05 05
