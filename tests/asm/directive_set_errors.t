#| .set needs a name (114) that is not taken (109).
=== file s.s
        .set 5, 3
lab:
        .set lab, 1
        .set k, 1
        .set k, 2
=== status 3
=== log
#1 error(114) in line 1 of file: s.s
  no global label specified for constant definition

#2 error(109) in line 3 of file: s.s
  redefinition of global label
  lab

#3 error(109) in line 5 of file: s.s
  redefinition of global label
  k



 - label listing

  lab                 T-0000


 - Assembler Statistics:

    text size [20-bit words]:       0
    data size [bytes]:              0
    symbols:                        2
=== no-cod
