; Definitions and invocations that are refused.
        .macro move a
        .endm
        .macro ASCII
        .endm
        .macro rept
        .endm
        .macro p1 a, b
        .endm
        .macro p1 c
        .endm
        .macro
        .endm
        .macro 9x
        .endm
        .macro bad 1a, b c, =3, d=
        .endm
        .macro outer
        .macro inner
        stop
        .endm
        inner
        .endm
        outer
        p1 1, 2, 3
        p1 (1, 2), "3, 4"
        p1 ,
        p1 ; a comment
        .rept -1
        .endr
        .rept 70000
        .endr
        .rept later
        .endr
        .rept r1
        .endr
        .rept "3"
        .endr
        .irp 1, 2
        .endr
        .irp , 2
        .endr
        .irp
        .endr
later:
        .error "stop here"
        .error stop
        .error "a", "b"
        .error
