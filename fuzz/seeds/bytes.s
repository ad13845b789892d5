; Carriage returns and a 0xFF byte in bodies and arguments.
        .macro m a<CR>
        move \a, r1<CR>
        stop<FF> ignored<CR>
        .endm<CR>
        m 1<CR>
        m 2<FF>, 3
        .rept 2<CR>
        negt r1<CR>
        .endr<CR>
        .macro n b
        .byte \b
        .endm
        .data
        n 1<FF>
        n 2<FF>"\
        .irp x, 1<CR>, 2<CR>
        .byte \x
        .endr
