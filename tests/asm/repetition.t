#| Repetitions: .rept with a count from a .set constant, an expression and
#| 0; .irp over registers and over expressions with commas inside
#| parentheses; nested .rept/.irp; a repetition inside a macro using the
#| macro's parameters, a macro invoked from a repetition, and a conditional
#| inside a repetition. Local labels make each round's branch target its
#| own. The code file equals that of the program written out by hand.
=== file r.s
        .set ROWS, 2
        .rept ROWS
        move 1, r1
        .endr
        .rept ROWS * 2 - 4
        stop
        .endr
        .irp reg, r2, r3
        move 0, \reg
        .endr
        .data
        .irp v, (1 + 2) * 3, 4
        .byte \v
        .endr
        .text
        .rept 2
        .irp reg, r4, r5
        addt \reg, r1
        .endr
        .endr
        .macro fill value, times
        .rept \times
        move \value, r6
        .endr
        .endm
        fill 7, 2
        .macro tick
1:
        subf 1, r7
        brnz 1b
        .endm
        .rept 2
        tick
        .endr
        .irp n, 0, 1
        .if \n
        move \n, r8
        .else
        stop
        .endif
        .endr
=== file written.s
        .set ROWS, 2
        move 1, r1
        move 1, r1
        move 0, r2
        move 0, r3
        .data
        .byte (1 + 2) * 3
        .byte 4
        .text
        addt r4, r1
        addt r5, r1
        addt r4, r1
        addt r5, r1
        move 7, r6
        move 7, r6
1:
        subf 1, r7
        brnz 1b
1:
        subf 1, r7
        brnz 1b
        stop
        move 1, r8
=== status 0
=== log

 - Assembler Listing

T0000                .set ROWS, 2
T0000                .rept ROWS
T0000                move 1, r1
T0000                .endr
T0000 82016 +        move 1, r1
T0001 82016 +        move 1, r1
T0002                .rept ROWS * 2 - 4
T0002                stop
T0002                .endr
T0002                .irp reg, r2, r3
T0002                move 0, \reg
T0002                .endr
T0002 80026 +        move 0, r2
T0003 80036 +        move 0, r3
D0000                .data
D0000                .irp v, (1 + 2) * 3, 4
D0000                .byte \v
D0000                .endr
D0000 --09  +        .byte (1 + 2) * 3
D0000 04--  +        .byte 4
T0004                .text
T0004                .rept 2
T0004                .irp reg, r4, r5
T0004                addt \reg, r1
T0004                .endr
T0004                .endr
T0004       +        .irp reg, r4, r5
T0004       +        addt \reg, r1
T0004       +        .endr
T0004 1411A +        addt r4, r1
T0005 1511A +        addt r5, r1
T0006       +        .irp reg, r4, r5
T0006       +        addt \reg, r1
T0006       +        .endr
T0006 1411A +        addt r4, r1
T0007 1511A +        addt r5, r1
T0008                .macro fill value, times
T0008                .rept \times
T0008                move \value, r6
T0008                .endr
T0008                .endm
T0008                fill 7, 2
T0008       +        .rept 2
T0008       +        move 7, r6
T0008       +        .endr
T0008 8E066 +        move 7, r6
T0009 8E066 +        move 7, r6
T000A                .macro tick
T000A        1:
T000A                subf 1, r7
T000A                brnz 1b
T000A                .endm
T000A                .rept 2
T000A                tick
T000A                .endr
T000A       +        tick
T000A       +1:
T000A 82072 +        subf 1, r7
T000B FFFC9 +        brnz 1b
T000C       +        tick
T000C       +1:
T000C 82072 +        subf 1, r7
T000D FFFC9 +        brnz 1b
T000E                .irp n, 0, 1
T000E                .if \n
T000E                move \n, r8
T000E                .else
T000E                stop
T000E                .endif
T000E                .endr
T000E       +        .if 0
T000E       +        move 0, r8
T000E       +        .else
T000E C0045 +        stop
T000F       +        .endif
T000F       +        .if 1
T000F 82086 +        move 1, r8
T0010       +        .else
T0010       +        stop
T0010       +        .endif



 - label listing

  L1M1I0000           T-000a
  L1M2I0000           T-000c


 - Assembler Statistics:

    text size [20-bit words]:       16
    data size [bytes]:              2
    symbols:                        3
=== cod
T-00000000 16  16 20 08 00 16 20 08 00 26 00 08 00 36 00 08 00
T-00000010 16  1A 41 01 00 1A 51 01 00 1A 41 01 00 1A 51 01 00
T-00000020 16  66 E0 08 00 66 E0 08 00 72 20 08 00 C9 FF 0F 00
T-00000030 16  72 20 08 00 C9 FF 0F 00 45 00 0C 00 86 20 08 00
D-00000000 02  09 04
S-00000002 C ROWS
=== same-cod written.s
