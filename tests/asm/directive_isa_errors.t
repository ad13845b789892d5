#| DSP mnemonics are unknown under the base set (every pass starts there);
#| an unknown set name is refused; DSP registers are plain identifiers
#| under the base set.
=== file i.s
        macsd 0x40, r1, r5
        .isa dsp
        .isa base
        macsd 0x40, r1, r5
        .isa "other"
        move ae0, r1
=== status 3
=== log
#1 error(61) in line 1 of file: i.s
  syntax error: undefined instruction mnemo
  macsd

#2 error(61) in line 4 of file: i.s
  syntax error: undefined instruction mnemo
  macsd

#3 error(119) in line 5 of file: i.s
  illegal addressing mode
  other



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        0
=== no-cod
