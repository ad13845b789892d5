; Macros invoking macros, arguments passed on, \@ of each level.
        .macro inner x, y=r1
        addt \x, \y, r3
i\@:
        .endm
        .macro middle a
        inner \a
        inner \a, \a
        .endm
        .macro outer a, b
        middle \a
        .rept 2
        inner \b, r\@
        .endr
        middle \b
        .endm
        outer r4, r5
        outer r6, r7
        bral i2
