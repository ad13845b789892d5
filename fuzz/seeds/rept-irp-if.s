; Repetitions inside repetitions inside conditional groups.
        .set N, 3
        .ifdef N
        .irp reg, r1, r2, r3
        .rept N
        .if N - 2
        addt 1, \reg
        .elif 0
        stop
        .else
        negt \reg
        .endif
        .endr
        .endr
        .elif 1
        .error "not taken"
        .endif
        .ifndef M
        .rept 0
        .error "never"
        .endr
        .irp x
        .error "no items"
        .endr
        .irp x, 1, (2+3), ',', ';' ; the rest is a comment
        .byte \x
        .endr
        .endif
        .data
        .irp v, 1, 2
        .irp w, 3, 4
        .byte \v * \w
        .endr
        .endr
