; A definition ends at its first .endm, whatever the groups inside.
        .macro m a
        .if \a
        stop
        .endm
        .else
        negt r1
        .endif
        .endm
        m 1
        m 0
