#| Origins: an empty block is re-based instead of adding one, and keeps its
#| place in the tree; a block opened at an existing start goes to the lower
#| side and is written first.
=== file o.s
        .org 0x100
        stop
        .org 0x300
        .org 0x80
        jump
        .org 0x100
        rtsr
=== status 0
=== log-lines
T0100                .org 0x100
T0100 C0045          stop
T0300                .org 0x300
T0080                .org 0x80
T0080 C0005          jump
T0100                .org 0x100
T0100 C0025          rtsr
=== cod
T-00000400 04  25 00 0C 00
T-00000400 04  45 00 0C 00
T-00000200 04  05 00 0C 00
