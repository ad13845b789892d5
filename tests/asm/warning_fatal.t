#| With --fatal-warnings the warning of .warning is an error like every
#| other warning: the run fails and writes no code file.
=== file w.s
        .warning "check the clock"
        stop
=== args --fatal-warnings -q w.s
=== status 1
=== console-lines
#1 error(187) in line 1 of file: w.s
  warning reported by .warning
  check the clock
  error(s):   1
=== no-cod
