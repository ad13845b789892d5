#| Errors of .incbin: a file that opens nowhere (188); an offset past the end,
#| a length past the end, a negative offset (189); an offset from further
#| down (142); no string, no comma, three values (119); bytes past the end
#| of the data memory (144) or words past the end of the text memory (143);
#| in the text section a length that is no multiple of 4 (191) and a word
#| wider than 20 bits (190), each naming the offset.
=== file ibe.s
        .data
        .incbin "missing.bin"
        .incbin "five.bin", 6
        .incbin "five.bin", 2, 4
        .incbin "five.bin", -1
        .incbin "five.bin", 0, LATER
        .incbin five.bin
        .incbin "five.bin" 2
        .incbin "five.bin", 1, 2, 3
        .org 0xFFFE
        .incbin "five.bin"
        .text
        .incbin "six.bin"
        .incbin "wide.bin"
        .org 0xFFFF
        .incbin "wide.bin", 0, 4
        .incbin "wide.bin", 0, 4
LATER:
=== binary five.bin
41 42 43 44 45
=== binary six.bin
01 00 0f 00 02 00
=== binary wide.bin
01 00 00 00 00 00 20 00
=== status 12
=== console-lines
#1 error(188) in line 2 of file: ibe.s
  can not open included binary file
  missing.bin
#2 error(189) in line 3 of file: ibe.s
  five.bin
#3 error(189) in line 4 of file: ibe.s
#4 error(189) in line 5 of file: ibe.s
#5 error(142) in line 6 of file: ibe.s
  LATER
#6 error(119) in line 7 of file: ibe.s
  five
#7 error(119) in line 8 of file: ibe.s
  2
#8 error(119) in line 9 of file: ibe.s
#9 error(144) in line 11 of file: ibe.s
#10 error(191) in line 13 of file: ibe.s
  included length not a multiple of 4 in the text section
  six.bin at offset 0x4
#11 error(190) in line 14 of file: ibe.s
  included word wider than 20 bits
  wide.bin at offset 0x4
#12 error(143) in line 17 of file: ibe.s
=== no-cod
