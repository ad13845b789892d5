#| 65 words: the first block takes 64, the 65th opens a continuation at
#| byte address 0x100; records never span two blocks.
=== file b.s
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
        stop
=== status 0
=== console-lines
    text size [20-bit words]:     65
=== cod
T-00000000 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-00000010 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-00000020 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-00000030 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-00000040 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-00000050 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-00000060 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-00000070 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-00000080 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-00000090 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-000000A0 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-000000B0 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-000000C0 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-000000D0 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-000000E0 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-000000F0 16  45 00 0C 00 45 00 0C 00 45 00 0C 00 45 00 0C 00
T-00000100 04  45 00 0C 00
