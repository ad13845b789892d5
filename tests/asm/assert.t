#| .assert: checked in pass 2, so a label further down (end) is known; true
#| assertions assemble nothing and leave the code file as without them.
=== file as.s
        .set LIMIT, 0x10
start:
        stop
        .assert . <= LIMIT, "code too large"
        .assert end - start == 2
        .assert defined(LIMIT) && LIMIT > 4 ; a comment
        move 1, r1
end:
        stop
        .data
        .byte 1
        .assert . == 1, "data, one byte"
=== status 0
=== log-lines
T0000                .set LIMIT, 0x10
T0000        start:
T0000 C0045          stop
T0001                .assert . <= LIMIT, "code too large"
T0001                .assert end - start == 2
T0001                .assert defined(LIMIT) && LIMIT > 4 ; a comment
T0001 82016          move 1, r1
T0002        end:
T0002 C0045          stop
D0000                .data
D0000 --01           .byte 1
D0000                .assert . == 1, "data, one byte"
=== cod
T-00000000 12  45 00 0C 00 16 20 08 00 45 00 0C 00
D-00000000 01  01
S-00000010 C LIMIT
S-00000000 T start
S-00000002 T end
