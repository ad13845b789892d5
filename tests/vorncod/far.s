; Text words on both sides of byte address 0x10000 and at 0x20000: the
; program behind far.cod, whose Intel HEX image needs extended linear
; address records.
        .org 0x3FFF
        jump                    ; C0005 at byte address FFFC
        jpsr                    ; C0015 at 10000
        rtsr                    ; C0025 at 10004
        .org 0x8000
        stop                    ; C0045 at 20000
