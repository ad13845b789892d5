#| 64 words fill the first text block exactly: 16 records, no continuation.
=== file b.s
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
        jump
=== status 0
=== cod
T-00000000 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-00000010 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-00000020 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-00000030 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-00000040 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-00000050 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-00000060 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-00000070 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-00000080 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-00000090 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-000000A0 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-000000B0 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-000000C0 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-000000D0 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-000000E0 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
T-000000F0 16  05 00 0C 00 05 00 0C 00 05 00 0C 00 05 00 0C 00
