#| Constants: fixed in pass 1 from symbols defined above, usable before
#| their line in pass 2, written to the code file as "C", never listed.
=== file s.s
        .set size, 16
        .org size
start:
        stop
        .set a, size - 16
        .data
        .long c
        .set c, 5
b:
        .byte 0
        .set minus, -1
=== status 0
=== log-lines
T0010                .org size
T0010        start:
T0010 C0045          stop
D0000 0005           .long c
D0004        b:
D0004 --00           .byte 0

 - label listing

  start               T-0010
  b                   D-0004


=== cod
T-00000040 04  45 00 0C 00
D-00000000 05  05 00 00 00 00
S-00000010 C size
S-00000010 T start
S-00000000 C a
S-00000005 C c
S-00000004 D b
S-ffffffff C minus
