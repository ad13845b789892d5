#| Two text words at 0x10, three data bytes at 0x100, a label and a constant:
#| the whole console, log file and code file.
=== file prog.s
        .org 0x10
loop:
        jump
        addt r1, r2, r3
        .data
        .org 0x100
        .byte 1, 2, 3
        .set nbytes, 3
=== status 0
=== console

                 Vorn Assembler
                    Rev. 0.9
      developed by the vornasm project
      maintained by the vornasm project
      no postal address

  - pass 1
  - pass 2

  - writing code file
  - Assembler Statistics:
    text size [20-bit words]:     2
    data size [bytes]:            3


  error(s):   0

=== log

 - Assembler Listing

T0010                .org 0x10
T0010        loop:
T0010 C0005          jump
T0011 1123A          addt r1, r2, r3
D0000                .data
D0100                .org 0x100
D0100 0201           .byte 1, 2, 3
D0102 --03
D0102                .set nbytes, 3



 - label listing

  loop                T-0010


 - Assembler Statistics:

    text size [20-bit words]:       2
    data size [bytes]:              3
    symbols:                        2
=== cod
T-00000040 08  05 00 0C 00 3A 12 01 00
D-00000100 03  01 02 03
S-00000010 T loop
S-00000003 C nbytes
