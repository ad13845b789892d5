#| Numeric local labels of a macro body belong to each expansion: the
#| caller's 1b after an invocation and 1f before it find the caller's own
#| labels; inside, Nb and Nf look in the same expansion first, then in the
#| caller's labels before and after the invocation, level by level through
#| nested expansions. The code file equals the program written out with
#| a label digit of its own for every label.
=== file m.s
        .macro wait
1:      subf 1, r7
        brnz 1b
        brzr 2f
        bral 3b
        .endm
        .macro outer
2:      move 2, r2
        wait
        bral 2b
        bral 1f
1:      stop
        .endm
3:      move 3, r3
1:      move 1, r1
        brzr 1f
        wait
        bral 1b
        outer
        bral 2f
1:      stop
2:      stop
        bral 1b
=== file written.s
3:      move 3, r3
1:      move 1, r1
        brzr 7f
4:      subf 1, r7
        brnz 4b
        brzr 8f
        bral 3b
        bral 1b
2:      move 2, r2
5:      subf 1, r7
        brnz 5b
        brzr 8f
        bral 3b
        bral 2b
        bral 6f
6:      stop
        bral 8f
7:      stop
8:      stop
        bral 7b
=== status 0
=== log-lines
T0000 86036  3:      move 3, r3
T0001 82016  1:      move 1, r1
T0002 C0F59          brzr 1f
T0003                wait
T0003 82072 +1:      subf 1, r7
T0004 FFFC9 +        brnz 1b
T0005 C0D59 +        brzr 2f
T0006 FFAF1 +        bral 3b
T0007 FFAF1          bral 1b
T0008                outer
T0008 84026 +2:      move 2, r2
T0009       +        wait
T0009 82072 +1:      subf 1, r7
T000A FFFC9 +        brnz 1b
T000B C0759 +        brzr 2f
T000C FF4F1 +        bral 3b
T000D FFBF1 +        bral 2b
T000E C0101 +        bral 1f
T000F C0045 +1:      stop
T0010 C0201          bral 2f
T0011 C0045  1:      stop
T0012 C0045  2:      stop
T0013 FFEF1          bral 1b
 - label listing
  L3I0000             T-0000
  L1I0000             T-0001
  L1M0I0000           T-0003
  L2M1I0000           T-0008
  L1M2I0000           T-0009
  L1M1I0000           T-000f
  L1I0001             T-0011
  L2I0000             T-0012
=== same-cod written.s
