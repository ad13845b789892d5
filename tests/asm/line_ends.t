#| CR LF line ends: the carriage return before the line feed is part of the
#| line end (not in the listing, and an empty CR LF line is an empty line);
#| a 0xFF byte ends the line for the scanner and the listing.
=== file e.s
start:<CR>
        stop<CR>
<CR>
; comment<CR>
        jump <FF> garbage
        rtsr
=== status 0
=== log-lines
T0000        start:
T0000 C0045          stop
T0001        
T0001        ; comment
T0001 C0005          jump 
T0002 C0025          rtsr
=== cod
T-00000000 12  45 00 0C 00 05 00 0C 00 25 00 0C 00
S-00000000 T start
