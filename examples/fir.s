; fir.s: one output sample of an 8-tap FIR filter, using the DSP set.
;
; The coefficients and the delay line are 16-bit words in data memory.
; The loop runs the multiply-accumulate in its update-register form: r8
; walks the coefficients, stepped by the update register u1, while each
; sample is loaded into r2 first. The tail shows the other addressing
; forms of the same instruction: page offset, offset and constant update.
;
; Assemble from the repository root:  ./build/vornasm examples/fir.s

        .set TAPS, 8                ; filter length
        .set COEF, 0x40             ; data address of the coefficients
        .set DELAY, COEF + 2*TAPS   ; data address of the delay line
        .set OUT, 0x3FE             ; data address of the result

        .data
        .org COEF
coef:
        .short 0x0400, 0x0C00, 0x1C00, 0x2800
        .short 0x2800, 0x1C00, 0x0C00, 0x0400
delay:
        .short 0, 0, 0, 0, 0, 0, 0, 0

        .text
        .isa dsp                    ; DSP mnemonics and registers from here on
fir:
        move COEF, r8               ; r8: coefficient pointer
        move DELAY, r9              ; r9: sample pointer
        mtsr 2, u1                  ; u1: step of one 16-bit word
        move 0, r4                  ; r4: accumulator
        move TAPS, r1               ; r1: tap counter
1:      ldsh (r9)+, r2              ; next sample
        macsd (r8, u1)*, r2, r4     ; accumulate coefficient * sample, step r8 by u1
        subf 1, r1
        brnz 1b
        stsh r4, OUT                ; store the result (direct address)

        ; the same instruction in its other forms, all on the first taps
        move COEF, r8
        macsd COEF, r2, r5          ; page offset: the coefficient at COEF
        macsd (2, r8), r2, r5       ; offset: the coefficient at r8 + 2
        macsd (r8, 4)*, r2, r5      ; constant update: step r8 by 4
        rtsr
