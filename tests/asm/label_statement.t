#| The nearest sources that are fine: a label alone, a label followed by
#| blanks, tabs and a comment, a label line with CR LF line end, and a local
#| label sharing its line with an instruction.
=== file fine.s
loop:
        subf 1, r2
        brnz loop
tail:	 	; only a comment after the colon
cr:
1:      stop
crlf:<CR>
        bral crlf<CR>
=== status 0
=== log-lines
T0000        loop:
T0000 82022          subf 1, r2
T0001 FFFC9          brnz loop
T0002        tail:	 	; only a comment after the colon
T0002        cr:
T0002 C0045  1:      stop
T0003        crlf:
T0003 C0001          bral crlf
=== cod
T-00000000 16  22 20 08 00 C9 FF 0F 00 45 00 0C 00 01 00 0C 00
S-00000000 T loop
S-00000002 T tail
S-00000002 T cr
S-00000003 T crlf
