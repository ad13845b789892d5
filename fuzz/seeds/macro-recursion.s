; Recursion ended by a conditional group and by .exitm.
        .macro down n
        .if \n
        .byte \n
        down \n-1
        .endif
        .endm
        .macro up n, top
        .if \n - \top
        .exitm
        .else
        .short \n
        .endif
        up \n+1, \top
        .endm
        .macro twice n
        .if \n
        twice \n-1
        twice \n-1
        .exitm
        .endif
        stop
        .endm
        .data
        down 5
        up 0, 0
        .text
        twice 4
