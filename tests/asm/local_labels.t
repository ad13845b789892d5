#| Local labels: a backward reference on the defining line means that line,
#| a forward one the next definition; generated names in the label listing,
#| none in the code file.
=== file loc.s
start:
1:      stop
        bral 1b
        bral 1f
1:      jump
        bral 1b
=== status 0
=== log-lines
T0000        start:
T0000 C0045  1:      stop
T0001 FFFF1          bral 1b
T0002 C0101          bral 1f
T0003 C0005  1:      jump
T0004 FFFF1          bral 1b
  start               T-0000
  L1I0000             T-0000
  L1I0001             T-0003
=== cod
T-00000000 16  45 00 0C 00 F1 FF 0F 00 01 01 0C 00 05 00 0C 00
T-00000010 04  F1 FF 0F 00
S-00000000 T start
