#| A refused data directive (119) moves no counter: the next label keeps
#| the address.
=== file r.s
        .data
        .ascii 5
after:
=== status 1
=== log-lines
#1 error(119) in line 2 of file: r.s
  illegal addressing mode
  after               D-0000
=== no-cod
