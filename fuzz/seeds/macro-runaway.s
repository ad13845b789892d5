; A recursion without an end: stopped at 64 nested expansions.
        .macro forever n
        .long \n
        forever \n+1
        .endm
        .data
        forever 0
        .byte 1
        .macro both
        both
        both
        .endm
        both
        .byte 2
