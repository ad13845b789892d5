        .macro half a
        move \a, r1
        .rept 2
        stop
        .endr
