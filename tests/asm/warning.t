#| .warning: a warning (it does not count as an error: pass 2 runs, the code
#| file is written, the exit status is 0), given once, in pass 1; one in a
#| branch not taken is not given. --diagnostics=gnu writes it as "warning:".
=== file w.s
        .set CLOCK, 8
        .if CLOCK < 10
        .warning "CLOCK below 10 MHz: the UART runs at half speed"
        .else
        .warning "not given"
        .endif
        stop
=== args --diagnostics=gnu w.s
=== status 0
=== console-lines
#1 warning(187) in line 3 of file: w.s
  warning reported by .warning
  CLOCK below 10 MHz: the UART runs at half speed
  - pass 2
  error(s):   0
  warning(s): 1
=== stderr
w.s:3: warning: warning reported by .warning: CLOCK below 10 MHz: the UART runs at half speed [187]
=== cod
T-00000000 04  45 00 0C 00
S-00000008 C CLOCK
