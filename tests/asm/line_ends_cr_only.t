#| Only blank and tab count as leading white space: a line that starts with
#| a carriage return not followed by its line feed is an instruction line
#| whose first token is the end of line (61, with an empty token text). A
#| line holding just a carriage return before its line feed is empty.
=== file c.s
        stop<CR>
<CR>
<CR>; a comment
=== status 1
=== log
#1 error(61) in line 3 of file: c.s
  syntax error: undefined instruction mnemo
  



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        0
=== no-cod
