; A display driver: build variants chosen with comparisons and defined(),
; a delay macro with local labels of its own, a brightness ramp counted with
; a variable, a font included from a binary file, and layout limits checked
; with .assert.
;
;   vornasm examples/display.s                 contrast 3
;   vornasm -D CONTRAST=5 examples/display.s   contrast 5
        .set PORT, 0x20
        .ifndef CONTRAST
        .set CONTRAST, 3
        .endif
        .if CONTRAST < 1 || CONTRAST > 7
        .error "CONTRAST must be 1..7"
        .endif

        .macro pulse count
        move \count, r7
1:      subf 1, r7
        brnz 1b
        .endm

start:
        move CONTRAST, r1
1:      stbt r1, PORT
        pulse 10
        pulse 20
        bral 1b
code_end:
        .assert code_end <= 0x40, "driver past its 64 words"

        .data
ramp:
        .assign LEVEL, 0
        .rept 16
        .byte LEVEL * CONTRAST
        .assign LEVEL, LEVEL + 1
        .endr
        .assert . - ramp == 16
guard:
        .space 4, 0xFF
font:
        .incbin "display_font.bin"
        .assert (. - font) % 8 == 0, "font of 8-byte glyphs"
