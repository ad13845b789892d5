; Parameters inside strings and character constants, backslashes.
        .macro s text, c
        .ascii "\text"
        .asciz "\text\@"
        .byte '\c', \c
        .ascii "\"
        .ascii "\\text"
        .endm
        .data
        s abc, x
        s "q", 'y'
        s , 1
        s a\, \
        s \n, n
        s "\<FF>"
        s x, "y
        s x, '
        .macro t
        .ascii "open
        .endm
        t
        .irp q, "a, b", ';', '''
        .ascii \q
        .endr
