        .rept 2
        .rept 1
        .rept 2
        .rept 1
        .rept 2
        .rept 1
        .rept 2
        .rept 1
        .rept 2
        .rept 1
        .rept 2
        .rept 1
        .rept 2
        .rept 1
        .rept 2
        .rept 1
        stop
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
        .endr
