#| Long branches reach -8192..8191 words from the branch (the target taken
#| modulo 65536): the ends pass, one word beyond either end is 141 in pass 2.
#| Words worked out: offset bits 9..0 in 17:8, bits 13..10 in 7:4 of C0001.
=== file br.s
        .org 0x2000
        bral 0x0000
        bral 0x4000
        bral 0x4002
        bral 0x0001
        bral 0x12000
=== status 2
=== log

 - Assembler Listing

T2000                .org 0x2000
T2000 C0081          bral 0x0000
T2001 FFF71          bral 0x4000
#1 error(141) in line 4 of file: br.s
  14-bit long branch offset is out of range

T2002 C0081          bral 0x4002
#2 error(141) in line 5 of file: br.s
  14-bit long branch offset is out of range

T2003 FFE71          bral 0x0001
T2004 FFCF1          bral 0x12000



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       5
    data size [bytes]:              0
    symbols:                        0
=== no-cod
