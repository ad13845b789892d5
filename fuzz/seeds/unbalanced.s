; Directives without their partners.
        .endif
        .else
        .elif 1
        .endm
        .endr
        .exitm
        .if 1
        .else
        .else
        .elif 1
        .endif
        .macro m
        .if 1
        .endm
        m
        .macro n
        .rept 2
        .endm
        n
        .rept 2
        .if 0
        .endr
        .endif
        .endr
        .if 1
        .rept 1
        .endif
        .endr
        .endif
        .if 1
        stop
