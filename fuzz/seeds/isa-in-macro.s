        .macro dsp_on
        .isa dsp
        .endm
        .macro mac a, acc=r5
        macsd (\a, u1)*, r2, \acc
        .endm
        dsp_on
        mac r8
        mac r9, r6
        .isa base
        .macro ep
        move 1, r1
        .endm
        ep
        .isa dsp
        ep
