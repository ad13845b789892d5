#| .incbin: found like an include (the including file's folder, then -I) and
#| named in the dependency file. In the data section the file's bytes (all,
#| from an offset, or a length from an offset); in the text section a word of
#| every four bytes, the least significant first. The listing shows the
#| first word or row and how many were included.
=== file progs/font.s
        .data
glyphs:
        .incbin "font.bin"
        .incbin "font.bin", 2
        .incbin "font.bin", 1, 2
        .incbin "font.bin", 5, 0
        .text
        stop
table:
        .incbin "words.bin"
        .incbin "words.bin", 4, 4
        .set ENTRIES, (. - table)
=== binary progs/font.bin
41 42 43 44 45
=== binary inc/words.bin
01 00 00 00 45 23 01 00 ff ff 0f 00
=== args -q -I inc --MD progs/font.s
=== status 0
=== log-lines
D0000                .data
D0000        glyphs:
D0000 4241           .incbin "font.bin"
             ; 5 bytes included
D0004 43--           .incbin "font.bin", 2
             ; 3 bytes included
D0008 4342           .incbin "font.bin", 1, 2
             ; 2 bytes included
D000A                .incbin "font.bin", 5, 0
             ; 0 bytes included
T0000                .text
T0000 C0045          stop
T0001        table:
T0001 00001          .incbin "words.bin"
             ; 3 words included
T0004 12345          .incbin "words.bin", 4, 4
             ; 1 word included
T0005                .set ENTRIES, (. - table)
=== output progs/font.cod
T-00000000 16  45 00 0C 00 01 00 00 00 45 23 01 00 FF FF 0F 00
T-00000010 04  45 23 01 00
D-00000000 10  41 42 43 44 45 43 44 45 42 43
S-00000000 D glyphs
S-00000001 T table
S-00000004 C ENTRIES
=== output progs/font.d
progs/font.cod progs/font.log: progs/font.s progs/font.bin inc/words.bin

progs/font.bin:

inc/words.bin:
