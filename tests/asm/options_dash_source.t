#| "--" ends the options: a source whose name starts with a dash (-q: a
#| clean run prints nothing).
=== file -odd.s
        stop
=== args -q -- -odd.s
=== status 0
=== console
=== output -odd.cod
T-00000000 04  45 00 0C 00
