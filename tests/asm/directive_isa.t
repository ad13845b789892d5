#| .isa switches both keyword tables from the next line on: by keyword, by
#| string (letter case ignored) or by the low bit of a register number.
=== file i.s
        .isa dsp
        macsd 0x40, r1, r5
        .isa base
        .isa "DSP"
        addsd r1, r2, r3
        .isa "Base"
        .isa r1
        clipd r3
        .isa r0
        stop
=== status 0
=== log-lines
T0000                .isa dsp
T0000 8121F          macsd 0x40, r1, r5
T0001                .isa base
T0001                .isa "DSP"
T0001 7123E          addsd r1, r2, r3
T0002                .isa "Base"
T0002                .isa r1
T0002 4C33E          clipd r3
T0003                .isa r0
T0003 C0045          stop
=== cod
T-00000000 16  1F 12 08 00 3E 12 07 00 3E C3 04 00 45 00 0C 00
