#| Includes inside includes, each file counting its own lines; an include
#| inside a macro body, a repetition and a conditional group (the included
#| lines are the file's own: not marked as expanded). The dependency file
#| names every file read, once.
=== file n.s
        stop
        .include "a.inc"
        rtsr
        .macro load
        .include "b.inc"
        .endm
        load
        .rept 2
        .include "b.inc"
        .endr
        .if 0
        .include "missing.inc"
        .else
        .include "b.inc"
        .endif
=== file a.inc
        move 1, r1
        .include "sub/c.inc"
        move 2, r2
=== file sub/c.inc
        move 3, r3
        .include "b.inc"
=== file b.inc
        addt r1, r2
=== args --MD n.s
=== status 0
=== log

 - Assembler Listing

T0000 C0045          stop
T0001                .include "a.inc"
T0001 82016          move 1, r1
T0002                .include "sub/c.inc"
T0002 86036          move 3, r3
T0003                .include "b.inc"
T0003 1122A          addt r1, r2
T0004 84026          move 2, r2
T0005 C0025          rtsr
T0006                .macro load
T0006                .include "b.inc"
T0006                .endm
T0006                load
T0006       +        .include "b.inc"
T0006 1122A          addt r1, r2
T0007                .rept 2
T0007                .include "b.inc"
T0007                .endr
T0007       +        .include "b.inc"
T0007 1122A          addt r1, r2
T0008       +        .include "b.inc"
T0008 1122A          addt r1, r2
T0009                .if 0
T0009                .include "missing.inc"
T0009                .else
T0009                .include "b.inc"
T0009 1122A          addt r1, r2
T000A                .endif



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       10
    data size [bytes]:              0
    symbols:                        0
=== cod
T-00000000 16  45 00 0C 00 16 20 08 00 36 60 08 00 2A 12 01 00
T-00000010 16  26 40 08 00 25 00 0C 00 2A 12 01 00 2A 12 01 00
T-00000020 08  2A 12 01 00 2A 12 01 00
=== output n.d
n.cod n.log: n.s a.inc sub/c.inc b.inc

a.inc:

sub/c.inc:

b.inc:
