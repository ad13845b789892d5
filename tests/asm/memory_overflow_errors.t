#| Text words above word 0xFFFF and data bytes above byte 0xFFFF are errors
#| of pass 1, once per region (an origin starts a new one): 143 at the
#| first word past the end, 144 at the first statement with a byte past
#| it. A fill that ends at 0xFFFF exactly is fine. What wraps or is placed
#| over addresses already written is warned about (170).
=== file mem.s
        .org 0xFFFE
        stop
        stop
        stop
        jump
        .org 0xFFFF
        .long 1
        rtsr
        .data
        .org 0xFFFE
        .short 1, 2
        .byte 3
        .org 0xFFF0
        .p2align 4
        .byte 4
        .p2align 5
        .byte 5
=== status 4
=== log
#1 error(143) in line 4 of file: mem.s
  text memory overflow: address above 0xFFFF

#1 warning(170) in line 7 of file: mem.s
  address already written in this run
  text address 0xFFFF first written in line 3 of file: mem.s

#2 warning(170) in line 8 of file: mem.s
  address already written in this run
  text address 0x0000 first written in line 4 of file: mem.s

#2 error(143) in line 8 of file: mem.s
  text memory overflow: address above 0xFFFF

#3 error(144) in line 11 of file: mem.s
  data memory overflow: address above 0xFFFF

#3 warning(170) in line 16 of file: mem.s
  address already written in this run
  data address 0xFFFE first written in line 11 of file: mem.s

#4 error(144) in line 17 of file: mem.s
  data memory overflow: address above 0xFFFF



 - label listing



 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        0
=== no-cod
