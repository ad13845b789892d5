#| .space: COUNT words of VALUE in the text section, COUNT bytes of VALUE cut
#| to a byte in the data section, 0 by default; the count from a constant
#| above, the value also from one further down. The listing shows the first
#| word or row and how many there are.
=== file s.s
        .set WORDS, 3
        .space WORDS
        .space 2, 0x12345
        .space 0
        stop
        .data
        .byte 1
        .space 5, 0xAB
        .space 2, FILL
        .space 1, 0x1FF
        .set FILL, -1
        .long .
=== status 0
=== log-lines
T0000                .set WORDS, 3
T0000 00000          .space WORDS
             ; 3 words
T0003 12345          .space 2, 0x12345
             ; 2 words
T0005                .space 0
             ; 0 words
T0005 C0045          stop
D0000                .data
D0000 --01           .byte 1
D0000 AB--           .space 5, 0xAB
             ; 5 bytes
D0006 FFFF           .space 2, FILL
             ; 2 bytes
D0008 --FF           .space 1, 0x1FF
             ; 1 byte
D0008                .set FILL, -1
D0008 09--           .long .
D000A 0000
D000C --00
=== cod
T-00000000 16  00 00 00 00 00 00 00 00 00 00 00 00 45 23 01 00
T-00000010 08  45 23 01 00 45 00 0C 00
D-00000000 13  01 AB AB AB AB AB FF FF FF 09 00 00 00
S-00000003 C WORDS
S-ffffffff C FILL
