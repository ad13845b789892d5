; Parameters, defaults, missing and empty arguments, \@ in labels.
        .macro load value, reg=r1, pad
lab\@:
        move \value, \reg
        .byte \pad 0
        .endm
        .data
        .byte 0
        .text
        load 5
        load 7, r2
        load 9, , 1 +
        load (1+2)*3, r3
        load 'a', r4, 2*
        bral lab0
        bral lab3
