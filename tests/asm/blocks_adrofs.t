#| Address offsets move the code-file addresses of a block and of its
#| continuations, not the listing or the labels.
=== file a.s
        .org 0x10
        .adrofs 0x100
here:
        jump
        addt r1, r2, r3
        .data
        .org 0x20
        .adrofs -0x10
        .byte 1, 2
=== status 0
=== log-lines
T0010                .org 0x10
T0010                .adrofs 0x100
T0010        here:
T0010 C0005          jump
T0011 1123A          addt r1, r2, r3
D0020 0201           .byte 1, 2
=== cod
T-00000140 08  05 00 0C 00 3A 12 01 00
D-00000010 02  01 02
S-00000010 T here
