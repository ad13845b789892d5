#| The nearest sources that are fine: words up to 0xFFFF, data bytes up to
#| 0xFFFF, a fill that ends at the last byte.
=== file memok.s
        .org 0xFFFE
        stop
        stop
        .data
        .org 0xFFFE
        .short 0x0201
        .org 0xFFF0
        .byte 4
        .p2align 4
=== status 0
=== cod
T-0003FFF8 08  45 00 0C 00 45 00 0C 00
D-0000FFF0 16  04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
D-0000FFFE 02  01 02
