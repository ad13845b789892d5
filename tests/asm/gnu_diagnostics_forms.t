#| What a line of the wrong form gets in the gnu channel: the forms its
#| keyword takes, in the manual's notation, from the encoding rows (for a
#| directive from its pattern), starting at the operand field; a register of
#| the wrong kind named as such at its column; "did you mean" over the
#| mnemonics of the set in force, the macros defined so far and the
#| directives (none for a name far from all); a DSP mnemonic under the base
#| set; a line that names a local label (the trial parse with another
#| register must know the local labels too). One line per case.
=== file f.s
        .macro delay n
        move \n, r1
        .endm
BLINK_DELAY:
        ldbt (r3), r1
        stsh r1, (r2)+
        ldsh (r9, r8), r1
        move r1, (r8)+
        addt 1000, r1, r2
        stop r1
        .org "x"
        dealy BLINK_DELAY
        delya 5
        mov r1, r2
        macsd (r8, u1)*, r2, r5
        .byt 4
        .inclde "x"
        .text r1
        brzr 5, r1
        xyzzy
        ldbt (1f, r3), r1
1:      stop
=== args -q --diagnostics=gnu f.s
=== status 19
=== stderr
f.s:5:15: error: syntax error: r3 is not an address register (r8..rf) [35]
f.s:5:15: note: ldbt takes 'e, Rg', '(An), Rg', '(An)+, Rg', '-(An), Rg', '(An)*, Rg', '(e, An), Rg', '(Rx, An), Rg', '(An)+, s' or '-(An), s'
f.s:6:19: error: syntax error: r2 is not an address register (r8..rf) [35]
f.s:6:19: note: stsh takes 'Rg, e', 'Rg, (An)', 'Rg, (An)+', 'Rg, -(An)', 'Rg, (An)*', 'Rg, (e, An)', 'Rg, (Rx, An)', 's, (An)+' or 's, -(An)'
f.s:6:19: error: illegal addressing mode: r2 is not an address register (r8..rf) [119]
f.s:6:19: note: stsh takes 'Rg, e', 'Rg, (An)', 'Rg, (An)+', 'Rg, -(An)', 'Rg, (An)*', 'Rg, (e, An)', 'Rg, (Rx, An)', 's, (An)+' or 's, -(An)'
f.s:7:15: error: syntax error: ')' missing: r9 is not an index register (r0..r7) [52]
f.s:7:15: note: ldsh takes 'e, Rg', '(An), Rg', '(An)+, Rg', '-(An), Rg', '(An)*, Rg', '(e, An), Rg', '(Rx, An), Rg', '(An)+, s' or '-(An), s'
f.s:8:14: error: illegal addressing mode [119]
f.s:8:14: note: move takes 'Rg, Rg' or 'e, Rg'
f.s:9:14: error: illegal addressing mode [119]
f.s:9:14: note: addt takes 'Rg, Rg', 'Rg, Rg, Rg' or 'e, Rg'
f.s:10:14: error: illegal addressing mode [119]
f.s:10:14: note: stop takes '(no operands)'
f.s:11:14: error: illegal addressing mode [119]
f.s:11:14: note: .org takes 'e'
f.s:12:9: error: syntax error: undefined instruction mnemo: dealy [61]
f.s:12:9: note: did you mean delay?
f.s:13:9: error: syntax error: undefined instruction mnemo: delya [61]
f.s:13:9: note: did you mean delay?
f.s:14:9: error: syntax error: undefined instruction mnemo: mov [61]
f.s:14:9: note: did you mean move?
f.s:15:9: error: syntax error: undefined instruction mnemo: macsd [61]
f.s:15:9: note: macsd is an instruction of the DSP set: select it with .isa dsp
f.s:16:10: error: syntax error: undefined assembler directive: byt [74]
f.s:16:10: note: did you mean .byte?
f.s:17:10: error: syntax error: undefined assembler directive: inclde [74]
f.s:17:10: note: did you mean .include?
f.s:18:15: error: illegal addressing mode [119]
f.s:18:15: note: .text takes '(no operands)'
f.s:19:14: error: illegal addressing mode [119]
f.s:19:14: note: brzr takes 'e', 'e, t' or 'e, f'
f.s:20:9: error: syntax error: undefined instruction mnemo: xyzzy [61]
f.s:21:19: error: syntax error: r3 is not an address register (r8..rf) [35]
f.s:21:19: note: ldbt takes 'e, Rg', '(An), Rg', '(An)+, Rg', '-(An), Rg', '(An)*, Rg', '(e, An), Rg', '(Rx, An), Rg', '(An)+, s' or '-(An), s'
f.s:21:19: error: illegal addressing mode: r3 is not an address register (r8..rf) [119]
f.s:21:19: note: ldbt takes 'e, Rg', '(An), Rg', '(An)+, Rg', '-(An), Rg', '(An)*, Rg', '(e, An), Rg', '(Rx, An), Rg', '(An)+, s' or '-(An), s'
