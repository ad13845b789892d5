#| "--" ends the options: a source whose name starts with a dash.
=== file -odd.s
        stop
=== args -q -- -odd.s
=== status 0
=== console

  - writing code file
  - Assembler Statistics:
    text size [20-bit words]:     1
    data size [bytes]:            0


  error(s):   0

=== output -odd.cod
T-00000000 04  45 00 0C 00
