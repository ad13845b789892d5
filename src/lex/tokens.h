// Token codes shared by the scanner, the keyword tables and the operand
// parser. Single characters are their own code (33..126); keywords have the
// codes given in the keyword tables.
#pragma once

#include <cstdint>

namespace vorn {

enum : uint16_t {
  tok_none = 0,       // no token held; also the code after an illegal first character
  tok_error = 1,      // the parser's error symbol
  tok_ident = 256,
  tok_string = 257,
  tok_number = 258,   // number or character constant
  tok_lfwd = 261,     // digits directly followed by "f"
  tok_lbwd = 262,     // digits directly followed by "b"
  tok_shr = 300,      // ">>"
  tok_shl = 301,      // "<<"
  tok_eq = 320,       // "=="
  tok_ne = 321,       // "!="
  tok_le = 322,       // "<="
  tok_ge = 323,       // ">="
  tok_land = 324,     // "&&"
  tok_lor = 325,      // "||"
  tok_defined = 326,  // the identifier "defined" in an operand field
  tok_eol = 65535,    // end of line (also a ";" comment)
};

// Register and operand keyword tokens (register number = token - 700).
enum : uint16_t {
  tok_r0 = 700,
  tok_rf = 715,
  tok_base = 732,
  tok_dsp = 733,
  tok_f = 748,
  tok_t = 749,
};

// Directive tokens.
enum : uint16_t {
  tok_text = 680,
  tok_data = 681,
  tok_org = 682,
  tok_include = 683,
  tok_isa = 684,
  tok_byte = 685,
  tok_short = 686,
  tok_long = 687,
  tok_ascii = 688,
  tok_asciz = 689,
  tok_set = 690,
  tok_p2align = 691,
  tok_adrofs = 692,
  tok_space = 693,
  tok_assign = 694,
  tok_assert = 695,
  tok_warning = 696,
  tok_incbin = 697,
  // The directives of macros, conditional assembly and repetition.
  tok_macro = 760,
  tok_endm = 761,
  tok_exitm = 762,
  tok_if = 763,
  tok_elif = 764,
  tok_else = 765,
  tok_endif = 766,
  tok_ifdef = 767,
  tok_ifndef = 768,
  tok_rept = 769,
  tok_irp = 770,
  tok_endr = 771,
  tok_error_directive = 772,
};

}  // namespace vorn
