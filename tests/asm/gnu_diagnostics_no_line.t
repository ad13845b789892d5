#| --diagnostics=gnu for a report without a source line: the program's name
#| stands for the place.
=== file other.s
        stop
=== args --diagnostics=gnu nosuch.s
=== status 1
=== stderr
vornasm: error: can not open source-file: nosuch.s [105]
=== console

                 Vorn Assembler
                    Rev. 0.9
      developed by the vornasm project
      maintained by the vornasm project
      no postal address

  can not open source-file
  nosuch.s



  error(s):   1

=== no-output nosuch.log
