; .exitm inside repetitions and conditional groups of a macro.
        .macro first n
        .rept 3
        .if \n
        move \n, r1
        .exitm
        .endif
        stop
        .endr
        .error "after the repetition"
        .endm
        .macro second
        .irp r, r1, r2
        .rept 2
        negt \r
        .exitm
        .endr
        .endr
        .endm
        .macro third
        .if 1
        .if 1
        .exitm
        .endif
        .endif
        .endm
        first 2
        second
        third
        .if 1
        third
        .endif
