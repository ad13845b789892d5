; Conditional groups: nesting, .elif chains, skipped groups, values.
        .set A, 1
        .set B, 0
        .if A
        .if B
        stop
        .elif A & 0
        stop
        .elif A + B
        move 1, r1
        .else
        stop
        .endif
        .else
        .if 1
        .error "skipped group"
        .endif
        .rept 5
        .endm
        .endif
        .ifdef A
        .ifndef A
        stop
        .else
        move 2, r2
        .endif
        .endif
        .ifdef undefined_name
        stop
        .endif
        .ifdef later
        stop
        .endif
later:
        .if 1/0
        .endif
        .if -1
        .endif
1:      .if 1
        bral 1b
        .endif
