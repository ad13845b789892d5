#| The nearest sources that are fine: .org, .p2align and .set of symbols
#| defined above (a label, a constant, a local label); a branch to a later
#| label (instruction operands are resolved in pass 2).
=== file ok.s
        .set START, 0x20
        .set N, 2
        .org START
top:
        stop
        .set SIZE, top + 3
        .data
        .byte 1
        .p2align N
1:
        .org 1b + 8
        .byte SIZE
        .text
        bral later
later:
=== status 0
=== log

 - Assembler Listing

T0000                .set START, 0x20
T0000                .set N, 2
T0020                .org START
T0020        top:
T0020 C0045          stop
T0021                .set SIZE, top + 3
D0000                .data
D0000 --01           .byte 1
D0000                .p2align N
D0004        1:
D000C                .org 1b + 8
D000C --23           .byte SIZE
T0021                .text
T0021 C0101          bral later
T0022        later:



 - label listing

  top                 T-0020
  L1I0000             D-0004
  later               T-0022


 - Assembler Statistics:

    text size [20-bit words]:       2
    data size [bytes]:              5
    symbols:                        6
=== cod
T-00000080 08  45 00 0C 00 01 01 0C 00
D-00000000 04  01 00 00 00
D-0000000C 01  23
S-00000020 C START
S-00000002 C N
S-00000020 T top
S-00000023 C SIZE
S-00000022 T later
