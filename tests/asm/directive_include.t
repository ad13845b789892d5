#| An included file's lines follow the .include line in the listing; an empty
#| include file and including the same file twice work.
=== file s.s
        stop
        .include "inc.s"
        jump
        .include "empty.s"
        rtsr
        .include "inc.s"
=== file inc.s
        addt r1, r2
        svpc
=== file empty.s
=== status 0
=== log-lines
T0000 C0045          stop
T0001                .include "inc.s"
T0001 1122A          addt r1, r2
T0002 C0065          svpc
T0003 C0005          jump
T0004                .include "empty.s"
T0004 C0025          rtsr
T0005                .include "inc.s"
T0005 1122A          addt r1, r2
T0006 C0065          svpc
=== console-lines
    text size [20-bit words]:     7
