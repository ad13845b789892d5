        .rept 2
        .rept 3
        stop
        .endr
        .macro m
        .endm
