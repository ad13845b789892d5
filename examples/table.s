; table.s: reads an entry of a table of 16-bit values and writes a
; zero-terminated message byte by byte to an output port.
;
; The constants come from an include file. .include opens the name exactly
; as written, relative to the folder the assembler is started in, so
; assemble from the repository root:  ./build/vornasm examples/table.s

        .include "examples/table_defs.inc"

        .data
        .org TABLE
table:                              ; n * n * 3 for n = 0 .. ENTRIES-1
        .short 0, 3, 12, 27, 48, 75, 108, 147
result:
        .short 0
message:
        .asciz "table ready\n"
        .p2align 1                  ; next entry on an even address
count:
        .byte ENTRIES, ENTRIES * ENTRY

        .text
        .org START
start:
        move TABLE, r9              ; r9: table base
        move 5, r3                  ; r3: index
        shlz 1, r3                  ; r3: byte offset = index * ENTRY
        ldsh (r3, r9), r4           ; r4: table entry
        stsh r4, result             ; keep it

        move message, ra            ; ra: message pointer
2:      ldbt (ra)+, r1              ; next character
        comp 0, r1
        brzr 3f                     ; stop at the terminating zero
        stbt r1, PORT
        bral 2b
3:      stop
