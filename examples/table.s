; table.s: reads an entry of a table of 16-bit values and writes two
; zero-terminated messages byte by byte to an output port.
;
; The constants come from an include file, which is looked for beside this
; file: assemble from anywhere, e.g.  ./build/vornasm examples/table.s
; A repetition computes the table; a macro writes a message (each use of it
; gets labels of its own through \@).

        .include "table_defs.inc"

        .macro print text
        move \text, ra              ; ra: message pointer
next\@:
        ldbt (ra)+, r1              ; next character
        comp 0, r1
        brzr done\@                 ; stop at the terminating zero
        stbt r1, PORT
        bral next\@
done\@:
        .endm

        .data
        .org TABLE
table:                              ; n * n * 3 for n = 0 .. ENTRIES-1
        .irp n, 0, 1, 2, 3, 4, 5, 6, 7
        .short \n * \n * 3
        .endr
result:
        .short 0
ready:
        .asciz "table ready\n"
done:
        .asciz "done\n"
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
        print ready
        print done
        stop
