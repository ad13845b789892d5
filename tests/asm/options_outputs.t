#| Options in front of the source: -q (nothing on the console for a clean run), -I (an include
#| found in an include folder), -D constants (default 1, hexadecimal, negative,
#| a character constant) used in expressions and written to the code file
#| before the source's symbols, -o (the log beside the code file) and --MD.
=== file main.s
        .include "defs.inc"
        .set LIMIT, SIZE * 2
        move LIMIT, r1
        move DEBUG, r2
        move CH, r3
        .data
        .long NEG
=== file inc/defs.inc
        .set WIDTH, 8
=== args -q -I inc -D DEBUG -D SIZE=0x10 -D NEG=-2 -DCH='A' -o build/x.cod --MD main.s
=== status 0
=== console
=== output build/x.cod
T-00000000 12  16 00 0C 00 26 20 08 00 36 28 08 00
D-00000000 04  FE FF FF FF
S-00000001 C DEBUG
S-00000010 C SIZE
S-fffffffe C NEG
S-00000041 C CH
S-00000008 C WIDTH
S-00000020 C LIMIT
=== output build/x.d
build/x.cod build/x.log: main.s inc/defs.inc

inc/defs.inc:
=== no-output main.log
=== no-output main.cod
=== stderr
