// The operand record: what the parse of one operand field found. The
// parser's actions fill it, the format check and the statement steps read
// it, the encoders turn it into an instruction word.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lex/scanner.h"

namespace vorn {

// Operand formats: the shape of a whole operand field. Every keyword's
// pattern says which formats it accepts. (e = expression, s = string,
// Rg = r0..rf, Rh = r8..rf, Rl = r0..r7, Sr = special register, Un = u0..u3,
// c = t or f.)
enum OperandFormat : uint8_t {
  fmt_none = 0,         // (empty)
  fmt_expr_list = 1,    // e, e, e {, e}
  fmt_string = 2,       // s
  fmt_expr = 3,         // e
  fmt_expr_cond = 4,    // e, c
  fmt_expr_pair = 5,    // e, e
  fmt_reg = 6,          // Rg, or base / dsp
  fmt_reg2 = 7,         // Rg, Rg
  fmt_reg3 = 8,         // Rg, Rg, Rg
  fmt_reg_sreg = 9,     // Rg, Sr
  fmt_sreg_reg = 10,    // Sr, Rg
  fmt_expr_reg = 11,    // e, Rg
  fmt_expr_reg2 = 12,   // e, Rg, Rg
  fmt_expr_sreg = 13,   // e, Sr
  // 14 is never produced
  fmt_reg_expr = 15,    // Rg, e
  fmt_ind_reg = 16,     // (Rh), Rg
  fmt_reg_ind = 17,     // Rg, (Rh)
  fmt_pinc_reg = 18,    // (Rh)+, Rg
  fmt_reg_pinc = 19,    // Rg, (Rh)+
  fmt_pdec_reg = 20,    // -(Rh), Rg
  fmt_reg_pdec = 21,    // Rg, -(Rh)
  fmt_pupd_reg = 22,    // (Rh)*, Rg
  fmt_reg_pupd = 23,    // Rg, (Rh)*
  fmt_disp_reg = 24,    // (e, Rh), Rg
  fmt_reg_disp = 25,    // Rg, (e, Rh)
  fmt_idx_reg = 26,     // (Rl, Rh), Rg
  fmt_reg_idx = 27,     // Rg, (Rl, Rh)
  fmt_pinc_list = 28,   // (Rh)+, s
  fmt_list_pinc = 29,   // s, (Rh)+
  fmt_pdec_list = 30,   // -(Rh), s
  fmt_list_pdec = 31,   // s, -(Rh)
  fmt_umod_reg2 = 32,   // (Rh, Un)*, Rg, Rg
  fmt_cmod_reg2 = 33,   // (Rh, e)*, Rg, Rg
  fmt_disp_reg2 = 34,   // (e, Rh), Rg, Rg
  fmt_count = 35,
};

// A symbol an expression used before its definition, as written.
struct UnresolvedUse {
  std::string name;
  int expression = 0;  // index of the expression it stands in
};

// The comparison that produced the value of the latest expression, when a
// comparison did and the parse was asked to note it (for the report of a
// failed assertion).
struct Comparison {
  bool valid = false;
  uint16_t op = 0;  // 10..15: == != < <= > >= (the parser's operator index)
  int32_t left = 0, right = 0;
};

struct OperandRecord {
  static constexpr int kMaxExpressions = 32;
  static constexpr int kMaxRegisters = 20;
  static constexpr size_t kNameMax = 81;

  OperandFormat format = fmt_none;
  int expression_count = 0;
  int32_t expressions[kMaxExpressions] = {};
  int register_count = 0;
  int8_t registers[kMaxRegisters] = {};  // register numbers (token - 700), left to right
  int text_count = 0;                     // identifiers and strings of the line
  // The line's first identifier or string, cut to a symbol name's length:
  // the name a constant definition defines.
  char first_text[kNameMax + 1] = {};
  // The latest identifier or string: a string operand, a register list.
  char text[Scanner::kTextMax + 1] = {};
  // Symbols used before their definition (collected only when asked for).
  std::vector<UnresolvedUse> unresolved;
  Comparison comparison;

  int8_t reg(int i) const { return i < register_count ? registers[i] : 0; }
  int32_t expr(int i) const { return i < expression_count ? expressions[i] : 0; }

  void clear() {
    format = fmt_none;
    expression_count = 0;
    register_count = 0;
    text_count = 0;
    first_text[0] = '\0';
    text[0] = '\0';
    unresolved.clear();
    comparison.valid = false;
  }
};

}  // namespace vorn
