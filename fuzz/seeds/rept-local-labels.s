; Local labels and \@ inside repetitions and expansions.
        .rept 3
1:      subf 1, r1
        brnz 1b
        brzr 1f
        .endr
1:      stop
        .macro loop n
        .rept \n
2:      bral 2b
        .endr
x\@:
        .rept \n
        bral x\@
        .endr
        .endm
        loop 2
        loop 1
