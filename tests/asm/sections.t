#| .text and .data resume each counter where it stopped; every pass starts
#| in the text section whatever section the last one ended in; .org keeps
#| the low 16 bits.
=== file s.s
        stop
        .data
        .byte 1
        .text
        jump
        .data
        .byte 2
        .text
        .org 0x12345
        rtsr
        .data
=== status 0
=== log-lines
T0000 C0045          stop
D0000                .data
D0000 --01           .byte 1
T0001                .text
T0001 C0005          jump
D0000                .data
D0000 02--           .byte 2
T0002                .text
T2345                .org 0x12345
T2345 C0025          rtsr
D0002                .data
=== cod
T-00000000 08  45 00 0C 00 05 00 0C 00
T-00008D14 04  25 00 0C 00
D-00000000 02  01 02
