#| Include search: a name is opened as written (top.inc in the folder the
#| assembler runs in), then in the folder of the including file (progs/defs.inc
#| before inc/defs.inc), then in each -I folder (inc/more.inc). --MD names the
#| files that were opened.
=== file progs/lookup.s
        .include "defs.inc"
        .include "more.inc"
        .include "top.inc"
        move A + B + C, r1
=== file progs/defs.inc
        .set A, 1
=== file inc/defs.inc
        .set A, 100
=== file inc/more.inc
        .set B, 2
=== file top.inc
        .set C, 4
=== file progs/top.inc
        .set C, 400
=== args -q -I inc --MD progs/lookup.s
=== status 0
=== output progs/lookup.cod
T-00000000 04  16 E0 08 00
S-00000001 C A
S-00000002 C B
S-00000004 C C
=== output progs/lookup.d
progs/lookup.cod progs/lookup.log: progs/lookup.s progs/defs.inc inc/more.inc top.inc

progs/defs.inc:

inc/more.inc:

top.inc:
